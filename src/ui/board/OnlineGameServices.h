#pragma once
// The running game's services with the online session: requests through the network module,
// balances through the player module, the board's counters, the stored settings. Offline games use
// the same object; without a session its requests fail at once.
#include <functional>

#include "ui/start/ShellGameServices.h"

namespace ludo {

class OnlineGameServices : public ShellGameServices {
public:
    static OnlineGameServices& Ins();

    // The game-over dialog of an online table (set by that dialog; the board's DiceVerdict is ready
    // when it is called). Offline games keep the shell's.
    std::function<void(int winIndex)> showOnlineGameOver;
    void ShowGameOver(int winIndex) override;

    bool IsLogin() override;
    void Req(std::string_view action, JObjectPtr param, bool block, RespFn onDone, bool allowRetry) override;
    int64_t Diamond() override;
    void SetDiamond(int64_t value) override;
    void AddCoin(int64_t delta) override;
    bool GetSettingBool(std::string_view key, bool def) override;
    void RefreshCheat() override;
    void RefreshDiamond() override;
};

}  // namespace ludo
