#pragma once
// One running program per data folder. Two programs on one settings file would lose each other's
// changes and log in as the same player, so a second program takes a numbered folder of its own
// inside the first one's ("player-2", "player-3", ...): two windows on one machine are two players.
//
//     Result<DataFolderLock> lock = DataFolderLock::Claim(PlayerPrefs::DataDir());
//     if (!lock) return Fail(lock.Error());
//     PlayerPrefs::SetDataDir(lock->Folder());   // held until `lock` goes
#include <string>

#include "foundation/core/Result.h"

namespace ludo {

class DataFolderLock {
public:
    // How many programs may run on one machine's data folder at once.
    static constexpr int kMaxPrograms = 8;

    // `folder` itself when no other program holds it, else the first free numbered folder inside
    // it; a failure when the folder cannot be made or every place is taken. A program that ends,
    // even by a crash, gives its place back.
    static Result<DataFolderLock> Claim(const std::string& folder);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    const std::string& Folder() const { return folder_; }

private:
    DataFolderLock(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}
    int fd_ = -1;
    std::string folder_;
};

}  // namespace ludo
