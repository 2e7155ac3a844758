/*
 * Runs the ranked settings dialog. Clicks change nowCount, nowColor or steps and then call
 * Refresh, which redraws everything from those three and the current coin balance. Start reports
 * the choice through onDone, closing the dialog only if the player can pay.
 */
#include "ui/lobby/OnlineEnterDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "economy/player/PlayerModule.h"
#include "ui/lobby/LobbyDialogs.h"

namespace ludo {

UIGroupPtr OnlineEnterDialog::Show(DoneFn onDone) { return OpenLobbyOverlay("OnlineEnterDialog", UINames, {std::move(onDone)}); }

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
    // Refresh and the click handlers index these lists and use the pointers unchecked, so a layout
    // with a missing or extra part is refused here.
    if (imgPlayerCounts.size() != 2 || countButtons_.size() != 2 || imgColors.size() != 4 || colorButtons_.size() != 4 ||
        !btnSub || !btnAdd || !btnStart || !txtReward || !txtBet)
        props.Fail("OnlineEnterDialog needs two counts, four colours, btnSub, btnAdd, btnStart, txtReward and txtBet");
}

void OnlineEnterDialog::Awake() {
    // The index is captured by value; button 0 means 2 players and button 1 means 4.
    for (size_t i = 0; i < countButtons_.size(); ++i) countButtons_[i]->AddListener([this, i] { OnCountClick(i == 0 ? 2 : 4); });
    for (size_t i = 0; i < colorButtons_.size(); ++i)
        colorButtons_[i]->AddListener([this, i] { OnColorClick(static_cast<int>(i)); });
    btnSub->AddListener([this] { OnSubClick(); });
    btnAdd->AddListener([this] { OnAddClick(); });
    btnStart->AddListener([this] { OnStartClick(); });
}

// Resets every choice on each show, so nothing carries over from an earlier opening; StakeSteps
// starts again at index 1.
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
    // The product is widened to 64 bits first. A stake of 500 with 4 players shows 2000.
    txtReward->SetText(std::to_string(int64_t{steps.Stake()} * nowCount));
    SetGrey(btnAdd, steps.RaiseGrey(coin));
    SetGrey(btnSub, !steps.CanLower());
    SetGrey(btnStart, steps.StartGrey(coin));
    imgPlayerCounts[0]->grey = nowCount != 2;
    imgPlayerCounts[1]->grey = nowCount == 2;
    // Exactly one marker is active, as nowColor stays within 0 to 3.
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
    // A grey button still takes clicks, so the refusal is handled here: too few coins shows the
    // notice, while the last step does nothing.
    if (steps.RaiseStep(PlayerModule::Coin()) == StakeSteps::Raise::TooFewCoins) ShowCoinsShort();
    Refresh();
}

void OnlineEnterDialog::OnSubClick() {
    steps.LowerStep();
    Refresh();
}

void OnlineEnterDialog::OnStartClick() {
    const bool canPay = PlayerModule::Coin() >= steps.Stake();
    // Callback and values are copied out first, so nothing below reads the dialog's members once
    // CloseTop has run.
    DoneFn done = onDone;
    const int count = nowCount, color = nowColor, stake = steps.Stake();
    if (!canPay) {
        // The coin offer opens over the settings, which stay for the next try.
        ShowCoinsShort();
    } else {
        // Cleared so that a second press cannot report the same game twice; the unpaid branch
        // keeps it for another try.
        onDone = nullptr;
        CloseTop();
    }
    if (done) done(count, color, stake, canPay);
}

}  // namespace ludo
