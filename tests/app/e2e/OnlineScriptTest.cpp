// A ranked table from the main menu of the `ludo` program against a ludo-server process: the stake
// screen, the board waiting for players, robots filling the table and the local player's roll.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/e2e/LudoProcess.h"
#include "server/e2e/ServerProcess.h"

namespace ludo {
namespace {

using testing::RunDir;
using testing::RunLudoScript;

TEST(OnlineScript, ARankedTableFromTheMenuStartsWithRobotsAndTakesTheLocalRoll) {
    auto dir = RunDir("online-ranked");
    testing::ServerProcess server((dir / "ludo.db").string(), {"--robot-wait", "0.2", "--robot-think-ms", "300"},
                                  (dir / "server.log").string());
    ASSERT_GT(server.Port(), 0);
    auto run = RunLudoScript(dir,
                             "wait 1\n"
                             "tap SkipGuide\n"
                             "wait 2\n"
                             "tap MainBoard/Modes/BtnOnline\n"
                             "until \"Online Game\" 20\n"
                             "tap OnlineEnterDialog/Frame/BtnSub\n"
                             "tap OnlineEnterDialog/Frame/BtnStart\n"
                             "until \"Players: 1\" 10\n"
                             "expect \"Finding players\"\n"
                             "wait 30\n"
                             "expect-no \"Finding players\"\n"
                             "expect 100\n"  // the pot: two players at 50
                             "tap PlayerUI0/Content/Dice\n"
                             "wait 2\n"
                             "shot board.png\n"
                             "quit\n",
                             {"--lang", "en", "--server", "ws://127.0.0.1:" + std::to_string(server.Port()) + "/"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(dir / "board.png"));
    std::ifstream in(dir / "server.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("table started"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace ludo
