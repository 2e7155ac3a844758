#pragma once
// The desktop program's online modules: the network session on the chosen game server and the
// player module, put into the host's start order. They do their frame's work in Client::Update().
#include <string>

namespace ludo {

class SessionAccount;
class SessionScreens;

struct OnlineModules {
    // The game server to use: the one named on the command line, else the build configuration's
    // "GameServerURL".
    static std::string ServerURL(const std::string& commandLine);
    // Module factories for the network and player slots. Screens default to the shell's, the account
    // to the native bridge's device (no account provider yet). Neither is owned.
    static void Install(const std::string& url, SessionScreens* screens = nullptr, SessionAccount* account = nullptr);
};

}  // namespace ludo
