// The board's own buttons on the shell: the menu drop, the hand of god against the computer, and
// the controls each mode shows.
#include <gtest/gtest.h>

#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "ui/menu/MenuReturn.h"
#include "ui/support/ShellFixture.h"

namespace ludo::testing {
namespace {

using BoardButtons = ShellFixture;

TEST_F(BoardButtons, OnlyTheComputerGameHasTheHandOfGodAndItOpensTheChoiceOnTheOwnTurn) {
    Start();
    ASSERT_TRUE(PlayComputer());
    ASSERT_NE(Ludo::Ins(), nullptr);
    EXPECT_TRUE(Shown("GameBoard/HandsOfGod"));
    EXPECT_FALSE(Shown("GameBoard/CheatBtn")) << "cheat dice are for online tables";
    EXPECT_FALSE(Shown("GameBoard/Chat"));
    EXPECT_EQ(TextAt("GameBoard/HandsOfGod/Times"), "3");
    Ludo* l = Ludo::Ins();
    ASSERT_EQ(l->CurPlayerIndex, l->MyIndex());
    ASSERT_TRUE(Tap("GameBoard/HandsOfGod"));
    EXPECT_TRUE(Shown("ChooseRollDialog"));
}

TEST_F(BoardButtons, OutOfTurnTheHandOfGodShowsItsHint) {
    Start();
    ASSERT_TRUE(PlayComputer());
    Ludo* l = Ludo::Ins();
    ASSERT_NE(l, nullptr);
    l->MyPlayer().State = GameState::End;
    EXPECT_FALSE(Shown("GameBoard/HandsOfGod/Tip"));
    ASSERT_TRUE(Tap("GameBoard/HandsOfGod"));
    EXPECT_TRUE(Shown("GameBoard/HandsOfGod/Tip"));
    EXPECT_FALSE(Shown("ChooseRollDialog"));
}

TEST_F(BoardButtons, ABoardBuiltAheadByTheIdleMenuShowsTheControlsOfTheModeItOpensWith) {
    Start();
    d.Step(20);  // the idle menu builds the board before any game is chosen
    GameBoard::Show(GameInfo::LoadOnline(0, 0, 50), nullptr);
    d.Step(2);
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_FALSE(Shown("GameBoard/HandsOfGod"));
    for (const char* control : {"GameBoard/Emoji", "GameBoard/Chat", "GameBoard/CheatBtn", "GameBoard/Pot"})
        EXPECT_TRUE(Shown(control)) << control;
}

TEST_F(BoardButtons, TheDiamondCounterShowsThePlayersBalanceInTheOfflineModes) {
    struct Case {
        const char* mode;
        bool (ShellFixture::*play)();
    };
    for (const Case& c : {Case{"computer", &ShellFixture::PlayComputer}, Case{"pass and play", &ShellFixture::PlayLocal}}) {
        SCOPED_TRACE(c.mode);
        if (!ModMenu::Ins) Start();
        // The player module keeps the balance in the encrypted store.
        PlayerPrefsAES::SetInt(Defines::PlayerDiamonds, 10);
        ASSERT_TRUE((this->*c.play)());
        EXPECT_EQ(TextAt("GameBoard/Diamond/Text"), "10");
        // Back from a screen above it (the diamond store), the board shows the balance as it is then.
        PlayerPrefsAES::SetInt(Defines::PlayerDiamonds, 7);
        GameBoard::Ins->OnUIResume(false);
        EXPECT_EQ(TextAt("GameBoard/Diamond/Text"), "7");
        ReturnToMenu();
        d.Step(2);
    }
}

}  // namespace
}  // namespace ludo::testing
