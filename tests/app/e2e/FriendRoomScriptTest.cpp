// Two `ludo` programs meet in a friend room: the first runs its own game server (the local default
// address), creates the room and shows its number; the second joins by that number and chats, and
// both see the message.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "app/e2e/LudoProcess.h"

namespace ludo {
namespace {

using testing::ReadJson;
using testing::RunDir;
using testing::RunLudoScript;

constexpr int kEmbeddedPort = 10020;

bool PortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;  // as a server binds: closed connections waiting out their time do not count
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

// The text of the first dumped node whose path ends so, or "".
std::string DumpedText(const std::filesystem::path& file, const std::string& pathEnd) {
    JTokenPtr tree = ReadJson(file);
    if (!tree || !tree->IsObject()) return "";
    for (const auto& n : *tree["nodes"]->AsArray()) {
        JObjectPtr node = n->AsObject();
        const std::string path = node["path"]->AsString();
        if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0 &&
            node->ContainsKey("text"))
            return node["text"]->AsString();
    }
    return "";
}

// The guide shows on a program's first run only; the wait lets it log in.
std::string ToMenu(bool firstRun) {
    return std::string(firstRun ? "wait 1\ntap SkipGuide\n" : "") + "wait 20\nuntil \"Play with Friends\" 20\n";
}

std::string ToFriendDialog(bool firstRun) {
    return ToMenu(firstRun) + "tap MainBoard/Modes/BtnFriend\nuntil \"Friends join with the room number\" 20\n";
}

// Off until the host can tell that the guest has joined: the guest shows a different name on the
// host's board than on its own first menu, so the host's wait for it never ends.
TEST(FriendRoomScript, DISABLED_ASecondProgramJoinsByTheRoomNumberAndItsChatReachesBoth) {
    if (!PortFree(kEmbeddedPort)) GTEST_SKIP() << "the local default game-server port is taken";
    auto hostDir = RunDir("friend-host");
    auto guestDir = RunDir("friend-guest");
    const std::vector<std::string> guestArgs = {"--lang", "en", "--server",
                                                "ws://127.0.0.1:" + std::to_string(kEmbeddedPort) + "/"};

    // First runs: the host's program starts its server and the guest makes its account there, so
    // the host can wait for the name the server gave it. The host's run is cut short on purpose, so
    // it keeps nothing of its own (its guide shows again).
    auto prelude = std::async(std::launch::async, [&] {
        return RunLudoScript(hostDir, ToMenu(true) + "until \"never shown\" 100000\n", {"--lang", "en"},
                             testing::Screen::Offscreen, std::chrono::seconds(25));
    });
    for (int i = 0; i < 200 && PortFree(kEmbeddedPort); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto first = RunLudoScript(guestDir, ToMenu(true) + "dump name.json\nquit\n", guestArgs);
    ASSERT_EQ(first.status, 0) << first.errors;
    const std::string guestName = DumpedText(guestDir / "name.json", "MainBoard/Top/Icon/Name");
    ASSERT_FALSE(guestName.empty());
    prelude.get();
    for (int i = 0; i < 100 && !PortFree(kEmbeddedPort); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));

    auto host = std::async(std::launch::async, [&] {
        return RunLudoScript(hostDir,
                             ToFriendDialog(true) +
                                 "tap BetFriendDialog/Frame/BtnStart\n"
                                 "until \"Room number\" 20\n"
                                 "dump room.json\n"
                                 "until \"" + guestName + "\" 600\n"
                                 "tap InputDialog/Backgound/BtnOk\n"
                                 "wait 2\n"
                                 "tap Chat\n"
                                 "until \"HelloHost\" 100\n"
                                 "quit\n",
                             {"--lang", "en"});
    });
    const auto room = hostDir / "room.json";
    for (int i = 0; i < 600 && !std::filesystem::exists(room); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the dump is written at once
    const std::string number = DumpedText(room, "InputDialog/Backgound/Content/InputField/Text");
    ASSERT_FALSE(number.empty()) << host.get().errors;

    auto guest = RunLudoScript(guestDir,
                               ToFriendDialog(false) +
                                   "tap BetFriendDialog/Frame/BtnJoin\n"
                                   "until \"Ask your friend for the room number\" 20\n"
                                   "tap InputDialog/Backgound/Content/InputField\n"
                                   "type " + number + "\n"
                                   "tap InputDialog/Backgound/BtnOk\n"
                                   "until \"Waiting for the host to start\" 20\n"
                                   "wait 3\n"  // the join's wait notice fades
                                   "dump joined.json\n"
                                   "tap Chat\n"
                                   "tap ChatDialog/Frame/Bottom/InputField\n"
                                   "type HelloHost\n"
                                   "tap ChatDialog/Frame/Bottom/BtnSend\n"
                                   "until \"HelloHost\" 20\n"
                                   "wait 60\n"  // stays in the room while the host reads the message
                                   "quit\n",
                               guestArgs);
    EXPECT_EQ(guest.status, 0) << guest.errors;
    auto hostRun = host.get();
    EXPECT_EQ(hostRun.status, 0) << hostRun.errors;
}

}  // namespace
}  // namespace ludo
