/*
 * Checks that LogFile stamps and appends lines, rotates files by size, copes with a path it cannot
 * open and shares lines with the terminal through Tee. Each test gets an empty folder of its own
 * and a manual clock, so the milliseconds in a stamp are known. Files are read back while a
 * LogFile is still open on them, so lines have to reach the disk without waiting for it to close.
 */
#include "foundation/log/LogFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
// not as an error.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ludo_logfile_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    // Ends in 250 ms, the .250 that the stamps are searched for. Declared before sources_, which
    // takes its address and must be destroyed first.
    ManualUnixClock unix_{1'700'000'000'250};
    ScopedTimeSources sources_{nullptr, &unix_, nullptr};
};

TEST_F(LogFileTest, LinesAreStampedAndErrorsMarked) {
    std::string path = LogFile::PathIn(dir_.string());
    {
        LogFile file(path);
        ASSERT_TRUE(file.Ok()) << file.Error();
        file.Write(Log::Level::Info, "0 号玩家掷骰子：6");
        file.Write(Log::Level::Error, "[SDL] cannot load picture x.png");
    }
    LogFile again(path);  // a later run appends
    again.Write(Log::Level::Info, "second run");
    std::string text = Read(path);
    EXPECT_NE(text.find(".250 0 号玩家掷骰子：6\n"), std::string::npos) << text;
    EXPECT_NE(text.find(".250 [E] [SDL] cannot load picture x.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("second run\n"), std::string::npos);
    EXPECT_LT(text.find("0 号玩家"), text.find("second run"));
}

TEST_F(LogFileTest, AFullFileMovesAsideAndTheOldestIsDropped) {
    std::string path = LogFile::PathIn(dir_.string());
    const std::string line(100, 'x');
    LogFile file(path, 4096, 2);
    // Each line is over 100 bytes, so 400 of them pass 40,000 bytes, far more than the 3 * 4096 =
    // 12,288 that the live file and two older ones may hold.
    for (int i = 0; i < 400; ++i) file.Write(Log::Level::Info, "line " + std::to_string(i) + " " + line);
    ASSERT_TRUE(file.Ok());
    uint64_t total = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_LE(e.file_size(), 4096u) << e.path();
        total += e.file_size();
    }
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_TRUE(fs::exists(path + ".2"));
    EXPECT_FALSE(fs::exists(path + ".3"));
    EXPECT_LE(total, 3u * 4096);
    // Nothing is lost within the kept files: the newest lines are in the live file, the ones just
    // before it in ".1".
    std::string live = Read(path);
    EXPECT_NE(live.find("line 399 "), std::string::npos);
    // The first number in the live file marks the seam: " line " is 6 characters, and stoi stops
    // at the space after the digits. The line before it must be in ".1" and the line itself must
    // not, so there is neither gap nor repeat.
    size_t at = live.find(" line ");
    ASSERT_NE(at, std::string::npos);
    int first = std::stoi(live.substr(at + 6));
    std::string older = Read(path + ".1");
    EXPECT_NE(older.find(" line " + std::to_string(first - 1) + " "), std::string::npos) << "line " << first - 1;
    EXPECT_EQ(older.find(" line " + std::to_string(first) + " "), std::string::npos);
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenSaysWhyAndDropsLines) {
    // The folder "missing" is never made, so the file cannot be opened, and the constructor has to
    // report that through Ok and Error instead of throwing.
    LogFile file((dir_ / "missing" / "ludo.log").string());
    EXPECT_FALSE(file.Ok());
    EXPECT_FALSE(file.Error().empty());
    file.Write(Log::Level::Error, "nowhere");  // no crash
}

TEST_F(LogFileTest, TheTeeGivesTheFileEveryLineAndTheTerminalOnlyItsShare) {
    struct Case {
        const char* what;
        Log::Level terminalLowest;
        bool infoOnTerminal;
    };
    const Case cases[] = {{"default: errors only", Log::Level::Error, false}, {"verbose: everything", Log::Level::Info, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first three letters give def.log and ver.log, so the two cases do not share a file.
        std::string path = (dir_ / (std::string(c.what).substr(0, 3) + ".log")).string();
        auto file = std::make_shared<LogFile>(path);
        Log::Sink previous = Log::SetSink(LogFile::Tee(file, c.terminalLowest));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Log::Info("1 号玩家的棋子到家");
        Log::Error("[WS] closed");
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        // Put back before the checks, so later tests do not log into this file.
        Log::SetSink(std::move(previous));
        EXPECT_EQ(out.find("棋子到家") != std::string::npos, c.infoOnTerminal) << out;
        EXPECT_NE(err.find("[E] [WS] closed"), std::string::npos) << err;
        std::string text = Read(path);
        EXPECT_NE(text.find("1 号玩家的棋子到家"), std::string::npos);
        EXPECT_NE(text.find("[E] [WS] closed"), std::string::npos);
    }
}

}  // namespace
}  // namespace ludo
