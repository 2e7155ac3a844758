// Programs sharing one data folder: each running one gets a place of its own, and a place comes back
// when its program ends.
#include "app/shell/DataFolderLock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "foundation/core/TempDir.h"

namespace ludo {
namespace {

TEST(DataFolderLock, EachRunningProgramGetsAPlaceOfItsOwnAndGivesItBack) {
    testing::TempDir dir;
    const std::string base = dir / "ludo";
    std::vector<DataFolderLock> held;
    for (int n = 1; n <= DataFolderLock::kMaxPrograms; ++n) {
        Result<DataFolderLock> lock = DataFolderLock::Claim(base);
        ASSERT_TRUE(lock) << lock.Error();
        EXPECT_EQ(lock->Folder(), n == 1 ? base : base + "/player-" + std::to_string(n));
        held.push_back(std::move(*lock));
    }
    Result<DataFolderLock> none = DataFolderLock::Claim(base);
    ASSERT_FALSE(none);
    EXPECT_NE(none.Error().find("already run"), std::string::npos) << none.Error();

    held.erase(held.begin() + 1);  // the second program ends: its place is the next one given
    Result<DataFolderLock> again = DataFolderLock::Claim(base);
    ASSERT_TRUE(again) << again.Error();
    EXPECT_EQ(again->Folder(), base + "/player-2");
    held.clear();
    Result<DataFolderLock> first = DataFolderLock::Claim(base);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Folder(), base);
}

TEST(DataFolderLock, AFolderThatCannotBeMadeIsAFailure) {
    testing::TempDir dir;
    std::ofstream(dir / "file") << "in the way";
    Result<DataFolderLock> lock = DataFolderLock::Claim(dir / "file/ludo");
    ASSERT_FALSE(lock);
    EXPECT_NE(lock.Error().find("cannot make"), std::string::npos) << lock.Error();
}

}  // namespace
}  // namespace ludo
