/*
 * Checks the settings store with files in a temporary folder: what survives a reload, what a crash
 * at a chosen file call leaves behind, and how a damaged file or an unusable folder is handled.
 * The store is static, so Reload stands for the next start of the program: it drops what is in
 * memory and reads the file again. A change is written to a temporary file, which is then renamed
 * over the real one, and the crash tests stop it on either side of that rename.
 */
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"

#include "foundation/core/TempDir.h"
#include "foundation/core/prefs/FaultyFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ludo {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFiles;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Data folder and file calls are settings of the whole process, so both are put back after a test.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::SetDataDir(dir.Path() + "/data"); }
    void TearDown() override {
        // The fake file calls are a local of the test body and already gone here, so the store
        // must not be left pointing at them.
        PlayerPrefs::SetFiles(nullptr);
        PlayerPrefs::SetDataDir("");
    }
    std::string File() const { return PlayerPrefs::FilePath(); }
    std::vector<std::string> FilesInData() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path() + "/data")) names.push_back(e.path().filename());
        // A directory iterator gives names in no fixed order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveAReopen) {
    // Keys and values that could be confused with the file's own format, which is lines of
    // key=value: an equals sign in a key, line breaks, a backslash, a real backslash followed by
    // n, and text starting with #end. The empty value has to stay different from a missing key,
    // hence the "missing" default below.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"plain", "value"},     {"empty", ""},       {"a=b", "c=d"},
        {"lines", "one\ntwo\r"}, {"back\\slash", "\\n"}, {"中文", "文字"},
        {"#end 1 x", "#end 0 y"},
    };
    for (const auto& [k, v] : values) PlayerPrefs::SetString(k, v);
    PlayerPrefs::SetFloat("Vol", 0.35f);
    PlayerPrefs::SetInt("X_HB_INTERVAL", 60);

    PlayerPrefs::Reload();
    for (const auto& [k, v] : values) {
        EXPECT_TRUE(PlayerPrefs::HasKey(k)) << k;
        EXPECT_EQ(PlayerPrefs::GetString(k, "missing"), v) << k;
    }
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Vol", 1.0f), 0.35f);
    EXPECT_EQ(PlayerPrefs::GetInt("X_HB_INTERVAL", 0), 60);
    EXPECT_EQ(PlayerPrefs::GetString("absent", "def"), "def");
    // The key exists but holds "value", which is no number, so the default comes back.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("plain", 0.5f), 0.5f);

    PlayerPrefs::DeleteKey("plain");
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("plain"));
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("empty"));
}

TEST_F(PlayerPrefsTest, AWriteCutBeforeTheRenameLeavesTheOldValue) {
    PlayerPrefs::SetString("PlayerCoins", "old");
    // The kill throws before the real rename is made. The temporary file is written by then, while
    // settings.prefs still holds "old".
    FaultyFiles files([](const FaultyFiles::Call& c) { return c.what == "rename settings.prefs.tmp" ? FaultyFiles::kKill : 0; });
    PlayerPrefs::SetFiles(&files);
    EXPECT_THROW(PlayerPrefs::SetString("PlayerCoins", "new"), FaultyFiles::Killed);
    EXPECT_TRUE(fs::exists(File() + ".tmp"));  // what a crash at this point leaves behind

    // Next start: the unfinished write is dropped and the last complete state is read.
    PlayerPrefs::SetFiles(nullptr);
    LogCapture log;
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("PlayerCoins"), "old");
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
    PlayerPrefs::SetString("PlayerCoins", "new");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("PlayerCoins"), "new");
}

TEST_F(PlayerPrefsTest, AStrayTemporaryFileFromAnotherRunIsIgnored) {
    PlayerPrefs::SetString("k", "committed");
    // It begins like a real settings file and even has the same key, so reading it by mistake
    // would show up as "half-writ". The reload also deletes it, which leaves settings.prefs alone
    // in the folder.
    WriteFile(File() + ".tmp", "ludo-prefs 1\nk=half-writ");
    LogCapture log;
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "committed");
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"settings.prefs"});
}

TEST_F(PlayerPrefsTest, ACrashAfterTheRenameKeepsTheNewValue) {
    PlayerPrefs::SetString("k", "old");
    // The folder is opened after the rename, to flush it. A kill at that call finds the new file
    // already in place, so the next start reads "new" although SetString did not return.
    FaultyFiles files([](const FaultyFiles::Call& c) { return c.what == "open folder" ? FaultyFiles::kKill : 0; });
    PlayerPrefs::SetFiles(&files);
    EXPECT_THROW(PlayerPrefs::SetString("k", "new"), FaultyFiles::Killed);
    PlayerPrefs::SetFiles(nullptr);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "new");
}

