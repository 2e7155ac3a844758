/*
 * Runs the main menu: Configure collects widgets and button handlers, Awake connects them, and
 * OnUIShow starts the countdown, the config subscription and the first refresh. Refresh derives
 * what is visible from the player's VIP state and the client config, and runs again on config
 * changes and on resume. Button handlers open dialogs or go through MenuEntries, several of them
 * behind ConnectDialog. While the menu is in front, Update prepares other screens in small steps.
 */
#include "ui/menu/MainBoard.h"

#include <iterator>
#include <string>
#include <vector>

#include "platform/analytics/StatEvent.h"
#include "economy/player/PlayerModule.h"
#include "economy/player/TimeUtil.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenAnimation.h"
#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "game/GameInfo.h"
#include "game/rules/Defines.h"
#include "platform/native/NativeModule.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/guide/GuideModule.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MainBGManager.h"
#include "ui/menu/MenuEntries.h"
#include "ui/menu/MoneyUI.h"
#include "ui/profile/PlayerIconItem.h"
#include "ui/setup/ComputerEnterDialog.h"
#include "ui/setup/LocalEnterDialog.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

constexpr int64_t kWatchADInterval = 120;  // seconds between free-diamond videos
constexpr int32_t kWatchADDiamonds = 10;
constexpr double kDailyCheckDelay = 0.5;
// Built into the pool while the menu waits, one a frame, then their pictures loaded, one a frame,
// so the first game against the computer opens as quickly as later ones. The menu's own first
// frames are left alone.
constexpr int kWarmAfterIdleFrames = 2;
const char* const kWarmScreens[] = {"UI/AlphaBGBlock", "UI/ComputerEnterDialog", GameBoard::UIName};

void Stat(std::string_view name) { StatEvent::Send(name); }

PlayerModule* Player() { return Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr; }
ClientConfig* Config() { return Client::Ins ? Client::Ins->Config.get() : nullptr; }
bool IsVIP() {
    PlayerModule* p = Player();
    return p && p->Me().IsVIP;
}
// With no guide module the guide counts as finished, so the menu behaves normally.
bool GuideFinished() {
    GuideModule* g = GuideModule::Ins();
    return !g || g->IsEnd;
}
bool GuideHeld() {
    GuideModule* g = GuideModule::Ins();
    return g && g->Held;
}

}  // namespace

// Group is kept because Update compares it with the top of the stack to tell whether the menu is
// in front. Without a stack the result is null.
UIGroupPtr MainBoard::Show() {
    if (!ModMenu::Ins) {
        Log::Error("MainBoard: no screen stack to open on");
        return nullptr;
    }
    Group = ModMenu::Ins->Cover({UIName}, false);
    return Group;
}

// Records the pair for Awake, which adds the listeners. A missing button is reported through Fail,
// is not recorded, and comes back as null.
Button* MainBoard::Bind(Props& props, const char* key, void (MainBoard::*handler)()) {
    Button* b = props.Get<Button>(key);
    if (!b) props.Fail(std::string("MainBoard needs ") + key);
    else buttons_.emplace_back(b, handler);
    return b;
}

void MainBoard::Configure(Props& props) {
    btnAD = Bind(props, "btnAD", &MainBoard::OnADClick);
    txtADTime = props.Get<Text>("txtADTime");
    goRedPoint = props.NodeAt("goRedPoint");
    tweenRotation = props.Get<TweenAnimation>("tweenRotation");
    btnRemoveAD = Bind(props, "btnRemoveAD", &MainBoard::OnRemoveADClick);
    goLike = props.NodeAt("goLike");
    iconItem = props.Get<PlayerIconItem>("iconItem");
    Bind(props, "btnAI", &MainBoard::OnAIClick);
    Bind(props, "btnLocal", &MainBoard::OnLocalClick);
    Bind(props, "btnOnline", &MainBoard::OnOnlineClick);
    Bind(props, "btnFriend", &MainBoard::OnFrinedClick);
    Bind(props, "btnSetting", &MainBoard::OnSettingClick);
    Bind(props, "btnSign", &MainBoard::OnSignClick);
    Bind(props, "btnLuckyTurn", &MainBoard::OnLuckyTurnClick);
    // The button on goLike is optional, unlike the node itself, which the check below requires.
    if (goLike) {
        if (auto* like = goLike->GetComponent<Button>()) buttons_.emplace_back(like, &MainBoard::OnLikeClick);
    }
    background_ = props.Get<MainBGManager>("background");
    // The parent of txtADTime is required because ShowADTime shows and hides that whole badge, not
    // just the text.
    if (!txtADTime || !txtADTime->GetNode()->Parent() || !goRedPoint || !tweenRotation || !goLike || !iconItem)
        props.Fail("MainBoard needs txtADTime in its badge, goRedPoint, tweenRotation, goLike and iconItem");
}

void MainBoard::Awake() {
    // The handler is copied into the listener, so the listener does not depend on the entry in
    // buttons_.
    for (auto& [button, handler] : buttons_) button->AddListener([this, h = handler] { (this->*h)(); });
}

