/*
 * Gives the menu entries their fallback behaviour until an area installs its own. The lobby,
 * reward and store entries show a localized toast, the settings entry switches the language, and
 * the banner calls are forwarded to the ads module.
 */
#include "ui/menu/MenuEntries.h"

#include <string_view>

#include "platform/ads/AdsModule.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/StartScreen.h"

namespace ludo {
namespace {
void Announce(std::string_view key) { CommonTip::Show(LocalizedUtil::T(key)); }
}  // namespace

// Built on the first call, so Current() has an object to return however early it is called.
MenuEntries& MenuEntries::Defaults() {
    static MenuEntries entries;
    return entries;
}

void MenuEntries::OpenOnline() { Announce("GAME_ONLINE"); }
void MenuEntries::OpenFriend() { Announce("GAME_FRIEND"); }
// Until the settings screen exists, its button switches the language as that screen would.
void MenuEntries::OpenSetting() { StartScreen::SwitchLanguage(); }
void MenuEntries::OpenSign() { Announce("MainBoard_Content_Right_Sign_Text_Text"); }
void MenuEntries::OpenLuckyTurn() { Announce("MainBoard_Content_Right_LuckyTurn_Text_Text"); }
void MenuEntries::OpenCoinStore() { Announce("StoreDialog_Title_Text"); }
void MenuEntries::OpenDiamondStore() { Announce("StoreDialog_Title_Text"); }
// No products until the store exists.
void MenuEntries::BuyRemoveAD(std::function<void()>) { Announce("REMOVE_AD_FAILED"); }
// Without an ads module, this and HideBanner() do nothing.
void MenuEntries::ShowBanner() {
    if (AdsModule* ads = AdsModule::Get()) ads->ShowBanner("");
}
void MenuEntries::HideBanner() {
    if (AdsModule* ads = AdsModule::Get()) ads->HideBanner();
}

}  // namespace ludo
