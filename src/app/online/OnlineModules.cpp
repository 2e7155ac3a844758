/*
 * Picks the game server address and prepares the online modules for the host. Install registers
 * the dialogs and lobby entries directly, but for the network and player slots it leaves
 * factories, which build and wire each module when they are called. Screens and account are passed
 * on as plain pointers, with long-lived defaults where the caller gives none.
 */
#include "app/online/OnlineModules.h"

#include <exception>
#include <memory>

#include "app/online/ShellPlayerServices.h"
#include "app/online/ShellSessionScreens.h"
#include "economy/player/PlayerModule.h"
#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "online/session/NetworkModule.h"
#include "platform/native/NativeModule.h"
#include "ui/board/OnlineBoard.h"
#include "ui/gameover/OnlineRuleDialog.h"
#include "ui/gameover/TableDialogs.h"
#include "ui/lobby/LobbyEntries.h"

namespace ludo {
namespace {

// The device as the native bridge knows it, once the host has one; no account provider yet, so
// every login is a guest's.
class NativeSessionAccount : public SessionAccount {
public:
    // Falls back to the base class both without a native module and when that module returns an
    // empty type. DeviceID falls back only in the first case.
    std::string PkgType() override {
        NativeModule* native = Native();
        std::string type = native ? native->GetPkgType() : std::string();
        return type.empty() ? SessionAccount::PkgType() : type;
    }
    std::string DeviceID() override {
        NativeModule* native = Native();
        return native ? native->GetDeviceID() : SessionAccount::DeviceID();
    }

private:
    // Looked up on every call instead of being stored, so the account can exist before the client
    // or its native module does.
    static NativeModule* Native() { return Client::Ins ? Client::Ins->Get<NativeModule>(ModuleSlot::Native) : nullptr; }
};

// Created on first use and kept until the program exits, so the pointer given to a network module
// stays valid.
NativeSessionAccount& DefaultAccount() {
    static NativeSessionAccount account;
    return account;
}

}  // namespace

std::string OnlineModules::ServerURL(const std::string& commandLine) {
    if (!commandLine.empty()) return commandLine;
    try {
        return ClientConfig::Load()->GameServerURL;
    } catch (const std::exception& e) {
        // The host will say so too; the shipped address is the best guess meanwhile.
        Log::Error(std::string("[Net] 读取配置失败: ") + e.what());
        return std::string(NetworkModule::DefaultURL);
    }
}

void OnlineModules::Install(const std::string& url, SessionScreens* screens, SessionAccount* account) {
    RegisterGameOverBehaviours();
    OnlineBoard::Install();
    InstallTableDialogs();
    LobbyEntries::Install();
    // The url is copied into the factory, but screens and account are captured as raw pointers:
    // whatever a caller passes must outlive the factory and the modules it makes.
    Client::SetModuleFactory(ModuleSlot::Network, [url, screens, account] {
        auto m = std::make_unique<NetworkModule>();
        m->URL = url;
        m->SetScreens(screens ? screens : &ShellSessionScreens::Ins());
        m->SetAccount(account ? account : &DefaultAccount());
        return m;
    });
    Client::SetModuleFactory(ModuleSlot::Player, [] {
        auto m = std::make_unique<PlayerModule>();
        m->SetServices(&ShellPlayerServices::Ins());
        return m;
    });
}

}  // namespace ludo
