// A whole ranked table through a ludo-server process with quick settings: the same course as on the
// program's own server, the coins checked again through a second start's login.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e/LudoProcess.h"
#include "app/e2e/OnlineScripts.h"
#include "server/e2e/ServerProcess.h"

namespace ludo {
namespace {

using namespace testing;

TEST(RankedServerScript, AWholeTableOnALudoServerSettlesThePot) {
    auto dir = RunDir("ranked-server");
    ServerProcess server((dir / "ludo.db").string(), kQuickServer, (dir / "server.log").string());
    ASSERT_GT(server.Port(), 0);
    const std::vector<std::string> args = {"--lang", "en", "--server", "ws://127.0.0.1:" + std::to_string(server.Port()) + "/"};
    auto run = RunLudoScript(dir, RankedTableScript(), args);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string firstLog = ReadText(dir / "data" / "ludo.log");
    EXPECT_EQ(firstLog.find("内置游戏服务器已启动"), std::string::npos);

    auto again = RunLudoScript(dir, RelaunchScript(), args);
    ASSERT_EQ(again.status, 0) << again.errors;
    const std::string all = ReadText(dir / "data" / "ludo.log");
    ExpectRankedTableSettled(dir, firstLog, all.size() > firstLog.size() ? all.substr(firstLog.size()) : all);
    const std::string log = ReadText(dir / "server.log");
    EXPECT_NE(log.find("table started"), std::string::npos) << log;
}

}  // namespace
}  // namespace ludo
