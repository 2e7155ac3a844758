#pragma once
#include "foundation/prefs/PrefsFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ludo::testing {

// The real file calls, with chosen ones failed or cut short. Each call is named by what it does and
// to which file ("open settings.prefs", "write settings.prefs.tmp", "fsync folder"), counted from 0,
// and shown to `decide`, which lets it through, fails it with an errno, or kills the process there:
// the call throws Killed without returning, after doing nothing (a write does half of its bytes, as a
// write cut by a crash may). Descriptors still open when the fake goes are closed, as at a real exit.
class FaultyFiles : public PrefsFiles {
public:
    struct Killed {};
    static constexpr int kKill = -1;
    struct Call {
        int index;
        std::string what;
    };
    // 0: let it through; an errno value: fail with it; kKill.
    using Decide = std::function<int(const Call&)>;

    explicit FaultyFiles(Decide decide) : decide_(std::move(decide)) {}
    ~FaultyFiles() override {
        for (const auto& [fd, name] : open_) real_.Close(fd);
    }

    // Every call seen, in order.
    const std::vector<Call>& Calls() const { return calls_; }
    // The calls that were failed or killed, with whether their outcome may be ignored (the removal
    // of a leftover, the closing of a descriptor nothing was written through).
    struct Hit {
        Call call;
        int fault;
        bool ignorable;
    };
    const std::vector<Hit>& Hits() const { return hits_; }

    int Open(const char* path, int flags, mode_t mode) override {
        std::string name = (flags & O_DIRECTORY) ? "folder" : BaseName(path);
        if (int f = Inject("open " + name, false)) return Fail(f);
        int fd = real_.Open(path, flags, mode);
        if (fd >= 0) {
            open_[fd] = name;
            if ((flags & O_ACCMODE) != O_RDONLY) written_[fd] = true;
        }
        return fd;
    }
    ssize_t Read(int fd, void* buffer, size_t size) override {
        if (int f = Inject("read " + open_[fd], false)) return Fail(f);
        return real_.Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        int f = Inject("write " + open_[fd], false);
        if (f == kKill) real_.Write(fd, data, size / 2);
        if (f) return Fail(f);
        return real_.Write(fd, data, size);
    }
    int Fsync(int fd) override {
        if (int f = Inject("fsync " + open_[fd], false)) return Fail(f);
        return real_.Fsync(fd);
    }
    int Close(int fd) override {
        std::string name = open_[fd];
        bool written = written_[fd];
        open_.erase(fd);
        written_.erase(fd);
        int r = real_.Close(fd);
        // The descriptor is gone whatever close says, as on Linux.
        if (int f = Inject("close " + name, !written)) return Fail(f);
        return r;
    }
    int Rename(const char* from, const char* to) override {
        if (int f = Inject("rename " + BaseName(from), false)) return Fail(f);
        return real_.Rename(from, to);
    }
    int Unlink(const char* path) override {
        if (int f = Inject("unlink " + BaseName(path), true)) return Fail(f);
        return real_.Unlink(path);
    }
    int MakeDirs(const std::string& folder) override {
        if (int f = Inject("mkdirs folder", false)) return Fail(f);
        return real_.MakeDirs(folder);
    }

private:
    static std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    int Inject(std::string what, bool ignorable) {
        Call call{static_cast<int>(calls_.size()), std::move(what)};
        calls_.push_back(call);
        int f = decide_(call);
        if (f == 0) return 0;
        hits_.push_back({call, f, ignorable});
        return f;
    }
    static int Fail(int fault) {
        if (fault == kKill) throw Killed{};
        errno = fault;
        return -1;
    }

    PrefsFiles& real_ = PrefsFiles::System();
    Decide decide_;
    std::vector<Call> calls_;
    std::vector<Hit> hits_;
    std::map<int, std::string> open_;
    std::map<int, bool> written_;
};

}  // namespace ludo::testing
