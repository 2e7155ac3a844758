/*
 * Lets the player pick a stake for a friend room or go on to join one. The stake lives in steps;
 * the plus and minus buttons change it and then call Refresh, which redraws the amount and greys
 * the buttons by the current coins. Start and join only report through onDone and onJoin, and
 * leave the rest to the caller.
 */
#include "ui/lobby/BetFriendDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "economy/player/PlayerModule.h"
#include "ui/lobby/LobbyDialogs.h"
#include "ui/lobby/RuleDialog.h"

namespace ludo {

UIGroupPtr BetFriendDialog::Show(DoneFn onDone, std::function<void()> onJoin) {
    return OpenLobbyOverlay("BetFriendDialog", UINames, {std::move(onDone), std::move(onJoin)});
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
    // Each opening starts from the default stake, not from the one last chosen.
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
    // A copy, so the function being run outlives any change the callback causes to onDone.
    DoneFn done = onDone;
    // The coins are read again, as they may have changed since the last Refresh. With 200 coins
    // and a stake of 250 the caller gets done(false, 0).
    if (PlayerModule::Coin() < steps.Stake()) {
        ShowCoinsShort();
        if (done) done(false, 0);
        return;
    }
    if (done) done(true, steps.Stake());
}

}  // namespace ludo
