#include "app/online/OnlineModules.h"

#include <memory>

#include "app/online/ShellSessionScreens.h"
#include "economy/player/PlayerModule.h"
#include "foundation/host/Client.h"
#include "online/session/NetworkModule.h"

namespace ludo {

std::string OnlineModules::ServerURL(const std::string& commandLine) {
    return commandLine.empty() ? std::string(NetworkModule::DefaultURL) : commandLine;
}

void OnlineModules::Install(const std::string& url, SessionScreens* screens, SessionAccount* account) {
    Client::SetModuleFactory(ModuleSlot::Network, [url, screens, account] {
        auto m = std::make_unique<NetworkModule>();
        m->URL = url;
        m->SetScreens(screens ? screens : &ShellSessionScreens::Ins());
        m->SetAccount(account);
        return m;
    });
    Client::SetModuleFactory(ModuleSlot::Player, [] { return std::make_unique<PlayerModule>(); });
}

}  // namespace ludo
