// A whole ranked table through the program's own game server (the local default address), made quick
// by its settings file: the stake, robots filling the table, the local player's taps, the opponent's
// moves arriving as pushes, the game-over dialog with the pot, and the coins after it as the menu and
// the server have them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e/LudoProcess.h"
#include "app/e2e/OnlineScripts.h"

namespace ludo {
namespace {

using namespace testing;

TEST(RankedTableScript, AWholeTableOnTheProgramsOwnServerSettlesThePot) {
    if (!PortFree(kEmbeddedPort)) GTEST_SKIP() << "something outside the tests holds the game-server port";
    auto dir = RunDir("ranked-embedded");
    WriteQuickSettings(dir / "data");
    auto run = RunLudoScript(dir, RankedTableScript(), {"--lang", "en"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string firstLog = ReadText(dir / "data" / "ludo.log");
    EXPECT_NE(firstLog.find("内置游戏服务器设置: "), std::string::npos) << firstLog;  // the quick settings
    EXPECT_NE(firstLog.find("内置游戏服务器已启动"), std::string::npos) << firstLog;

    auto again = RunLudoScript(dir, RelaunchScript(), {"--lang", "en"});
    ASSERT_EQ(again.status, 0) << again.errors;
    const std::string all = ReadText(dir / "data" / "ludo.log");
    ExpectRankedTableSettled(dir, firstLog, all.size() > firstLog.size() ? all.substr(firstLog.size()) : all);
}

}  // namespace
}  // namespace ludo
