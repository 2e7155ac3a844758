#pragma once
// Pieces of scripts for online tables, shared by the runs against the program's own game server and
// against a ludo-server process. Every script paces itself to the wall clock (`pace real`): the
// server's robots and turn timers run in real time.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/e2e/LudoProcess.h"

namespace ludo::testing {

// Quick tables: a person's turn runs out after 5 s (time enough for a script's taps), robots fill a
// table after 1 s and think 30 ms. As `ludo-server` arguments and as the embedded server's file.
inline const std::vector<std::string> kQuickServer = {"--turn-seconds", "5", "--robot-wait", "1", "--robot-think-ms", "30"};

inline void WriteQuickSettings(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir / "game-server");
    std::ofstream(dataDir / "game-server" / "ludo-server.conf")
        << "# quick tables for tests\nturn-seconds = 5\nrobot-wait = 1\nrobot-think-ms = 30\n";
}

// Whether a server could bind the loopback port now (closed connections waiting out their time do
// not count, as for a server that binds).
inline bool PortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

inline constexpr int kEmbeddedPort = 10020;

// The local player's turns at a table: waits for the arrow that asks for a roll, taps the die, then
// the player's first piece when the roll lets it move (one movable piece moves by itself).
inline std::string LocalTurns(int turns) {
    std::string s;
    for (int i = 0; i < turns; ++i)
        s += "until-shown PlayerUI0/Content/Tip 30\n"
             "tap PlayerUI0/Content/Dice\n"
             "wait 1\n"
             "try-tap Players0/Piece[1]\n"
             "wait 1\n";
    return s;
}

// A first start to the menu, a ranked table for two at the first offered stake (250 of the 1000 a
// new account has), robots filling it, three turns of the local player's own, the rest played by the
// server's robot once the player's turn runs out, the game-over dialog and back to the menu.
inline std::string RankedTableScript() {
    return "pace real\n"
           "wait 1\n"
           "tap SkipGuide\n"
           "until \"Play with Friends\" 20\n"
           "wait 1\n"
           "tap MainBoard/Modes/BtnOnline\n"
           "until \"Online Game\" 20\n"
           "expect 250\n"
           "tap OnlineEnterDialog/Frame/BtnStart\n"
           "until \"Players: 1\" 10\n"
           "until-shown PlayerUI1/Content/Name 20\n"
           "expect-no \"Finding players\"\n"
           "expect 500\n"  // the pot: two seats at 250
           + LocalTurns(3) +
           "until-shown OnlineGameOverDialog/Frame/Buttons/BtnLobby 300\n"
           "wait 1\n"
           "dump over.json\n"
           "tap OnlineGameOverDialog/Frame/Buttons/BtnLobby\n"
           "until \"Play with Friends\" 10\n"
           "wait 1\n"
           "dump menu.json\n"
           "quit\n";
}

// What the server says the player holds: a later start's login answer, which the program logs with
// its token masked.
inline std::string RelaunchScript() { return "pace real\nuntil \"Play with Friends\" 20\nwait 2\nquit\n"; }

inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Checks a finished ranked table of two at 250 from the first run's files and the relaunch's log:
// the local rolls, the result, and the coins on the menu and on the server.
inline void ExpectRankedTableSettled(const std::filesystem::path& dir, const std::string& firstLog,
                                     const std::string& relaunchLog) {
    // Rolls the player tapped (the server's robot, once it plays the seat, is not logged so).
    const size_t takeover = firstLog.find("您已经被机器人托管");
    EXPECT_GE(Count(firstLog.substr(0, takeover), "0 号玩家掷骰子"), 3) << firstLog;

    const std::string me = DumpedText(dir / "menu.json", "MainBoard/Top/Icon/Name");
    ASSERT_FALSE(me.empty());
    const std::string winner = DumpedText(dir / "over.json", "Rows/Row1/Name");
    const std::string second = DumpedText(dir / "over.json", "Rows/Row2/Name");
    EXPECT_FALSE(winner.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(winner, second);
    EXPECT_TRUE(winner == me || second == me) << winner << " / " << second << " / " << me;
    EXPECT_EQ(DumpedText(dir / "over.json", "Rows/Row1/Prize"), "500");
    EXPECT_EQ(DumpedText(dir / "over.json", "Rows/Row2/Prize"), "0");

    const std::string coins = winner == me ? "1250" : "750";
    EXPECT_EQ(DumpedText(dir / "menu.json", "MainBoard/Top/Money/Coin/Value"), coins);
    EXPECT_NE(relaunchLog.find("\"coin\":" + coins + ","), std::string::npos) << relaunchLog;
}

}  // namespace ludo::testing