void MainBoard::OnEnable() { CheckAds(); }

// This can hide the remove-ads button but never shows it; showing is left to Refresh.
void MainBoard::CheckAds() {
    ClientConfig* config = Config();
    bool vip = IsVIP();
    if (!config || !config->SupportPay || vip) btnRemoveAD->GetNode()->SetActive(false);
    if (!vip) MenuEntries::Current().ShowBanner();
}

void MainBoard::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<MainBoard>::OnUIShow(args);
    // The flag prevents a second subscription when the menu is shown again without having been
    // closed.
    if (ClientConfig* config = Config(); config && !subscribed_) {
        configListener_ = config->OnChange.Add([this] { Refresh(); });
        subscribed_ = true;
    }
    FillIcon();
    // A countdown that is already running is kept, so repeated shows do not stack tickers.
    if (!countdown_.IsRunning())
        countdown_ = GetEngine()->Tasks().Every(GetNode(), 1.0, [this] {
            ShowADTime();
            return true;
        }, true);
    if (GuideFinished()) {
        GetEngine()->Tasks().After(GetNode(), kDailyCheckDelay, [this] { CheckDailyReward(); });
        CheckAds();
    }
    Refresh();
    // While the guide is unfinished and not held, the menu goes straight into a game against the
    // computer. The arguments are count 2 and color 0, in the order OnAIClick passes them.
    if (!GuideFinished() && !GuideHeld()) GameBoard::Show(GameInfo::LoadAI(2, 0), nullptr);
    ClientConfig* config = Config();
    goLike->SetActive(config && config->SupportFeedback);
}

void MainBoard::OnUIResume(bool fromCover) {
    SingleUiBehaviour<MainBoard>::OnUIResume(fromCover);
    if (fromCover && background_) background_->onMainBoardResume();
    Refresh();
}

void MainBoard::OnUIPause(bool cover) {
    SingleUiBehaviour<MainBoard>::OnUIPause(cover);
    // The background changes only for a real cover; other pauses leave it as it is, and OnUIResume
    // makes the same distinction.
    if (cover && background_) background_->onMainBoardCover();
}

// Closing, despawning and destruction all unsubscribe, since the config listener captures this
// menu and must not outlive it. Unsubscribe does nothing the second time, so these calls may
// follow one another.
void MainBoard::OnUIClose() {
    SingleUiBehaviour<MainBoard>::OnUIClose();
    Unsubscribe();
}

void MainBoard::OnUIDespawn() {
    SingleUiBehaviour<MainBoard>::OnUIDespawn();
    Unsubscribe();
}

void MainBoard::OnDestroy() {
    Unsubscribe();
    SingleUiBehaviour<MainBoard>::OnDestroy();
}

void MainBoard::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    // If the config is already gone there is nothing to remove the listener from, and clearing the
    // flag is enough.
    if (ClientConfig* config = Config()) config->OnChange.Remove(configListener_);
}

void MainBoard::Refresh() {
    if (!Client::IsInited()) return;
    ClientConfig* config = Config();
    bool vip = IsVIP();
    btnRemoveAD->GetNode()->SetActive(!vip && config && config->SupportIAP);
    if (vip) MenuEntries::Current().HideBanner();
    // Together with the line above that sets it, the button is visible only for a non-VIP with
    // both SupportIAP and SupportPay. With SupportIAP alone it is switched on there and off again
    // here.
    if (!config || !config->SupportPay || vip) btnRemoveAD->GetNode()->SetActive(false);
    FillIcon();
    if (MoneyUI::Ins) MoneyUI::Ins->Refresh();
    goLike->SetActive(config && config->SupportFeedback);
}

void MainBoard::FillIcon() {
    PlayerModule* player = Player();
    if (!player) return;
    iconItem->showMineInfo = true;
    iconItem->SetDataBasic(player->Me());
}

void MainBoard::Update() {
    // Screens are built ahead only while the menu is the screen in front and idle.
    if (!ModMenu::Ins || !Group || ModMenu::Ins->TopGroup() != Group) return;
    // Frames 1 and 2 in front are skipped, and the three screens are built on frames 3, 4 and 5.
    // The list of pictures is worked off from its end once all screens are built.
    if (warmed_ < std::size(kWarmScreens) && ++idleFrames_ > kWarmAfterIdleFrames) {
        ModMenu::Ins->Prewarm(kWarmScreens[warmed_++], &warmPictures_);
    } else if (!warmPictures_.empty()) {
        GetEngine()->GetBackend().PreloadPicture(warmPictures_.back());
        warmPictures_.pop_back();
    }
}

