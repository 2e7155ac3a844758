#pragma once
// What the main menu opens that other areas provide: the online lobby, the rewards, the store and
// the settings, advertising and purchases. Each entry has a default that shows what it will do (a
// toast naming it) until its area installs its own:
//
//   class Economy : public MenuEntries { void OpenSign() override { SignDialog::Show(); } };
//   MenuEntries::Set(&economy);
#include <functional>
#include <string>

namespace ludo {

class MenuEntries {
public:
    virtual ~MenuEntries() = default;

    virtual void OpenOnline();
    virtual void OpenFriend();
    virtual void OpenSetting();
    virtual void OpenSign();
    virtual void OpenLuckyTurn();
    virtual void OpenCoinStore();
    virtual void OpenDiamondStore();
    // The remove-ads purchase, from its product list on; onBought when it went through.
    virtual void BuyRemoveAD(std::function<void()> onBought);
    virtual void CheckDailyReward() {}

    // Advertising: a rewarded video of the empty placement is ready; the banner. No video counts as
    // ready until the rewards it pays are served, so no player watches one for nothing.
    virtual bool IsVideoReady() { return false; }
    virtual void ShowBanner();
    virtual void HideBanner();

    // The entries in force; never null.
    static MenuEntries& Current() { return current_ ? *current_ : Defaults(); }
    // Does not take ownership; nullptr restores the defaults.
    static void Set(MenuEntries* entries) { current_ = entries; }

private:
    static MenuEntries& Defaults();
    static inline MenuEntries* current_ = nullptr;
};

}  // namespace ludo
