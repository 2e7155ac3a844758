/*
 * Answers the running game's service calls from the network and player modules, the encrypted
 * settings and the open online board. The modules and the board are looked up at each call, so a
 * missing one leads to a failed answer or no action instead of a stale pointer. Games that are not
 * online get the shell's game-over handling.
 */
#include "ui/board/OnlineGameServices.h"

#include <algorithm>
#include <limits>

#include "economy/player/PlayerModule.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "online/session/NetworkModule.h"
#include "ui/board/OnlineBoard.h"

namespace ludo {

namespace {
NetworkModule* Net() { return Client::Ins ? Client::Ins->Get<NetworkModule>(ModuleSlot::Network) : nullptr; }
PlayerModule* Player() { return Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr; }
// Limits instead of wrapping: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

OnlineGameServices& OnlineGameServices::Ins() {
    // Made on first use and kept until the program ends, so the address OnlineBoard::Install hands
    // out stays valid.
    static OnlineGameServices services;
    return services;
}

bool OnlineGameServices::IsLogin() {
    NetworkModule* net = Net();
    return net && net->IsLogin();
}

void OnlineGameServices::Req(std::string_view action, JObjectPtr param, bool block, RespFn onDone, bool allowRetry) {
    NetworkModule* net = Net();
    if (!net) {
        // The failure is delivered at once, so onDone runs before Req returns and its answer
        // carries no data.
        if (onDone) onDone(GameResp{false, nullptr, nullptr});
        return;
    }
    net->Req(std::string(action), std::move(param), block, [onDone = std::move(onDone)](const RPCResp& r) {
        if (onDone) onDone(GameResp{r.Success(), r.Ret, r.Extra});
    }, allowRetry);
}

int64_t OnlineGameServices::Diamond() { return PlayerModule::Diamond(); }

void OnlineGameServices::SetDiamond(int64_t value) {
    if (PlayerModule* p = Player()) p->SetDiamond(Clamp32(value));
}

void OnlineGameServices::AddCoin(int64_t delta) {
    // The sum is made in 64 bits and limited afterwards: 2147483000 plus 1000 gives 2147484000,
    // stored as 2147483647 rather than overflowing.
    if (PlayerModule* p = Player()) p->SetCoin(Clamp32(int64_t{PlayerModule::Coin()} + delta));
}

void OnlineGameServices::ShowGameOver(int winIndex) {
    // No game info at all is treated like an offline game.
    if (!Ludo::Info || !Ludo::Info->IsOnline()) {
        ShellGameServices::ShowGameOver(winIndex);
        return;
    }
    Log::Info("Player " + std::to_string(winIndex) + " wins");
    // Until a dialog has set this hook, an online win is only logged.
    if (showOnlineGameOver) showOnlineGameOver(winIndex);
}

bool OnlineGameServices::GetSettingBool(std::string_view key, bool def) {
    try {
        return PlayerPrefsAES::GetBool(key, def);
    } catch (const std::exception&) {
        return def;  // a damaged value reads as never set
    }
}

void OnlineGameServices::RefreshCheat() {
    // With no online board open there is no counter to refresh.
    if (OnlineBoard* b = OnlineBoard::Current()) b->Table().RefreshCheat();
}

void OnlineGameServices::RefreshDiamond() {
    if (OnlineBoard* b = OnlineBoard::Current()) b->Table().RefreshDiamond();
}

}  // namespace ludo
