/*
 * Checks the end-of-game dialogs, the rematch lobby and the rules on the shell's real screen
 * stack. A test fills Ludo::Info, shows a dialog, steps the driver and reads labels and visibility
 * from the screen. What the dialogs ask of the server or the shell lands in one recording object,
 * which both dialog classes reach through a static pointer. A second fixture adds the board's
 * installs, so that the game's end and the board's pushes travel through ShellGameServices and
 * ShellTableScreens instead of direct calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UI.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "ui/gameover/GameOverFixture.h"
#include "ui/gameover/OnlineGameOverDialog.h"
#include "ui/gameover/OnlineRuleDialog.h"
#include "ui/board/OnlineBoard.h"
#include "ui/board/ShellTableScreens.h"
#include "ui/gameover/RematchDialog.h"
#include "ui/gameover/TableDialogs.h"
#include "ui/start/ShellGameServices.h"
#include "ui/support/ShellFixture.h"

namespace ludo {
namespace {

using Strings = std::vector<std::string>;

// Both dialog classes hold the address of the member s, so TearDown has to take it back before the
// fixture is destroyed. Ludo::Info is static as well and is dropped there, or the next test would
// start with this game's record.
class EndOnStack : public testing::ShellFixture {
protected:
    void SetUp() override {
        OnlineGameOverDialog::SetServices(&s);
        RematchDialog::SetServices(&s);
        RegisterGameOverBehaviours();
        Start();
    }
    void TearDown() override {
        OnlineGameOverDialog::SetServices(nullptr);
        RematchDialog::SetServices(nullptr);
        Ludo::Info.reset();
    }
    // The current game: `players` seats, the local player at `me`.
    void Game(GameMode mode, int me, int bet, int players) {
        // Any mode other than OnlineFriend gives a ranked record, so the helper suits online games
        // only. The name table limits it to four seats.
        Ludo::Info = mode == GameMode::OnlineFriend ? GameInfo::LoadFriend(me, 0, bet) : GameInfo::LoadOnline(me, 0, bet);
        const char* names[] = {"Host", "Bea", "Cid", "Dot"};
        for (int seat = 0; seat < players; ++seat) {
            auto p = std::make_shared<DeskPlayerInfo>(seat, names[seat], false);
            // IDs follow the seats: 101 is seat 1 and 102 is seat 2. The lobby tests name players
            // by these IDs, while the rows on screen count from 1, so 102 is Item3.
            p->ID = 100 + seat;
            Ludo::Info->DeskPlayers.push_back(p);
            Ludo::Info->Players.push_back(std::make_shared<LudoPlayer>(seat, seat, false, GameState::NotStart));
        }
    }
    std::string Text(const std::string& path) { return TextAt(path); }
    testing::RecordingServices s;
};

TEST_F(EndOnStack, ARankedWinShowsThePotOnTheFirstRowAndTheDiceWarning) {
    Game(GameMode::OnlinePvp, 0, 500, 4);
    DiceVerdict bad;
    bad.kind = DiceVerdict::Kind::BadRoll;
    bad.failedRoll = 17;
    OnlineGameOverDialog::Show(0, bad);
    d.Step(3);
    ASSERT_NE(OnlineGameOverDialog::Ins, nullptr) << d.Dump();
    // The pot is the stake times the seats, 4 x 500 = 2000, and all of it goes to the first row.
    // No player has moved, so the step sums tie and seat 0 keeps the first place.
    EXPECT_EQ(Text("Rows/Row1/Prize"), "2000");
    EXPECT_EQ(Text("Rows/Row2/Prize"), "0");
    EXPECT_EQ(Text("Rows/Row4/Prize"), "0");
    EXPECT_EQ(Text("Rows/Row1/Name"), "Host");
    EXPECT_TRUE(Shown("OnlineGameOverDialog/Frame/Win"));
    // A win shows the Win node and hides Title; the two-player loss below expects the reverse.
    EXPECT_FALSE(Shown("OnlineGameOverDialog/Frame/Title"));
    EXPECT_FALSE(Shown("OnlineGameOverDialog/Frame/OnRematch"));
    EXPECT_EQ(s.events, Strings{"联机_胜利"});
    EXPECT_EQ(s.exp, 10);
    EXPECT_EQ(s.sfx, Strings{"Audio/sfx_win"});
    EXPECT_NE(Text("OnlineGameOverDialog/Frame/Dice").find("roll 17"), std::string::npos)
        << Text("OnlineGameOverDialog/Frame/Dice");
}

TEST_F(EndOnStack, ATwoPlayerLossShowsTwoRowsAndTheTitle) {
    // The local player sits at 1 while Show names seat 0 as the winner, which makes this a loss.
    Game(GameMode::OnlinePvp, 1, 100, 2);
    DiceVerdict ok;
    ok.kind = DiceVerdict::Kind::Verified;
    OnlineGameOverDialog::Show(0, ok);
    d.Step(3);
    EXPECT_TRUE(Shown("Rows/Row2"));
    EXPECT_FALSE(Shown("Rows/Row3"));
    EXPECT_FALSE(Shown("OnlineGameOverDialog/Frame/Win"));
    EXPECT_TRUE(Shown("OnlineGameOverDialog/Frame/Title"));
    EXPECT_EQ(Text("OnlineGameOverDialog/Frame/Dice"), "Dice verified: every roll of this game was fair.");
    EXPECT_EQ(s.sfx, Strings{"Audio/sfx_lose"});
}

TEST_F(EndOnStack, AGuestSeesTheInvitationCountDownAndExpire) {
    Game(GameMode::OnlineFriend, 1, 50, 2);
    Ludo::Info->DeskInfo = nullptr;
    OnlineGameOverDialog::Show(0);
    d.Step(3);
    OnlineGameOverDialog* dialog = OnlineGameOverDialog::Ins;
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->btnRestart->interactable) << "only the host calls a rematch";
    // No board is installed in this fixture, so the push is handed to the dialog directly. The
    // first tick of the countdown already writes 29.
    dialog->OnRematch(*Ludo::Info->GetDeskPlayer(0));
    d.Step();
    EXPECT_TRUE(Shown("OnlineGameOverDialog/Frame/OnRematch"));
    EXPECT_EQ(Text("OnRematch/Tip"), "Expires in: 00:29");
    d.StepSeconds(10);
    EXPECT_EQ(Text("OnRematch/Tip"), "Expires in: 00:19");
    // Together with the 10 seconds above this makes 29.5, just past the 29-second count. Expiry
    // hides the panel and sends Desk.Leave with no click from the guest.
    d.StepSeconds(19.5);
    EXPECT_FALSE(Shown("OnlineGameOverDialog/Frame/OnRematch"));
    EXPECT_EQ(dialog->txtMatchTip->GetText(), "Expires in: 00:00");
    EXPECT_EQ(s.Actions(), Strings{"Desk.Leave"});
}

TEST_F(EndOnStack, TheHostsLobbyStartsOnceSomeoneAccepted) {
    Game(GameMode::OnlineFriend, 0, 50, 3);
    RematchDialog::Show();
    d.Step(3);
    RematchDialog* lobby = RematchDialog::Ins;
    ASSERT_NE(lobby, nullptr) << d.Dump();
    EXPECT_TRUE(Shown("Items/Item1/Okay"));
    EXPECT_TRUE(Shown("Items/Item2/Wait"));
    EXPECT_FALSE(Shown("Items/Item4"));
    EXPECT_FALSE(lobby->btnStart->interactable);
    // A player who is gone does not count towards starting, so the button has to stay disabled.
    lobby->RefreshStatas(102, RematchItem::Gone);
    EXPECT_TRUE(Shown("Items/Item3/Exit"));
    EXPECT_FALSE(lobby->btnStart->interactable);
    // One acceptance is enough, even with the third seat gone.
    lobby->RefreshStatas(101, RematchItem::Ready);
    EXPECT_TRUE(Shown("Items/Item2/Okay"));
    EXPECT_FALSE(Shown("Items/Item2/Wait"));
    EXPECT_TRUE(lobby->btnStart->interactable);
    lobby->OnStartClick();
    EXPECT_EQ(s.Actions(), Strings{"Desk.ChangeReady"});
    EXPECT_EQ(s.screens, Strings{"board"});
}

TEST_F(EndOnStack, TheHostsStartRefusedLeavesTheRoom) {
    Game(GameMode::OnlineFriend, 0, 50, 2);
    // The answer is looked up when the request is sent, so the refusal has to be in place before
    // the click.
    s.Refuse("Desk.ChangeReady");
    RematchDialog::Show();
    d.Step(2);
    RematchDialog::Ins->OnStartClick();
    // After the refusal the host gives up the seat and goes to the menu; the board is not opened.
    EXPECT_EQ(s.Actions(), (Strings{"Desk.ChangeReady", "Desk.Leave"}));
    EXPECT_EQ(s.screens, Strings{"menu"});
}

TEST_F(EndOnStack, AloneTheHostIsToldTwoPlayersAreNeeded) {
    Game(GameMode::OnlineFriend, 0, 50, 1);
    RematchDialog::Show();
    d.Step(2);
    // Calling the handler bypasses the button and its interactable flag, so this exercises the
    // check inside the click itself: a tip, and no request.
    RematchDialog::Ins->OnStartClick();
    EXPECT_TRUE(s.sent.empty());
    EXPECT_EQ(s.tips, Strings{"At least 2 players are needed to start"});
}

TEST_F(EndOnStack, TheOnlineRulesTurnBetweenTheirTwoPages) {
    OnlineRuleDialog::Show();
    d.Step(2);
    OnlineRuleDialog* rules = OnlineRuleDialog::Ins;
    ASSERT_NE(rules, nullptr) << d.Dump();
    EXPECT_EQ(rules->txtTitle->GetText(), "Ranked Rules");
    EXPECT_FALSE(Shown("OnlineRuleDialog/Frame/BtnLeft"));
    EXPECT_TRUE(Tap("OnlineRuleDialog/Frame/BtnRight"));
    // The title and arrows are read only after 30 frames, which leaves the page turn time to
    // finish.
    d.Step(30);
    EXPECT_EQ(rules->txtTitle->GetText(), "Rewards");
    EXPECT_TRUE(Shown("OnlineRuleDialog/Frame/BtnLeft"));
    EXPECT_FALSE(Shown("OnlineRuleDialog/Frame/BtnRight"));
    EXPECT_TRUE(Tap("OnlineRuleDialog/Frame/BtnLeft"));
    d.Step(30);
    EXPECT_EQ(rules->txtTitle->GetText(), "Ranked Rules");
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// Extends the base on both sides: the hooks go in after the base SetUp and come out before the
// base TearDown takes back the services.
class Installed : public EndOnStack {
protected:
    void SetUp() override {
        EndOnStack::SetUp();
        OnlineBoard::Install();
        InstallTableDialogs();
    }
    void TearDown() override {
        ShellGameServices::Use(nullptr);
        GameBoard::MakeTable = nullptr;
        EndOnStack::TearDown();
    }
};

TEST_F(Installed, TheGamesEndOpensTheDialogAndTheBoardsRematchPushReachesIt) {
    Game(GameMode::OnlineFriend, 1, 50, 2);
    ShellGameServices::Ins().ShowGameOver(0);
    d.Step(3);
    ASSERT_NE(OnlineGameOverDialog::Ins, nullptr) << d.Dump();
    EXPECT_EQ(s.events, Strings{"好友_失败"});
    ShellTableScreens& screens = ShellTableScreens::Ins();
    ASSERT_TRUE(screens.gameOverOpen());
    // The board knows only this callback, not the dialog behind it. The message takes its name
    // from the desk player passed in and its stake of 50 from the current game.
    screens.onRematch(Ludo::Info->GetDeskPlayer(0));
    d.Step();
    EXPECT_TRUE(Shown("OnlineGameOverDialog/Frame/OnRematch"));
    EXPECT_EQ(Text("OnRematch/Text"), "Host wants a rematch. Stake: 50");
    // A guest's invitation lives inside the game-over dialog, so the host's lobby must not count
    // as open.
    EXPECT_FALSE(screens.rematchOpen());
}

TEST_F(Installed, TheLobbyHearsTheBoardsStatusChanges) {
    Game(GameMode::OnlineFriend, 0, 50, 2);
    RematchDialog::Show();
    d.Step(2);
    ShellTableScreens& screens = ShellTableScreens::Ins();
    ASSERT_TRUE(screens.rematchOpen());
    screens.refreshRematch();
    // The status is addressed by player ID, not by seat: 101 is seat 1 and shows in Item2. That
    // acceptance also enables the start button.
    screens.setRematchStatus(101, RematchItem::Ready);
    EXPECT_TRUE(Shown("Items/Item2/Okay"));
    EXPECT_TRUE(RematchDialog::Ins->btnStart->interactable);
}

}  // namespace
}  // namespace ludo
