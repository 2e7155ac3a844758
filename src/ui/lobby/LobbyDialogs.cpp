#include "ui/lobby/LobbyDialogs.h"

#include <string>

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/log/Log.h"
#include "game/GameInfo.h"
#include "game/Ludo.h"
#include "game/rules/Defines.h"
#include "economy/player/PlayerModule.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"

namespace ludo {

namespace {
UIGroupPtr Overlay(const char* who, const std::vector<std::string>& names, UIArgs args) {
    if (!ModMenu::Ins) {
        Log::Error(std::string(who) + ": no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(names, std::move(args));
}

void SetGrey(Button* b, bool grey) {
    if (!b) return;
    if (auto* g = b->GetNode()->GetComponent<Graphic>()) g->grey = grey;
}

void CloseTop() {
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
}
}  // namespace

void ShowCoinsShort() { CommonTip::Show(LocalizedUtil::T("UI_MONEYUI_4")); }

// ---------------------------------------------------------------- OnlineEnterDialog

UIGroupPtr OnlineEnterDialog::Show(DoneFn onDone) { return Overlay("OnlineEnterDialog", UINames, {std::move(onDone)}); }

void OnlineEnterDialog::Configure(Props& props) {
    imgPlayerCounts = props.List<Image>("imgPlayerCounts");
    imgColors = props.Nodes("imgColors");
    countButtons_ = props.List<Button>("countButtons");
    colorButtons_ = props.List<Button>("colorButtons");
    btnSub = props.Get<Button>("btnSub");
    btnAdd = props.Get<Button>("btnAdd");
    btnStart = props.Get<Button>("btnStart");
    txtReward = props.Get<Text>("txtReward");
    txtBet = props.Get<Text>("txtBet");
    if (imgPlayerCounts.size() != 2 || countButtons_.size() != 2 || imgColors.size() != 4 || colorButtons_.size() != 4 ||
        !btnSub || !btnAdd || !btnStart || !txtReward || !txtBet)
        props.Fail("OnlineEnterDialog needs two counts, four colours, btnSub, btnAdd, btnStart, txtReward and txtBet");
}

void OnlineEnterDialog::Awake() {
    for (size_t i = 0; i < countButtons_.size(); ++i) countButtons_[i]->AddListener([this, i] { OnCountClick(i == 0 ? 2 : 4); });
    for (size_t i = 0; i < colorButtons_.size(); ++i)
        colorButtons_[i]->AddListener([this, i] { OnColorClick(static_cast<int>(i)); });
    btnSub->AddListener([this] { OnSubClick(); });
    btnAdd->AddListener([this] { OnAddClick(); });
    btnStart->AddListener([this] { OnStartClick(); });
}

void OnlineEnterDialog::OnUIShowArgs(DoneFn done) {
    onDone = std::move(done);
    nowCount = 2;
    nowColor = 0;
    steps = StakeSteps{};
    Refresh();
}

void OnlineEnterDialog::Refresh() {
    const int64_t coin = PlayerModule::Coin();
    txtBet->SetText(std::to_string(steps.Stake()));
    txtReward->SetText(std::to_string(int64_t{steps.Stake()} * nowCount));
    SetGrey(btnAdd, steps.RaiseGrey(coin));
    SetGrey(btnSub, !steps.CanLower());
    SetGrey(btnStart, steps.StartGrey(coin));
    imgPlayerCounts[0]->grey = nowCount != 2;
    imgPlayerCounts[1]->grey = nowCount == 2;
    for (size_t i = 0; i < imgColors.size(); ++i) imgColors[i]->SetActive(static_cast<int>(i) == nowColor);
}

void OnlineEnterDialog::OnCountClick(int count) {
    if (count != 2 && count != 4) return;
    nowCount = count;
    Refresh();
}

void OnlineEnterDialog::OnColorClick(int color) {
    if (color < 0 || color > 3) return;
    nowColor = color;
    Refresh();
}

void OnlineEnterDialog::OnAddClick() {
    if (steps.RaiseStep(PlayerModule::Coin()) == StakeSteps::Raise::TooFewCoins) ShowCoinsShort();
    Refresh();
}

void OnlineEnterDialog::OnSubClick() {
    steps.LowerStep();
    Refresh();
}

void OnlineEnterDialog::OnStartClick() {
    const bool canPay = PlayerModule::Coin() >= steps.Stake();
    DoneFn done = onDone;
    const int count = nowCount, color = nowColor, stake = steps.Stake();
    if (!canPay) {
        // The coin offer opens over the settings, which stay for the next try.
        ShowCoinsShort();
    } else {
        onDone = nullptr;
        CloseTop();
    }
    if (done) done(count, color, stake, canPay);
}

// ---------------------------------------------------------------- BetFriendDialog

UIGroupPtr BetFriendDialog::Show(DoneFn onDone, std::function<void()> onJoin) {
    return Overlay("BetFriendDialog", UINames, {std::move(onDone), std::move(onJoin)});
}

void BetFriendDialog::Configure(Props& props) {
    btnSub = props.Get<Button>("btnSub");
    btnAdd = props.Get<Button>("btnAdd");
    btnStart = props.Get<Button>("btnStart");
    btnJoin = props.Get<Button>("btnJoin");
    btnHelp = props.Get<Button>("btnHelp");
    txtBet = props.Get<Text>("txtBet");
    if (!btnSub || !btnAdd || !btnStart || !btnJoin || !txtBet)
        props.Fail("BetFriendDialog needs btnSub, btnAdd, btnStart, btnJoin and txtBet");
}

void BetFriendDialog::Awake() {
    btnSub->AddListener([this] { OnSubClick(); });
    btnAdd->AddListener([this] { OnAddClick(); });
    btnStart->AddListener([this] { OnStartClick(); });
    btnJoin->AddListener([this] {
        if (onJoin) onJoin();
    });
    if (btnHelp) btnHelp->AddListener([] { RuleDialog::Show(); });
}

void BetFriendDialog::OnUIShowArgs(DoneFn done, std::function<void()> join) {
    onDone = std::move(done);
    onJoin = std::move(join);
    steps = StakeSteps{};
    Refresh();
}

void BetFriendDialog::Refresh() {
    const int64_t coin = PlayerModule::Coin();
    txtBet->SetText(std::to_string(steps.Stake()));
    SetGrey(btnAdd, steps.RaiseGrey(coin));
    SetGrey(btnSub, !steps.CanLower());
    SetGrey(btnStart, steps.StartGrey(coin));
}

void BetFriendDialog::OnAddClick() {
    if (steps.RaiseStep(PlayerModule::Coin()) == StakeSteps::Raise::TooFewCoins) ShowCoinsShort();
    Refresh();
}

void BetFriendDialog::OnSubClick() {
    steps.LowerStep();
    Refresh();
}

void BetFriendDialog::OnStartClick() {
    DoneFn done = onDone;
    if (PlayerModule::Coin() < steps.Stake()) {
        ShowCoinsShort();
        if (done) done(false, 0);
        return;
    }
    if (done) done(true, steps.Stake());
}

// ---------------------------------------------------------------- TableInfoDialog

UIGroupPtr TableInfoDialog::Show() { return Overlay("TableInfoDialog", UINames, {}); }

void TableInfoDialog::Configure(Props& props) {
    txtPlayers = props.Get<Text>("txtPlayers");
    txtFee = props.Get<Text>("txtFee");
    txtWin = props.Get<Text>("txtWin");
    txtMode = props.Get<Text>("txtMode");
    if (!txtPlayers || !txtFee || !txtWin || !txtMode) props.Fail("TableInfoDialog needs txtPlayers, txtFee, txtWin and txtMode");
}

void TableInfoDialog::OnUIShow(const UIArgs&) {
    const GameInfo* game = Ludo::Info.get();
    const int players = game ? static_cast<int>(game->Players.size()) : 0;
    const int bet = game ? game->MyBet : 0;
    txtPlayers->SetText(LocalizedUtil::T("UI_TABLEINFODIALOG", players));
    txtFee->SetText(std::to_string(bet));
    txtWin->SetText(std::to_string(int64_t{bet} * players));
    const size_t mode = game ? static_cast<size_t>(game->Mode) : 0;
    txtMode->SetText(mode < Defines::Modes.size() ? LocalizedUtil::T(Defines::Modes[mode]) : std::string());
}

// ---------------------------------------------------------------- RuleDialog

UIGroupPtr RuleDialog::Show() { return Overlay("RuleDialog", UINames, {}); }

void RegisterLobbyBehaviours() {
    if (IsBehaviourRegistered("OnlineEnterDialog")) return;
    RegisterBehaviour("OnlineEnterDialog", [] { return std::make_unique<OnlineEnterDialog>(); });
    RegisterBehaviour("BetFriendDialog", [] { return std::make_unique<BetFriendDialog>(); });
    RegisterBehaviour("TableInfoDialog", [] { return std::make_unique<TableInfoDialog>(); });
    RegisterBehaviour("RuleDialog", [] { return std::make_unique<RuleDialog>(); });
}

}  // namespace ludo
