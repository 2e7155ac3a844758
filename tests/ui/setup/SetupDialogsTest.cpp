/*
 * Drives the dialogs that set up or change a game through taps on their nodes, and checks both
 * what they show and what they hand on. The two entry dialogs report the chosen seats to a
 * callback, while the removal and dice dialogs act directly on the running Ludo game, so their
 * tests start one first. Most tests loop over a table of cases, open a fresh dialog for each, step
 * the driver once so that it is on top, tap, and compare. The loops that start games go back to
 * the main board after each case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/InputField.h"
#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/LudoPlayer.h"
#include "game/rules/Defines.h"
#include "ui/FirstStartFixture.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/setup/ChooseRollDialog.h"
#include "ui/setup/ComputerEnterDialog.h"
#include "ui/setup/LocalEnterDialog.h"
#include "ui/setup/LocalEnterItem.h"
#include "ui/setup/RemoveItem.h"
#include "ui/setup/RemoveLocalDialog.h"

namespace ludo::testing {
namespace {

class SetupDialogsTest : public FirstStartFixture {
protected:
    // The GameGuide flag is stored before Start() brings the interface up. The player names are
    // static and one test replaces them, so they are saved here and put back in TearDown.
    void SetUp() override {
        PlayerPrefsAES::SetBool(Defines::GameGuide, true);
        saved_ = Defines::LocalPlayerNames;
        Start();
    }
    void TearDown() override { Defines::LocalPlayerNames = saved_; }

    Node* At(Component* c, std::string_view path) { return c->GetNode()->Find(path); }
    // A failed ASSERT leaves this helper but not the test that called it: the failure is recorded
    // with the path, and the caller goes on with its next line.
    void Tap(Component* c, std::string_view path) {
        Node* n = At(c, path);
        ASSERT_NE(n, nullptr) << path;
        ASSERT_TRUE(driver.Tap(n)) << path;
    }
    // An empty string stands both for no tip at all and for one that is hidden, so a comparison
    // with the expected text also proves that the tip is showing.
    std::string Toast() {
        CommonTip* t = CommonTip::Instance();
        return t && t->GetNode()->ActiveSelf() ? t->Content->GetText() : "";
    }
    // Dereferences the current game without a check, so a game has to be started before this is
    // called.
    Ludo& Game() { return *Ludo::Ins(); }
    // The number of players is read from the options, so it has to be set before the game starts.
    // Two frames pass before the game is expected to exist.
    void StartLocal(int players) {
        StartScreen::Options().localPlayers = players;
        StartScreen::StartLocalGame();
        driver.Step(2);
        ASSERT_NE(Ludo::Ins(), nullptr);
    }

private:
    std::array<std::string, 4> saved_;
};

TEST_F(SetupDialogsTest, TheComputerGameDialogReportsTheCountAndColourTapped) {
    struct Case {
        const char* name;
        std::vector<std::string> taps;
        int count, color;
    };
    const Case cases[] = {
        {"defaults", {}, 2, 0},
        {"four players, yellow", {"Frame/Counts/Count4", "Frame/Colors/C2"}, 4, 2},
        {"back to two, blue", {"Frame/Counts/Count4", "Frame/Counts/Count2", "Frame/Colors/C3"}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty until the callback runs, which lets the test tell "nothing reported yet"
        // after the taps from a report once the start button is tapped.
        std::optional<std::pair<int, int>> reported;
        ComputerEnterDialog::Show([&](int count, int color) { reported = {count, color}; });
        driver.Step();
        ComputerEnterDialog* d = Top<ComputerEnterDialog>();
        ASSERT_NE(d, nullptr) << log.All();
        EXPECT_EQ(d->nowCount, 2) << "every opening starts from two players and red";
        EXPECT_EQ(d->nowColor, 0);
        for (const std::string& t : c.taps) Tap(d, t);
        // The first picture stands for two players and the second for four, and the one not chosen
        // is grey. With four players the first is grey and the second is not.
        EXPECT_EQ(d->imgPlayerCounts[0]->grey, c.count != 2);
        EXPECT_EQ(d->imgPlayerCounts[1]->grey, c.count == 2);
        // Exactly one of the four colour marks may be active, the one at the index of the chosen
        // colour.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d->imgColors[static_cast<size_t>(i)]->ActiveSelf(), i == c.color);
        EXPECT_FALSE(reported);
        Tap(d, "Frame/BtnStart");
        EXPECT_EQ(Top<ComputerEnterDialog>(), nullptr) << "the dialog closes itself";
        EXPECT_EQ(reported, std::make_pair(c.count, c.color));
    }
}

TEST_F(SetupDialogsTest, TheComputerGameDialogIgnoresCountsAndColoursItDoesNotOffer) {
    ComputerEnterDialog::Show(nullptr);
    driver.Step();
    ComputerEnterDialog* d = Top<ComputerEnterDialog>();
    ASSERT_NE(d, nullptr) << log.All();
    // The handlers are called directly with values outside the choices the dialog accepts: 3 lies
    // between the two valid counts, and -1 and 4 lie just outside the colours 0 to 3. Each must
    // leave the defaults alone.
    for (int count : {0, 1, 3, 5}) d->OnCountClick(count);
    for (int color : {-1, 4}) d->OnColorClick(color);
    EXPECT_EQ(d->nowCount, 2);
    EXPECT_EQ(d->nowColor, 0);
    d->OnStartClick();  // without a callback it only closes
    EXPECT_EQ(Top<ComputerEnterDialog>(), nullptr);
}

TEST_F(SetupDialogsTest, ThePassAndPlayDialogShowsTheRememberedNamesAndReportsTheSeatsChosen) {
    Defines::LocalPlayerNames = {"Ann", "Bob", "Cy", "Di"};
    struct Case {
        const char* toggle;
        size_t count;
        const char *chip2, *chip3;
    };
    // The sprites expected for the second and third colour chips trade places with the count: y1
    // then g1 for two players, g1 then y1 for three or four.
    const Case cases[] = {{"Toggle2", 2, "y1", "g1"}, {"Toggle3", 3, "g1", "y1"}, {"Toggle4", 4, "g1", "y1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        std::optional<std::vector<std::string>> names;
        LocalEnterDialog::Show([&](const std::vector<std::string>& n) { names = n; });
        driver.Step();
        LocalEnterDialog* d = Top<LocalEnterDialog>();
        ASSERT_NE(d, nullptr) << log.All();
        // Holds in every round, so the choice made in the round before isn't remembered: the
        // Toggle4 case opens with two players although three were chosen just before it.
        EXPECT_EQ(d->playerCount, 2);
        for (size_t row = 0; row < 4; ++row) {
            EXPECT_EQ(d->items[row]->inputName->GetText(), Defines::LocalPlayerNames[row]);
            EXPECT_EQ(d->items[row]->IsGray(), row >= 2);
            EXPECT_EQ(d->items[row]->inputName->interactable, row < 2);
        }
        // Two players are already chosen when the dialog opens, so the first case checks the
        // untouched state.
        if (std::string(c.toggle) != "Toggle2") Tap(d, std::string("Frame/Counts/") + c.toggle);
        EXPECT_EQ(d->playerCount, static_cast<int>(c.count));
        EXPECT_EQ(d->image2->grey, c.count != 2);
        EXPECT_EQ(d->image3->grey, c.count != 3);
        EXPECT_EQ(d->image4->grey, c.count != 4);
        EXPECT_EQ(d->imgColor2->SpriteName(), c.chip2);
        EXPECT_EQ(d->imgColor3->SpriteName(), c.chip3);
        for (size_t row = 0; row < 4; ++row) EXPECT_EQ(d->items[row]->IsGray(), row >= c.count);

        // A new name typed into the first row.
        InputField* first = d->items[0]->inputName;
        // Emptied first so that the typed text becomes the whole name instead of being added to
        // the remembered one. The tap then gives the field the focus that TypeText needs.
        first->SetText("");
        ASSERT_TRUE(driver.Tap(first->GetNode()));
        driver.TypeText("Eve");
        Tap(d, "Frame/BtnStart");
        ASSERT_TRUE(names);
        // The report holds just the seats in play, in row order. For Toggle3 that is the first
        // three names with the first replaced: Eve, Bob, Cy.
        std::vector<std::string> expected(Defines::LocalPlayerNames.begin(), Defines::LocalPlayerNames.begin() + c.count);
        expected[0] = "Eve";
        EXPECT_EQ(*names, expected);
        EXPECT_EQ(Top<LocalEnterDialog>(), nullptr);
    }
}

TEST_F(SetupDialogsTest, RemovalNeverLeavesFewerThanTwoPlayers) {
    struct Case {
        const char* name;
        std::vector<int> select;
        bool accepted;
    };
    // Each game starts with four players, and at least two must remain: removing two leaves two
    // and is accepted, removing three leaves one and is refused. An empty selection is valid too
    // and simply closes the dialog.
    const Case cases[] = {
        {"two of four", {1, 2}, true},
        {"three of four", {1, 2, 3}, false},
        {"one of four", {3}, true},
        {"none", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLocal(4);
        RemoveLocalDialog::Show();
        driver.Step();
        RemoveLocalDialog* d = Top<RemoveLocalDialog>();
        ASSERT_NE(d, nullptr) << log.All();
        for (size_t row = 0; row < 4; ++row) {
            EXPECT_EQ(d->items[row]->txtName->GetText(), Defines::LocalPlayerNames[row]);
            EXPECT_TRUE(d->items[row]->GetNode()->ActiveSelf());
        }
        for (int i : c.select) Tap(d, "Frame/Rows/Row" + std::to_string(i) + "/Switch");
        // The cases list their rows in the order they are tapped, so this also checks that the
        // list keeps that order.
        EXPECT_EQ(d->removeList, c.select);
        Tap(d, "Frame/BtnSave");
        if (c.accepted) {
            EXPECT_EQ(Top<RemoveLocalDialog>(), nullptr);
        } else {
            EXPECT_EQ(Top<RemoveLocalDialog>(), d) << "a refused removal keeps the dialog open";
            EXPECT_EQ(Toast(), LocalizedUtil::T(LString::UI_REMOVELOCALDIALOG));
        }
        // A refusal must not be carried out in part: after {1, 2, 3} is turned down, none of the
        // four players may be marked as removed.
        for (int i = 0; i < 4; ++i) {
            bool selected = std::find(c.select.begin(), c.select.end(), i) != c.select.end();
            EXPECT_EQ(Game().Players[static_cast<size_t>(i)]->IsRemoved, c.accepted && selected) << "player " << i;
        }
        // Takes down the game and, after a refusal, the dialog still open over it, so that the
        // next case starts from the main board.
        ModMenu::Ins->BackTo(MainBoard::Group, true);
        driver.Step();
    }
}

TEST_F(SetupDialogsTest, RemovalCountsThePlayersAlreadyGoneAndHidesTheirRows) {
    StartLocal(4);
    // This player leaves without the dialog, which has to notice it when it opens: the row is
    // hidden, and the player no longer counts towards those who remain.
    Game().RemoveLocalPlayer(1);
    RemoveLocalDialog::Show();
    driver.Step();
    RemoveLocalDialog* d = Top<RemoveLocalDialog>();
    ASSERT_NE(d, nullptr) << log.All();
    EXPECT_FALSE(d->items[1]->GetNode()->ActiveSelf());
    Tap(d, "Frame/Rows/Row2/Switch");
    Tap(d, "Frame/Rows/Row3/Switch");
    // The switch works as a toggle, so the second tap takes 3 out of the list again and leaves 2.
    Tap(d, "Frame/Rows/Row3/Switch");  // off again
    EXPECT_EQ(d->removeList, std::vector<int>{2});
    Tap(d, "Frame/Rows/Row3/Switch");
    // Called directly rather than through the save button, because the result tells whether the
    // removal was accepted.
    EXPECT_FALSE(d->OnOKClick()) << "four less one gone less two would leave one";
    Tap(d, "Frame/Rows/Row3/Switch");
    // Now only row 2 is selected: four less one gone less one leaves two, the smallest number
    // allowed.
    EXPECT_TRUE(d->OnOKClick());
    EXPECT_TRUE(Game().Players[2]->IsRemoved);
    EXPECT_FALSE(Game().Players[3]->IsRemoved);
}

TEST_F(SetupDialogsTest, RemovingThePlayerWhoseTurnItIsPassesTheTurnFirst) {
    // Three players are needed here, since removing one must leave two for the dialog to accept
    // it.
    StartLocal(3);
    ASSERT_EQ(Game().CurPlayerIndex, 0);
    RemoveLocalDialog::Show();
    driver.Step();
    RemoveLocalDialog* d = Top<RemoveLocalDialog>();
    ASSERT_NE(d, nullptr) << log.All();
    Tap(d, "Frame/Rows/Row0/Switch");
    ASSERT_TRUE(d->OnOKClick());
    EXPECT_TRUE(Game().Players[0]->IsRemoved);
    // The turn has moved from player 0 to player 1, so the game isn't left waiting for someone who
    // has gone.
    EXPECT_EQ(Game().CurPlayerIndex, 1);
    EXPECT_EQ(Game().Players[1]->State, GameState::Start) << "the next player starts its turn normally";
}

TEST_F(SetupDialogsTest, HandOfGodRollsThePickedValueOnlyWhenItsConditionsHold) {
    struct Case {
        const char* name;
        bool local;           // pass-and-play instead of against the computer
        int usesLeft;
        bool myTurnToRoll;
        bool takes;
    };
    // A pick takes effect only when all three conditions hold: a game against the computer, at
    // least one use left and the player's own turn to roll. The refused cases each break one of
    // them, and the case with a single use left checks the lower limit.
    const Case cases[] = {
        {"against the computer, my roll, uses left", false, 3, true, true},
        {"the last use", false, 1, true, true},
        {"no use left", false, 0, true, false},
        {"not my turn to roll", false, 3, false, false},
        {"pass-and-play", true, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.local) StartLocal(2);
        else {
            StartScreen::StartComputerGame();
            driver.Step(2);
        }
        Ludo& game = Game();
        game.HandOfGodTimes = c.usesLeft;
        // Moves the player out of the state in which a roll is awaited, while the uses left stay
        // at 3, so the refusal can come only from the turn.
        if (!c.myTurnToRoll) game.MyPlayer().State = GameState::End;
        std::vector<std::pair<int, int>> rolls;
        // Added after the game has started and before the pick, so the first entry is the roll
        // that the pick sets off.
        game.EvtDice.Add([&rolls](int player, int value) { rolls.emplace_back(player, value); });
        ChooseRollDialog::Show();
        driver.Step();
        ChooseRollDialog* d = Top<ChooseRollDialog>();
        ASSERT_NE(d, nullptr) << log.All();
        Tap(d, "Frame/Faces/Roll5");
        if (c.takes) {
            EXPECT_EQ(Top<ChooseRollDialog>(), nullptr);
            EXPECT_EQ(game.HandOfGodTimes, c.usesLeft - 1);
            EXPECT_EQ(game.UseHandsOfGodDice, -1) << "the value is used by this roll only";
            ASSERT_FALSE(rolls.empty());
            // Only the first roll is compared, player 0 rolling a 5. Later rolls of the same game
            // may follow it in the list.
            EXPECT_EQ(rolls.front(), std::make_pair(0, 5));
        } else {
            EXPECT_EQ(Top<ChooseRollDialog>(), d) << "an ignored pick leaves the dialog open";
            EXPECT_EQ(game.HandOfGodTimes, c.usesLeft);
            EXPECT_TRUE(rolls.empty());
        }
        ModMenu::Ins->BackTo(MainBoard::Group, true);
        driver.Step();
    }
}

}  // namespace
}  // namespace ludo::testing
