#pragma once
// The main menu's online and friend buttons through the lobby, on the shell's screens; every other
// entry goes on to the entries installed before.
//
//     LobbyEntries::Install();   // once, by the program, after the other areas installed theirs
#include "ui/lobby/Lobby.h"
#include "ui/menu/MenuEntries.h"

namespace ludo {

class ShellLobbyScreens : public LobbyScreens {
public:
    void OpenBoard(const GameInfoPtr& info, const DeskInfoPtr& desk) override;
    void ShowRoomNumber(const DeskInfoPtr& desk, std::function<void()> onStart) override;
    void ShowWaitForHost() override;
    void CoinsShort() override;
    void NoSuchRoom() override;
    void Event(std::string_view name) override;
    void StoreOnlineGameMode(int mode) override;
};

class LobbyEntries : public MenuEntries {
public:
    explicit LobbyEntries(MenuEntries& next) : next_(next), lobby_(screens_) {}
    static void Install();

    void OpenOnline() override;
    void OpenFriend() override;
    void OpenSetting() override { next_.OpenSetting(); }
    void OpenSign() override { next_.OpenSign(); }
    void OpenLuckyTurn() override { next_.OpenLuckyTurn(); }
    void OpenCoinStore() override { next_.OpenCoinStore(); }
    void OpenDiamondStore() override { next_.OpenDiamondStore(); }
    void BuyRemoveAD(std::function<void()> onBought) override { next_.BuyRemoveAD(std::move(onBought)); }
    void CheckDailyReward() override { next_.CheckDailyReward(); }
    bool IsVideoReady() override { return next_.IsVideoReady(); }
    void ShowBanner() override { next_.ShowBanner(); }
    void HideBanner() override { next_.HideBanner(); }

private:
    MenuEntries& next_;
    ShellLobbyScreens screens_;
    Lobby lobby_;
};

}  // namespace ludo
