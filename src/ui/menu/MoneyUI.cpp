/*
 * Shows the player's coins and diamonds and handles taps on them. While the bar is enabled it
 * listens for profile changes, and Refresh() rereads both balances from PlayerModule. Both taps
 * pass through ConnectDialog before they reach a store; without purchase support the diamond tap
 * offers a video instead, whose reward is credited through two nested callbacks.
 */
#include "ui/menu/MoneyUI.h"

#include <string>

#include "economy/player/PlayerModule.h"
#include "economy/player/TimeUtil.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MenuEntries.h"

namespace ludo {
namespace {
constexpr int64_t kWatchADInterval = 120;
constexpr int32_t kWatchADDiamonds = 10;
}  // namespace

void MoneyUI::Configure(Props& props) {
    txtCoin = props.Get<Text>("txtCoin");
    txtDiamond = props.Get<Text>("txtDiamond");
    if (!txtCoin || !txtDiamond) props.Fail("MoneyUI needs txtCoin and txtDiamond");
    if (Button* b = props.Get<Button>("btnCoin")) b->AddListener([this] { OnCoinClick(); });
    if (Button* b = props.Get<Button>("btnDiamond")) b->AddListener([this] { OnDiamondClick(); });
}

void MoneyUI::Awake() { Ins = this; }

void MoneyUI::OnEnable() {
    Ins = this;
    // listening_ keeps the registration single, so one change does not redraw the bar twice.
    if (!listening_) {
        PlayerModule::EventMineInfoChanged.Register(Listener::Of(this, &MoneyUI::OnMineInfoChanged));
        listening_ = true;
    }
    Refresh();
}

// Also called from OnDestroy(); by then listening_ may be false, which makes the second call
// harmless.
void MoneyUI::OnDisable() {
    if (listening_) PlayerModule::EventMineInfoChanged.Remove(Listener::Of(this, &MoneyUI::OnMineInfoChanged));
    listening_ = false;
}

void MoneyUI::OnDestroy() {
    OnDisable();
    // Another bar may have taken over Ins since, and its pointer must stay.
    if (Ins == this) Ins = nullptr;
}

void MoneyUI::OnMineInfoChanged(const ClientEvent&, const EventArgs&) { Refresh(); }

void MoneyUI::Refresh() {
    txtCoin->SetText(std::to_string(PlayerModule::Coin()));
    txtDiamond->SetText(std::to_string(PlayerModule::Diamond()));
}

void MoneyUI::OnCoinClick() {
    ConnectDialog::Show([] { MenuEntries::Current().OpenCoinStore(); }, false);
}

void MoneyUI::OnDiamondClick() {
    ConnectDialog::Show([] {
        // A missing client or configuration counts as no purchase support and leads to the video
        // offer.
        ClientConfig* config = Client::Ins ? Client::Ins->Config.get() : nullptr;
        if (config && config->SupportIAP) {
            MenuEntries::Current().OpenDiamondStore();
            return;
        }
        CommonDialog::Show(LocalizedUtil::T(LString::UI_MONEYUI), LocalizedUtil::T(LString::UI_MONEYUI_1),
                           LocalizedUtil::T(LString::UI_MONEYUI_2), LocalizedUtil::T(LString::GAMECLIENT_COININFO_4),
                           [] { MoneyUI::WatchVideoForDiamonds(); }, nullptr);
    }, false);
}

// The same interval as the menu's free video, but the time of this video is not recorded, so the
// menu's countdown does not restart.
void MoneyUI::WatchVideoForDiamonds() {
    // With the last video at 1000, a tap at 1090 is refused (90 < 120) and one at 1120 goes on.
    if (TimeUtil::Timestamp() - PlayerModule::LastWatchADTimeStamp() < kWatchADInterval) {
        CommonTip::Show(LocalizedUtil::T(LString::UI_MONEYUI_3));
        return;
    }
    if (!MenuEntries::Current().IsVideoReady()) {
        CommonTip::Show(LocalizedUtil::T(LString::UI_BETCOINDIALOG_1));
        return;
    }
    PlayerModule* player = Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr;
    if (!player) return;
    player->WatchAD([](bool earned) {
        if (!earned) return;
        // Looked up again because the client may have gone while the video played. The callbacks
        // capture nothing, so they do not need the bar to exist either.
        PlayerModule* p = Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr;
        if (!p) return;
        // The message waits for the balance change to succeed, so it does not announce diamonds
        // that were not credited.
        p->ChangeDiamonds(kWatchADDiamonds, [](bool ok) {
            if (ok)
                CommonDialog::Alert(LocalizedUtil::T(LString::UI_MONEYUI_5, kWatchADDiamonds),
                                    LocalizedUtil::T(LString::GAMECLIENT_COININFO_6), UIAction());
        });
    });
}

}  // namespace ludo
