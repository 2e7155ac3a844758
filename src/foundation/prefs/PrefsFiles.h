#pragma once
#include <string>
#include <sys/types.h>

namespace ludo {

// The file calls the settings store makes, behind one seam so that tests can fail or cut any single
// one of them. Shapes and results are POSIX: -1 (or a negative count) with errno set on failure.
//
//     class FullDisk : public PrefsFiles { ... Write(...) { errno = ENOSPC; return -1; } ... };
//     FullDisk disk;
//     PlayerPrefs::SetFiles(&disk);   // the next change fails with PrefsWriteError
//     PlayerPrefs::SetFiles(nullptr); // back to the real calls
class PrefsFiles {
public:
    virtual ~PrefsFiles() = default;

    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
    virtual int Fsync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
    // Creates the folder and any missing parents; an existing folder is success.
    virtual int MakeDirs(const std::string& folder) = 0;

    // The real calls.
    static PrefsFiles& System();
};

}  // namespace ludo
