/*
 * Drives the tutorial game through its real screens: the first test taps its way down the script
 * row by row, and the others leave it early or start with the flag already stored. The row index
 * ties everything together, since the script row, the guide's step and the expected piece
 * positions share it. A row goes from ignored taps, to the tip, to its target and dice, to settled
 * pieces, and only then to the answer that starts the next row. The stored flag separates the
 * endings: finishing and skipping write it, leaving by the exit doesn't.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/ui/Text.h"
#include "engine/ui/Graphic.h"
#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "ui/FirstStartFixture.h"
#include "ui/guide/GuideScript.h"
#include "ui/guide/GuideTip.h"
#include "ui/guide/SkipGuide.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo::testing {
namespace {

class GuideTest : public FirstStartFixture {
protected:
    // Throws instead of returning null, so a helper that chains through the game fails the running
    // test with a message and doesn't dereference nothing.
    Ludo& Game() {
        Ludo* l = Ludo::Ins();
        if (!l) throw std::runtime_error("no game");
        return *l;
    }
    std::vector<int> Steps(int player) {
        std::vector<int> out;
        for (Piece* p : Game().Players.at(static_cast<size_t>(player))->MyPieces()) out.push_back(p->Step);
        return out;
    }
    // The node that takes the tap is the parent of the normal dice picture, and the script's die
    // target is compared with this same node.
    Node* Die() { return Game().Res->PlayerUIs.at(0)->goDiceNormal->Parent(); }
    bool TipShown() {
        GuideTip* t = GuideTip::Ins();
        return t && t->IsShown();
    }
    // Runs until the next tip is up; false when none comes within `seconds`.
    bool WaitForTip(double seconds) { return driver.RunUntil([this] { return TipShown(); }, seconds); }
    // Answers the tip the way it asks: a tap on its tap area, or on its text.
    void Answer() {
        GuideTip* t = GuideTip::Ins();
        // A fatal assertion leaves only this helper, not the calling test, so a missing tip shows
        // up again in the checks that follow.
        ASSERT_TRUE(t && t->IsShown());
        // A tip with a target is answered where its finger stands; one without is answered on the
        // box around its text.
        if (t->target) TapNode(t->finger);
        else TapNode(t->txtContent->GetNode()->Parent());
    }
    bool Stored() { return PlayerPrefsAES::GetBool(Defines::GameGuide, false); }
};

// Where the pieces stand when each tip shows: the local player's four, then the computer's.
struct Position {
    std::array<int, 4> mine;
    std::array<int, 4> rival;
};
// Entry i belongs to script row i, so a row added, removed or moved in the script needs the same
// change here. Values are steps as Piece counts them, and 57 is home. From the sixth to the
// seventh entry piece 0 goes 7 + 5 = 12 while the rival's third piece goes 46 + 4 = 50.
constexpr std::array<Position, 20> kPositions = {{
    {{0, 54, 57, 57}, {0, 0, 43, 57}},   // GUIDE_1: the prepared position
    {{0, 54, 57, 57}, {0, 0, 46, 57}},   // 4 moves nothing; the computer's 3
    {{0, 54, 57, 57}, {0, 0, 46, 57}},   // the 6 frees piece 0, which waits for its tap
    {{1, 54, 57, 57}, {0, 0, 46, 57}},
    {{7, 54, 57, 57}, {0, 0, 46, 57}},
    {{7, 54, 57, 57}, {0, 0, 46, 57}},
    {{12, 54, 57, 57}, {0, 0, 50, 57}},  // 5, then the computer's 4
    {{12, 54, 57, 57}, {0, 0, 50, 57}},
    {{18, 54, 57, 57}, {0, 0, 50, 57}},
    {{18, 54, 57, 57}, {0, 0, 50, 57}},  // the 6 waits for the tap the finger shows
    {{24, 54, 57, 57}, {0, 0, 0, 57}},   // the capture
    {{29, 54, 57, 57}, {0, 0, 0, 57}},   // the computer's 1 moves nothing
    {{29, 54, 57, 57}, {0, 0, 0, 57}},
    {{35, 54, 57, 57}, {0, 0, 0, 57}},
    {{40, 54, 57, 57}, {0, 0, 0, 57}},
    {{46, 54, 57, 57}, {0, 0, 0, 57}},
    {{46, 54, 57, 57}, {0, 0, 0, 57}},   // 3 offers two pieces
    {{46, 57, 57, 57}, {0, 0, 0, 57}},
    {{52, 57, 57, 57}, {0, 0, 0, 57}},
    {{57, 57, 57, 57}, {0, 0, 0, 57}},   // all home: the last tip
}};

TEST_F(GuideTest, AFirstStartPlaysTheWholeScriptedGameWithTheTapsTheTipsAskFor) {
    Start();
    ASSERT_NE(GameBoard::Ins, nullptr) << "a first start opens the tutorial game";
    ASSERT_TRUE(Guide().IsGuiding);
    ASSERT_TRUE(SkipGuide::Ins()->IsShown());

    for (size_t i = 0; i < GuideScript::Rows.size(); ++i) {
        const GuideRow& row = GuideScript::Rows[i];
        // The label is the step the row starts from: row 0 is traced as step -1, and the guide's
        // step equals the row index once the tip is up.
        SCOPED_TRACE("row of step " + std::to_string(static_cast<int>(i) - 1));
        // Shorter waits are left out because the 0.1 s run below has to end well before the tip is
        // due.
        if (row.wait > 0.2) {
            // While the script waits every tap is ignored, the skip button's too.
            driver.RunFor(0.1);
            EXPECT_FALSE(TipShown());
            EXPECT_FALSE(Guide().eventSystem.Enabled());
            int step = Guide().Step;
            int myRolls = 0;
            // Counts rolls of player 0 only, as the computer may roll during the wait without
            // breaking the rule.
            int listener = Game().EvtDice.Add([&myRolls](int player, int) { myRolls += player == 0; });
            TapNode(Die());
            TapNode(ludo::SkipGuide::Ins()->GetNode());
            // The listener refers to a local of this block, so it has to go before the block ends.
            Game().EvtDice.Remove(listener);
            EXPECT_EQ(myRolls, 0);
            EXPECT_EQ(Guide().Step, step);
            EXPECT_TRUE(Guide().IsGuiding);
        }
        ASSERT_TRUE(WaitForTip(row.wait + 0.5)) << driver.Dump();
        EXPECT_TRUE(Guide().eventSystem.Enabled());
        EXPECT_EQ(Guide().Step, static_cast<int>(i));

        GuideTip& tip = *GuideTip::Ins();
        Node* box = tip.txtContent->GetNode()->Parent();
        EXPECT_EQ(box->ActiveSelf(), !row.key.empty());
        if (!row.key.empty()) {
            EXPECT_EQ(tip.txtContent->GetText(), LocalizedUtil::T(row.key));
            EXPECT_NEAR(box->LocalPosition().y, row.offsetY, 0.01);
        }
        // Stays null for a row without a target, and the tip must then have none either.
        Node* expected = nullptr;
        if (row.target == GuideTarget::Die) expected = Die();
        if (row.target == GuideTarget::Piece0) expected = Game().MyPlayer().MyPieces()[0]->GetNode();
        if (row.target == GuideTarget::Piece1) expected = Game().MyPlayer().MyPieces()[1]->GetNode();
        EXPECT_EQ(tip.target.Get(), expected);
        if (expected) {
            EXPECT_EQ(tip.goFinger->ActiveSelf(), row.finger);
            EXPECT_NEAR(tip.finger->Position().x, expected->Position().x, 0.5);
        }
        // A scripted roll works by shrinking the dice list to one face; the size is asserted first
        // so that reading index 0 is valid.
        if (row.dices.kind == GuideDice::Kind::Single) {
            ASSERT_EQ(Game().Dices.size(), 1u);
            EXPECT_EQ(Game().Dices[0], row.dices.value);
        }
        if (row.aiDices.kind == GuideDice::Kind::Single) {
            EXPECT_EQ(Game().AIDices[0], row.aiDices.value);
        }
        if (row.aiDices.kind == GuideDice::Kind::Normal) {
            EXPECT_EQ(Game().AIDices.size(), 6u);
        }

        if (row.other == GuideRow::Other::Finish) {
            EXPECT_FALSE(SkipGuide::Ins()->IsShown()) << "the last tip comes without the skip button";
            // Stops 0.05 s short of the finish to show that the flag isn't written early. The 2.5
            // s run further down then crosses that moment.
            driver.RunFor(GuideScript::FinishDelay - 0.05);
            EXPECT_FALSE(Stored());
            EXPECT_TRUE(Guide().IsGuiding);
        }
        // The tip waits for its answer; the game's moves settle meanwhile.
        driver.RunFor(2.5);
        const Position& pos = kPositions[i];
        EXPECT_EQ(Steps(0), std::vector<int>(pos.mine.begin(), pos.mine.end()));
        EXPECT_EQ(Steps(1), std::vector<int>(pos.rival.begin(), pos.rival.end()));
        // The last tip gets no answer: the guide ends by time alone.
        if (row.other == GuideRow::Other::Finish) break;
        Answer();
    }

    EXPECT_TRUE(Guide().IsEnd);
    EXPECT_FALSE(Guide().IsGuiding);
    EXPECT_TRUE(Stored());
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(Guide().eventSystem.Enabled());
    // Both lists are back to six faces, so the single scripted values don't leak into later games.
    EXPECT_EQ(Game().Dices.size(), 6u);
    EXPECT_EQ(Game().AIDices.size(), 6u);
    EXPECT_TRUE(log.Contains("Player 0 wins")) << "the game-over follows with the local player as winner";

    Restart();
    EXPECT_EQ(GameBoard::Ins, nullptr) << "a second start goes straight to the menu";
    EXPECT_TRUE(Guide().IsEnd);
}

TEST_F(GuideTest, SkippingReturnsToTheMenuStoresTheFlagAndLeavesNormalGames) {
    Start();
    ASSERT_TRUE(WaitForTip(0.5));
    Answer();  // the 4
    ASSERT_TRUE(WaitForTip(3));
    TapNode(ludo::SkipGuide::Ins()->GetNode());
    // Gives the board change its frames before the screens are looked at.
    driver.Step(2);
    EXPECT_EQ(GameBoard::Ins, nullptr);
    EXPECT_NE(MainBoard::Ins, nullptr);
    EXPECT_TRUE(Guide().IsEnd);
    EXPECT_FALSE(Guide().IsGuiding);
    EXPECT_TRUE(Stored());
    EXPECT_TRUE(Guide().eventSystem.Enabled());
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(SkipGuide::Ins()->IsShown());

    // The next game against the computer has no tips and the normal dice.
    StartScreen::StartComputerGame();
    driver.Step(2);
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(Game().Dices.size(), 6u);
    EXPECT_EQ(Steps(0), (std::vector<int>{0, 0, 0, 0}));
    // Long enough for a tip to turn up if the guide were still running.
    driver.RunFor(3);
    EXPECT_FALSE(TipShown());
}

TEST_F(GuideTest, AStoredFlagStartsOfflineGamesWithoutTheTutorial) {
    // Has to be stored before the start, because it decides whether the tutorial game opens.
    PlayerPrefsAES::SetBool(Defines::GameGuide, true);
    Start();
    EXPECT_EQ(GameBoard::Ins, nullptr);
    StartScreen::StartComputerGame();
    driver.Step(2);
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_FALSE(Guide().IsGuiding);
    EXPECT_EQ(Game().Dices.size(), 6u);
    driver.RunFor(3);
    EXPECT_FALSE(TipShown());
}

TEST_F(GuideTest, LeavingTheTutorialGameByItsExitEndsTheScriptWithoutTheFlag) {
    Start();
    ASSERT_TRUE(WaitForTip(0.5));
    // What the board's exit does once confirmed.
    ModMenu::Ins->BackTo(MainBoard::Group, true);
    driver.Step(3);
    EXPECT_EQ(GameBoard::Ins, nullptr);
    EXPECT_FALSE(Guide().IsGuiding);
    // Unlike skipping, leaving ends the guiding without marking the guide as finished, so neither
    // the end state nor the flag is set.
    EXPECT_FALSE(Guide().IsEnd);
    EXPECT_FALSE(Stored());
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(SkipGuide::Ins()->IsShown());
    EXPECT_TRUE(Guide().eventSystem.Enabled());
}

}  // namespace
}  // namespace ludo::testing