TEST_F(PlayerPrefsTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    // The name of a file set aside ends in the clock's milliseconds, so a clock set by hand makes
    // that name predictable.
    ManualUnixClock unix(1700000000123);
    ScopedTimeSources sources(nullptr, &unix, nullptr);
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("b", "2");
    const std::string good = ReadFile(File());

    struct Damage { const char* name; std::string content; };
    std::string flipped = good;
    // Moves two past the start of "a=1" to the digit and turns the line into "a=7". The length is
    // the same and the line still reads well, so the damage can be noticed only by checking the
    // content.
    flipped[good.find("a=1") + 2] = '7';
    // An empty file counts as damaged too, unlike a missing one, which is a normal first start.
    const std::vector<Damage> damages = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"one value changed", flipped},
        {"no header", good.substr(5)},
        {"garbage", "\x01\x02\x03"},
        {"empty", ""},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Gives each round its own name: the first file set aside ends in 1700000000124, the last
        // in 1700000000128.
        unix.AdvanceMs(1);
        WriteFile(File(), d.content);
        LogCapture log;
        PlayerPrefs::Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_TRUE(log.ContainsError("damaged"));
        std::string aside = File() + ".damaged-" + std::to_string(unix.NowMs());
        ASSERT_TRUE(fs::exists(aside));
        // The damaged content is kept byte for byte, so nothing in it is lost by starting empty.
        EXPECT_EQ(ReadFile(aside), d.content);
        // The store works again right away.
        PlayerPrefs::SetString("a", "1");
        PlayerPrefs::SetString("b", "2");
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    }
}

TEST_F(PlayerPrefsTest, AnUnwritableStoreThrowsAndKeepsNothing) {
    WriteFile(dir / "blocker", "a file where the folder should be");
    // The data folder is now the path of an ordinary file, so no settings file can be created in
    // it.
    PlayerPrefs::SetDataDir(dir / "blocker");
    LogCapture log;
    try {
        PlayerPrefs::SetString("k", "v");
        FAIL() << "no error";
    } catch (const PrefsWriteError& e) {
        EXPECT_STREQ(e.what(), "Could not store preference value");
    }
    // The value must not stay in memory after a failed write, or the program would go on with a
    // setting that is gone at the next start.
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_TRUE(log.ContainsError("Settings not stored"));
}

// From strongest to weakest, the folder comes from SetDataDir, LUDO_DATA_DIR, XDG_DATA_HOME and
// HOME. The first two are used as they are; XDG_DATA_HOME gets "/ludo" added and HOME gets
// "/.local/share/ludo". The variables are set from the weakest up, so each step has to win over
// the ones before.
TEST(PlayerPrefsDataDir, FollowsOverrideThenEnvironment) {
    struct Env { const char* name; const char* saved; };
    std::vector<Env> env = {{"LUDO_DATA_DIR", nullptr}, {"XDG_DATA_HOME", nullptr}, {"HOME", nullptr}};
    std::vector<std::optional<std::string>> saved;
    for (auto& e : env) {
        const char* v = std::getenv(e.name);
        // Copied into a string, because the pointer from getenv may not survive the setenv calls
        // below. An unset variable is kept apart from an empty one, so that it can be unset again.
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("HOME", "/home/p", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("LUDO_DATA_DIR");
    PlayerPrefs::SetDataDir("");
    EXPECT_EQ(PlayerPrefs::DataDir(), "/home/p/.local/share/ludo");
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    // Seen without another SetDataDir, so the environment is read at the time of the call.
    EXPECT_EQ(PlayerPrefs::DataDir(), "/xdg/ludo");
    ::setenv("LUDO_DATA_DIR", "/tmp/ludo-env", 1);
    EXPECT_EQ(PlayerPrefs::DataDir(), "/tmp/ludo-env");
    PlayerPrefs::SetDataDir("/opt/data");
    EXPECT_EQ(PlayerPrefs::DataDir(), "/opt/data");
    EXPECT_EQ(PlayerPrefs::FilePath(), "/opt/data/settings.prefs");
    PlayerPrefs::SetDataDir("");
    // The checks above are EXPECTs, which do not leave the test when they fail, so the environment
    // is restored for later tests in either case.
    for (size_t i = 0; i < env.size(); ++i) {
        if (saved[i]) ::setenv(env[i].name, saved[i]->c_str(), 1);
        else ::unsetenv(env[i].name);
    }
}

}  // namespace
}  // namespace ludo
