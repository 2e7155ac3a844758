// Two `ludo` programs meet in a friend room on a ludo-server with quick settings: the host creates
// the room and shows its number, the guest joins by it, both chat, the game runs to its end (a few
// of the host's own turns, the rest by the server's robots once turns run out), the guest accepts
// the host's rematch and that game is played, the host's second rematch invitation is left to
// expire, and the guest's coins after both games agree with the server's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "app/e2e/LudoProcess.h"
#include "app/e2e/OnlineScripts.h"
#include "server/e2e/ServerProcess.h"

namespace ludo {
namespace {

using namespace testing;

std::string ToFriendDialog() {
    return "pace real\n"
           "wait 1\n"
           "tap SkipGuide\n"
           "until \"Play with Friends\" 20\n"
           "wait 1\n"
           "tap MainBoard/Modes/BtnFriend\n"
           "until \"Friends join with the room number\" 20\n";
}

std::string HostScript() {
    return ToFriendDialog() +
           "tap BetFriendDialog/Frame/BtnStart\n"
           "until \"Room number\" 20\n"
           "dump room.json\n"
           // The guest's arrival: the room-number dialog counts joined friends.
           "until \"1 friend(s) joined\" 120\n"
           "shot joined.png\n"
           "tap InputDialog/Backgound/BtnOk\n"
           // The host's own turns first, each well inside its time; the guest's message waits in
           // the table's history meanwhile.
           + LocalTurns(2) +
           "tap Chat\n"
           "until \"HelloHost\" 60\n"
           "tap ChatDialog/Frame/Bottom/InputField\n"
           "type HelloGuest\n"
           "tap ChatDialog/Frame/Bottom/BtnSend\n"
           "until \"HelloGuest\" 20\n"
           "tap ChatDialog/Frame/BtnClose\n"
           "until-shown OnlineGameOverDialog/Frame/Buttons/BtnRestart 300\n"
           "wait 1\n"
           "dump over1.json\n"
           "shot over1.png\n"
           "tap OnlineGameOverDialog/Frame/Buttons/BtnRestart\n"
           "until-shown RematchDialog/Frame/BtnStart 20\n"
           "shot rematch1.png\n"
           // The guest accepts: its row turns ready.
           "until-shown RematchDialog/Frame/Items/Item2/Okay 60\n"
           "tap RematchDialog/Frame/BtnStart\n"
           "until-shown OnlineGameOverDialog/Frame/Buttons/BtnRestart 300\n"
           "wait 1\n"
           "dump over2.json\n"
           "tap OnlineGameOverDialog/Frame/Buttons/BtnRestart\n"
           "until-shown RematchDialog/Frame/BtnStart 20\n"
           // Left unanswered, the invitation expires and the guest leaves the room.
           "until-shown RematchDialog/Frame/Items/Item2/Exit 60\n"
           "dump rematch2.json\n"
           "shot rematch2.png\n"
           "quit\n";
}

std::string GuestScript(const std::string& room) {
    return ToFriendDialog() +
           "tap BetFriendDialog/Frame/BtnJoin\n"
           "until \"Ask your friend for the room number\" 20\n"
           "tap InputDialog/Backgound/Content/InputField\n"
           "type " + room + "\n"
           "tap InputDialog/Backgound/BtnOk\n"
           "until \"Waiting for the host to start\" 20\n"
           "wait 2\n"  // the join's wait notice fades
           "shot waiting.png\n"
           "tap Chat\n"
           "tap ChatDialog/Frame/Bottom/InputField\n"
           "type HelloHost\n"
           "tap ChatDialog/Frame/Bottom/BtnSend\n"
           "until \"HelloHost\" 20\n"
           "until \"HelloGuest\" 60\n"
           "tap ChatDialog/Frame/BtnClose\n"
           // The guest's turns run out: the server's robot plays them.
           "until-shown OnlineGameOverDialog/Frame/OnRematch/BtnAccept 300\n"
           "dump over1.json\n"
           "shot invite1.png\n"
           "tap OnlineGameOverDialog/Frame/OnRematch/BtnAccept\n"
           "until-shown OnlineGameOverDialog/Frame/OnRematch/BtnAccept 300\n"
           "expect \"Expires in: 00:2\"\n"
           "dump invite2.json\n"
           "until \"Expires in: 00:01\" 40\n"
           "wait 2\n"
           "expect-no \"Expires in\"\n"
           "dump expired.json\n"
           "shot expired.png\n"
           "tap OnlineGameOverDialog/Frame/Buttons/BtnLobby\n"
           "until \"Play with Friends\" 10\n"
           "wait 1\n"
           "dump menu.json\n"
           "quit\n";
}

TEST(FriendRoomScript, TwoProgramsPlayAFriendRoomChatAndRematch) {
    auto dir = RunDir("friend-room");
    auto hostDir = dir / "host";
    auto guestDir = dir / "guest";
    std::filesystem::create_directories(hostDir);
    std::filesystem::create_directories(guestDir);
    ServerProcess server((dir / "ludo.db").string(), kQuickServer, (dir / "server.log").string());
    ASSERT_GT(server.Port(), 0);
    const std::vector<std::string> args = {"--lang", "en", "--server", "ws://127.0.0.1:" + std::to_string(server.Port()) + "/"};

    auto host = std::async(std::launch::async, [&] { return RunLudoScript(hostDir, HostScript(), args, Screen::Offscreen, std::chrono::seconds(400)); });
    const auto roomDump = hostDir / "room.json";
    for (int i = 0; i < 600 && !std::filesystem::exists(roomDump); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // written in one go, but let it finish
    const std::string room = DumpedText(roomDump, "InputDialog/Backgound/Content/InputField/Text");
    ASSERT_FALSE(room.empty()) << host.get().errors;

    auto guest = RunLudoScript(guestDir, GuestScript(room), args, Screen::Offscreen, std::chrono::seconds(400));
    auto hostRun = host.get();
    ASSERT_EQ(guest.status, 0) << guest.errors;
    ASSERT_EQ(hostRun.status, 0) << hostRun.errors;

    // The host's own rolls, before the server's robot took the seat over.
    const std::string hostLog = ReadText(hostDir / "data" / "ludo.log");
    EXPECT_GE(Count(hostLog.substr(0, hostLog.find("您已经被机器人托管")), "0 号玩家掷骰子"), 2) << hostLog;

    // Both saw the same result of the first game: the two of them, the pot to the winner.
    const std::string first = DumpedText(hostDir / "over1.json", "Rows/Row1/Name");
    const std::string second = DumpedText(hostDir / "over1.json", "Rows/Row2/Name");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(DumpedText(guestDir / "over1.json", "Rows/Row1/Name"), first);
    EXPECT_EQ(DumpedText(guestDir / "over1.json", "Rows/Row2/Name"), second);
    EXPECT_EQ(DumpedText(hostDir / "over1.json", "Rows/Row1/Prize"), "500");
    // The second invitation names the host and the room's stake.
    const std::string hostName = DumpedText(hostDir / "room.json", "PlayerUI0/Content/Name");
    EXPECT_TRUE(hostName == first || hostName == second) << hostName;
    EXPECT_EQ(DumpedText(guestDir / "invite2.json", "OnRematch/Text"), hostName + " wants a rematch. Stake: 250");

    // Two games at 250: the guest holds 500 of its 1000 plus 500 for each game it won, on the menu
    // and on the server (a later start's login answer).
    const std::string guestName = DumpedText(guestDir / "menu.json", "MainBoard/Top/Icon/Name");
    ASSERT_FALSE(guestName.empty());
    EXPECT_NE(guestName, hostName);
    int won = 0;
    for (const char* over : {"over1.json", "invite2.json"}) won += DumpedText(guestDir / over, "Rows/Row1/Name") == guestName;
    const std::string coins = std::to_string(500 + 500 * won);
    EXPECT_EQ(DumpedText(guestDir / "menu.json", "MainBoard/Top/Money/Coin/Value"), coins);
    const std::string before = ReadText(guestDir / "data" / "ludo.log");
    auto again = RunLudoScript(guestDir, RelaunchScript(), args);
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(ReadText(guestDir / "data" / "ludo.log").substr(before.size()).find("\"coin\":" + coins + ","), std::string::npos);
}

}  // namespace
}  // namespace ludo
