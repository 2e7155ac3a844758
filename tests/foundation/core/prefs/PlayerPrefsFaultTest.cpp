// The settings store under failing file calls: a process killed at any call, or any call failing with
// a full disk, an I/O error or no descriptor left, must never lose what was stored, and must never
// report a change stored that might not last.
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"

#include "foundation/core/TempDir.h"
#include "foundation/core/prefs/FaultyFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace ludo {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFiles;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class PlayerPrefsFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::SetDataDir(dir / "data");
        PlayerPrefs::SetString("a", "old");
        PlayerPrefs::SetString("b", "kept");
        good = ReadFile(File());
    }
    void TearDown() override {
        PlayerPrefs::SetFiles(nullptr);
        PlayerPrefs::SetDataDir("");
    }
    std::string File() const { return PlayerPrefs::FilePath(); }

    // As an earlier run left it: the good file and an unfinished write of its own.
    void StartFrom(const std::string& content) {
        for (const auto& e : fs::directory_iterator(dir / "data")) fs::remove_all(e.path());
        WriteFile(File(), content);
        WriteFile(File() + ".tmp", "ludo-prefs 1\nhalf-writ");
        PlayerPrefs::Reload();
    }
    // The next start of the program, with the real file calls.
    static void Restart() {
        PlayerPrefs::SetFiles(nullptr);
        PlayerPrefs::Reload();
    }
    size_t DamagedCopies() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir / "data"))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) ++n;
        return n;
    }

    TempDir dir;
    std::string good;
};

TEST_F(PlayerPrefsFaultTest, EveryFaultAtEveryFileCallKeepsOldOrNewAndIsReported) {
    struct Fault {
        const char* name;
        int value;
    };
    const Fault faults[] = {{"kill", FaultyFiles::kKill}, {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EMFILE", EMFILE}};
    for (const Fault& fault : faults) {
        for (int at = 0;; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
            StartFrom(good);
            FaultyFiles files([&](const FaultyFiles::Call& c) { return c.index == at ? fault.value : 0; });
            PlayerPrefs::SetFiles(&files);
            LogCapture log;
            enum class Outcome { Stored, Refused, Killed } outcome = Outcome::Stored;
            try {
                PlayerPrefs::SetString("a", "new");
            } catch (const PrefsWriteError&) {
                outcome = Outcome::Refused;
            } catch (const FaultyFiles::Killed&) {
                outcome = Outcome::Killed;
            }
            if (files.Hits().empty()) {  // past the last call of the change
                EXPECT_EQ(outcome, Outcome::Stored);
                EXPECT_GT(at, 10);
                break;
            }
            const FaultyFiles::Hit& hit = files.Hits().front();
            SCOPED_TRACE(hit.call.what);
            if (outcome == Outcome::Stored) {
                EXPECT_TRUE(hit.ignorable) << "a failed call was reported as success";
            }
            if (fault.value != FaultyFiles::kKill && !hit.ignorable) {
                EXPECT_EQ(outcome, Outcome::Refused);
            }
            if (outcome == Outcome::Refused) {
                EXPECT_NE(PlayerPrefs::GetString("a"), "new");
                EXPECT_TRUE(log.ContainsError("Settings"));
            }

            Restart();
            const std::string a = PlayerPrefs::GetString("a", "lost");
            if (outcome == Outcome::Stored) {
                EXPECT_EQ(a, "new");
            } else {
                EXPECT_TRUE(a == "old" || a == "new") << a;
            }
            EXPECT_EQ(PlayerPrefs::GetString("b", "lost"), "kept");
            EXPECT_EQ(DamagedCopies(), 0u);
            EXPECT_FALSE(fs::exists(File() + ".tmp"));
        }
    }
}

// The faults that once lost the store or claimed a change stored, one by one, with what the
// player's program does about each.
TEST_F(PlayerPrefsFaultTest, AFileThatCannotBeReadIsKeptAndTheStoreRefusesChanges) {
    struct Case {
        const char* name;
        const char* call;
        int error;
    };
    const Case cases[] = {
        {"an I/O error telling whether the file is there", "open settings.prefs", EIO},
        {"no file descriptor left", "open settings.prefs", EMFILE},
        {"no permission", "open settings.prefs", EACCES},
        {"an I/O error while reading", "read settings.prefs", EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrom(good);
        FaultyFiles files([&](const FaultyFiles::Call& call) { return call.what == c.call ? c.error : 0; });
        PlayerPrefs::SetFiles(&files);
        LogCapture log;

        EXPECT_EQ(PlayerPrefs::GetString("b", "default"), "default");  // nothing could be read
        EXPECT_TRUE(log.ContainsError("cannot be read")) << log.All();
        try {
            PlayerPrefs::SetString("a", "new");
            ADD_FAILURE() << "a change was taken";
        } catch (const PrefsWriteError& e) {
            EXPECT_STREQ(e.what(), "Could not store preference value");
        }
        EXPECT_THROW(PlayerPrefs::DeleteKey("b"), PrefsWriteError);
        EXPECT_THROW(PlayerPrefs::DeleteAll(), PrefsWriteError);
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_EQ(ReadFile(File()), good);
        EXPECT_EQ(DamagedCopies(), 0u);

        // The next start reads it again, and the store works as before.
        Restart();
        EXPECT_EQ(PlayerPrefs::GetString("a"), "old");
        EXPECT_EQ(PlayerPrefs::GetString("b"), "kept");
        PlayerPrefs::SetString("a", "new");
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetString("a"), "new");
    }
}

TEST_F(PlayerPrefsFaultTest, AFailedFlushOfTheFolderAfterTheRenameIsReported) {
    for (const char* call : {"open folder", "fsync folder"}) {
        SCOPED_TRACE(call);
        StartFrom(good);
        FaultyFiles files([&](const FaultyFiles::Call& c) { return c.what == call ? EIO : 0; });
        PlayerPrefs::SetFiles(&files);
        LogCapture log;
        EXPECT_THROW(PlayerPrefs::SetString("a", "new"), PrefsWriteError);
        EXPECT_TRUE(log.ContainsError("after the rename") || log.ContainsError("to flush the rename")) << log.All();
        // Not kept: the program goes on with what it was told is stored.
        EXPECT_EQ(PlayerPrefs::GetString("a"), "old");
        PlayerPrefs::SetFiles(nullptr);
        PlayerPrefs::SetString("c", "later");
        Restart();
        EXPECT_EQ(PlayerPrefs::GetString("a"), "old");
        EXPECT_EQ(PlayerPrefs::GetString("c"), "later");
    }
}

TEST_F(PlayerPrefsFaultTest, ADamagedFileThatCannotBeSetAsideIsNeverReplaced) {
    ManualUnixClock unix(1700000000123);
    ScopedTimeSources sources(nullptr, &unix, nullptr);
    const std::string damaged = good.substr(0, good.size() - 3);
    StartFrom(damaged);
    FaultyFiles files([](const FaultyFiles::Call& c) { return c.what == "rename settings.prefs" ? EIO : 0; });
    PlayerPrefs::SetFiles(&files);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(log.ContainsError("could not be set aside")) << log.All();
    EXPECT_THROW(PlayerPrefs::SetString("a", "new"), PrefsWriteError);
    EXPECT_EQ(ReadFile(File()), damaged);

    // Next start: set aside as any damaged file, and the store starts empty.
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(ReadFile(File() + ".damaged-1700000000123"), damaged);
    PlayerPrefs::SetString("a", "new");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("a"), "new");
}

}  // namespace
}  // namespace ludo
