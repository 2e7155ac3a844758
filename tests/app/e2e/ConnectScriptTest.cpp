// The online entries of the `ludo` program when its game server cannot be reached: the player is
// told so, and nothing online opens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "app/e2e/LudoProcess.h"

namespace ludo {
namespace {

using testing::RunDir;
using testing::RunLudoScript;

TEST(ConnectScript, WithNoGameServerTheOnlineButtonSaysThereIsNoNetwork) {
    // A port that is taken but not listening: connections to it are refused, and it is not the
    // local default, so the program starts no game server of its own.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    std::string url = "ws://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";

    auto dir = RunDir("connect-no-server");
    auto run = RunLudoScript(dir,
                             "until Skip\n"
                             "tap SkipGuide\n"
                             "wait 1\n"
                             "tap MainBoard/Modes/BtnOnline\n"
                             "until \"No network connection\"\n"
                             "expect-no \"Online Game\"\n"
                             "expect-no Connecting\n"
                             "tap CommonDialog/Frame/Buttons/BtnConfirm\n"
                             "expect-no \"No network connection\"\n"
                             "tap MainBoard/Modes/BtnFriend\n"
                             "until \"No network connection\"\n"
                             "quit\n",
                             {"--lang", "en", "--server", url});
    close(fd);
    EXPECT_EQ(run.status, 0) << run.errors;
}

}  // namespace
}  // namespace ludo
