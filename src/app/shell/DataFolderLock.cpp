/*
 * Gives each running program a data folder of its own by holding an flock on a file in it. Claim
 * tries the places in order through TryLock, and the object it returns owns the open descriptor.
 * Closing that descriptor frees the folder, so the lock lasts exactly as long as the object that
 * holds it.
 */
#include "app/shell/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ludo {
namespace {

constexpr const char* kLockFile = "ludo.lock";

// The descriptor holding the folder's lock, -1 when another program holds it.
Result<int> TryLock(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot make the data folder " + folder + ": " + ec.message());
    std::string path = folder + "/" + kLockFile;
    // O_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise go
    // on holding the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Fail("cannot open " + path + ": " + std::strerror(errno));
    // flock goes with the descriptor, so a program that dies gives the folder back at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    // Saved first, because close may change errno.
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return -1;
    return Fail("cannot lock " + path + ": " + std::strerror(err));
}

}  // namespace

Result<DataFolderLock> DataFolderLock::Claim(const std::string& folder) {
    // n = 1 is the folder itself, n = 3 is "player-3" inside it. Only a held lock leads to the
    // next place; any other error ends the search.
    for (int n = 1; n <= kMaxPrograms; ++n) {
        std::string place = n == 1 ? folder : folder + "/player-" + std::to_string(n);
        Result<int> fd = TryLock(place);
        if (!fd) return Fail(fd.Error());
        if (*fd >= 0) return DataFolderLock(*fd, place);
    }
    return Fail(std::to_string(kMaxPrograms) + " programs already run on the data folder " + folder);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_), folder_(std::move(other.folder_)) {
    // The descriptor must have one owner, or the moved-from object's destructor would close it and
    // drop the lock.
    other.fd_ = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        folder_ = std::move(other.folder_);
        other.fd_ = -1;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ludo