void MainBoard::ShowADTime() {
    // With the last video at 1000 and the time now 1045, 1000 + 120 - 1045 leaves 75 seconds. At
    // 1120 the result is 0 and the button is ready, the same limit OnADClick applies.
    int64_t remaining = PlayerModule::LastWatchADTimeStamp() + kWatchADInterval - TimeUtil::Timestamp();
    Node* badge = txtADTime->GetNode()->Parent();
    Image* icon = btnAD->GetComponent<Image>();
    if (remaining > 0) {
        badge->SetActive(true);
        if (icon) icon->grey = true;
        goRedPoint->SetActive(false);
        tweenRotation->Rewind();
        txtADTime->SetText(TimeUtil::FormatTime(remaining, "mm:ss"));
    } else {
        badge->SetActive(false);
        if (icon) icon->grey = false;
        goRedPoint->SetActive(true);
        // This runs on every tick, so an animation that is already playing is left alone;
        // restarting it would throw it back to its beginning each time.
        if (!tweenRotation->IsPlaying()) tweenRotation->Restart();
    }
}

void MainBoard::CheckDailyReward() { MenuEntries::Current().CheckDailyReward(); }

void MainBoard::OnAIClick() {
    // The callback captures nothing of the menu, so it does not depend on the menu still existing
    // when the choice is made.
    ComputerEnterDialog::Show([](int count, int color) {
        Stat("单机_入口");
        GameBoard::Show(GameInfo::LoadAI(count, color), nullptr);
    });
}

void MainBoard::OnLocalClick() {
    LocalEnterDialog::Show([](const std::vector<std::string>& names) {
        Stat("本地_入口");
        // Names are copied up to the size of LocalPlayerNames, and slots beyond the given names
        // keep their old values. They are stored before the game is loaded.
        for (size_t i = 0; i < names.size() && i < Defines::LocalPlayerNames.size(); ++i) Defines::LocalPlayerNames[i] = names[i];
        GameBoard::Show(GameInfo::LoadLocal(static_cast<int>(names.size())), nullptr);
    });
}

void MainBoard::OnOnlineClick() {
    // The entry opens from the callback given to ConnectDialog, not directly from the click; the
    // friend, sign and lucky-turn handlers follow the same pattern.
    ConnectDialog::Show([] { MenuEntries::Current().OpenOnline(); }, false);
}

void MainBoard::OnFrinedClick() {
    ConnectDialog::Show([] { MenuEntries::Current().OpenFriend(); }, false);
}

void MainBoard::OnSettingClick() { MenuEntries::Current().OpenSetting(); }

void MainBoard::OnSignClick() {
    ConnectDialog::Show([] { MenuEntries::Current().OpenSign(); }, false);
}

void MainBoard::OnLuckyTurnClick() {
    ConnectDialog::Show([] { MenuEntries::Current().OpenLuckyTurn(); }, false);
}

void MainBoard::OnLikeClick() {
    Stat("点赞入口");
    if (Client::Ins)
        if (auto* native = Client::Ins->Get<NativeModule>(ModuleSlot::Native)) native->Review();
}

void MainBoard::OnRemoveADClick() {
    ConnectDialog::Show([] {
        MenuEntries::Current().BuyRemoveAD([] {
            CommonTip::Show(LocalizedUtil::T(LString::REMOVE_AD_SUCCEED));
            // The purchase callback goes through ConnectDialog again before RemoveAD, and the
            // player module is looked up at that point, not carried over from the click.
            ConnectDialog::Show([] {
                if (PlayerModule* p = Player()) p->RemoveAD();
            }, false);
        });
    }, false);
}

void MainBoard::OnADClick() {
    // After a login the menu may be gone by the time the action runs, and the video ends later still.
    ConnectDialog::Show([self = NodeRef(GetNode())] {
        // The waiting time is checked inside the callback, so it is measured when the action runs
        // and not when the button was pressed.
        if (TimeUtil::Timestamp() - PlayerModule::LastWatchADTimeStamp() < kWatchADInterval) {
            CommonTip::Show(LocalizedUtil::T(LString::UI_BETCOINDIALOG));
            return;
        }
        if (!MenuEntries::Current().IsVideoReady()) {
            CommonTip::Show(LocalizedUtil::T(LString::UI_BETCOINDIALOG_1));
            return;
        }
        PlayerModule* player = Player();
        if (!player) return;
        player->WatchAD([self](bool earned) {
            // A video that earned nothing leaves the timestamp alone, so the player can try again
            // without waiting.
            if (!earned) return;
            // The wait starts here, before the diamonds are granted and whatever their result, and
            // ShowADTime below already counts from the new time.
            PlayerModule::SetLastWatchADTimeStamp(TimeUtil::Timestamp());
            if (PlayerModule* p = Player())
                p->ChangeDiamonds(kWatchADDiamonds, [](bool ok) {
                    if (ok)
                        CommonDialog::Alert(LocalizedUtil::T(LString::UI_MAINBOARD_4, kWatchADDiamonds),
                                            LocalizedUtil::T(LString::UI_LUCKYTURNITEM_11), UIAction());
                });
            // Only the countdown display needs the menu; the reward above is requested even if the
            // menu has gone.
            if (self.IsAlive())
                if (auto* menu = self.Get()->GetComponent<MainBoard>()) menu->ShowADTime();
        });
    }, false);
}

}  // namespace ludo
