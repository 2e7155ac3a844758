/*
 * Plays games on a simulated screen and checks how a turn begins, is played and passes on. A test
 * opens a screen from a GameInfo, sets the board or the dice, and lets the driver advance time,
 * because rolls and walks take time to finish. BoardFromSteps takes four steps per player in
 * player order, where 0 is the base and 57 the finish. A player's State goes from Start through
 * MyTurn to End, or back to Start after an extra roll, and CurPlayerIndex names the player in
 * turn; a test that hands over the turn by itself must keep the two in agreement.
 */
#include "GameFixture.h"

namespace ludo::testing {
namespace {

class TurnTest : public GameFixture {};

TEST_F(TurnTest, ThreeSixesInARowPassTheTurnAndTheThirdIsNotPlayed) {
    Open(GameInfo::LoadAI(2, 0));
    ludo->AIDices = kThree;
    // Piece 1 begins at 20, so the two sixes that are played take it to 26 and then 32; a third
    // one played would show as 38.
    ludo->BoardFromSteps({10, 20, 0, 0, 0, 0, 0, 0});
    for (int roll = 0; roll < 2; ++roll) {
        ludo->OnGMClickDice(6);
        driver.RunFor(0.75);
        TapPiece(PieceOf(0, 1));
        // The wait grows with the roll: 0.2 s a step, so 1.2 s for a six, and 0.3 s to spare.
        driver.RunFor(6 * 0.2 + 0.3);
        EXPECT_EQ(Player(0).State, GameState::Start) << "six " << roll + 1 << " gives another roll";
        EXPECT_EQ(Player(0).Dice6Times, roll + 1);
    }
    EXPECT_EQ(PieceOf(0, 1).Step, 32);
    ludo->OnGMClickDice(6);
    driver.RunFor(0.75);
    EXPECT_EQ(PieceOf(0, 1).Step, 32) << "the third six is not played";
    EXPECT_EQ(Player(0).State, GameState::End);
    EXPECT_EQ(Player(0).Dice6Times, 0);
    EXPECT_EQ(ludo->CurPlayerIndex, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(PieceOf(0, k).State, PieceState::Wait) << "nothing stays offered, piece " << k;
        EXPECT_FALSE(PieceOf(0, k).goWait->ActiveSelf());
    }
    // The computer's 3 passes the turn back; a 3 must not free a piece from the base.
    driver.RunFor(0.75);
    // Stops the test on failure, since the roll below means nothing unless player 0 is in turn
    // again.
    ASSERT_EQ(ludo->CurPlayerIndex, 0);
    ludo->OnGMClickDice(3);
    driver.RunFor(0.75);
    EXPECT_EQ(PieceOf(0, 2).State, PieceState::Home);
    EXPECT_EQ(PieceOf(0, 3).State, PieceState::Home);
}

// The players belong to the game record, which outlives its screen: once the screen has gone they
// must not act on the next game's screen.
TEST_F(TurnTest, PlayersOfAClosedScreenLeaveTheNextGameAlone) {
    GameInfoPtr first = GameInfo::LoadAI(2, 0);
    Open(first);
    // The reference stays valid after the screen is gone because first still holds the record.
    LudoPlayer& old = *first->Players[0];
    ASSERT_EQ(old.Controller(), ludo);
    ludo->GetNode()->Destroy();
    driver.Step();
    ludo = nullptr;
    EXPECT_EQ(old.Controller(), nullptr);

    Open(GameInfo::LoadAI(2, 0));
    int rolls = 0;
    ludo->EvtDice.Add([&rolls](int, int) { ++rolls; });
    // With no controller, neither call may touch the counter, the current player or the state of
    // the new screen.
    old.Dice(6);
    old.OnPlayDone(-1);
    driver.RunFor(1);
    EXPECT_EQ(rolls, 0);
    EXPECT_EQ(ludo->CurPlayerIndex, 0);
    EXPECT_EQ(Player(0).State, GameState::Start);
    // The new game's own players play it.
    ludo->OnGMClickDice(3);
    driver.RunFor(0.75);
    EXPECT_GE(rolls, 1);
}

TEST_F(TurnTest, RollsThatEndTheTurn) {
    // A tap of -1 means that the roll offers no move and the turn is checked straight after it;
    // extra tells whether the roller keeps the turn.
    struct Case {
        const char* what;
        std::vector<int> steps;
        int dice;
        int tap;
        bool extra;
    };
    // 53 + 6 = 59 overshoots 57, so that six has no use, while 53 + 4 lands on 57 exactly. In the
    // capture, 9 + 4 = 13 is the same square as the opponent's step 39, as each player counts from
    // their own start; without that opponent the same move is the plain 4.
    const Case cases[] = {
        {"a 3 with every piece in the base", {0, 0, 0, 0, 0, 0, 0, 0}, 3, -1, false},
        {"a 6 no piece can use", {57, 57, 57, 53, 0, 0, 0, 0}, 6, -1, false},
        {"a 4 onto the finish", {53, 20, 0, 0, 0, 0, 0, 0}, 4, 0, true},
        {"a 4 that captures", {9, 20, 0, 0, 39, 0, 0, 0}, 4, 0, true},
        {"a plain 4", {9, 20, 0, 0, 0, 0, 0, 0}, 4, 0, false},
    };
    Open(GameInfo::LoadAI(2, 0));
    ludo->AIDices = kThree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One screen serves all the cases, so the restart takes the turn back from the computer,
        // and clearing the sounds keeps an earlier roll from satisfying the check below.
        ludo->RestartGame();
        services.sounds.clear();
        ludo->BoardFromSteps(c.steps);
        ludo->OnGMClickDice(c.dice);
        driver.RunFor(0.75);
        EXPECT_GE(services.Count("Audio/sfx_dice_roll"), 1) << "the die always rolls";
        // Checked before the computer's own die (0.7 s) could have ended its turn.
        if (c.tap >= 0) {
            TapPiece(PieceOf(0, c.tap));
            driver.RunFor(c.dice * 0.2 + 0.1);
        }
        if (c.extra) {
            EXPECT_EQ(ludo->CurPlayerIndex, 0);
            EXPECT_EQ(Player(0).State, GameState::Start);
        } else {
            EXPECT_EQ(ludo->CurPlayerIndex, 1);
            EXPECT_EQ(Player(0).State, GameState::End);
        }
    }
}

TEST_F(TurnTest, OutOfTurnRollsAreRefused) {
    Open(GameInfo::LoadAI(2, 0));
    ludo->OnClickDice(1);
    EXPECT_EQ(Player(0).State, GameState::Start) << "the opponent's panel does not roll for the local player";
    ludo->OnClickDice(0);
    EXPECT_EQ(Player(0).State, GameState::MyTurn);
    // The second tap is refused because the state is already MyTurn and no longer Start.
    ludo->OnClickDice(0);
    EXPECT_TRUE(log.Contains("Player 0不能投掷子"));
}

TEST_F(TurnTest, TappingTheDieRollsAndTappingAPieceMovesIt) {
    Open(GameInfo::LoadLocal(2));
    EXPECT_EQ(Player(1).MyPosIndex, 2);
    ASSERT_TRUE(driver.Tap("GameBoard/PlayerUI0/Content/Dice"));
    EXPECT_EQ(Player(0).State, GameState::MyTurn);
    driver.RunFor(0.8);
    // Pass-and-play: the next player taps the die of their own panel; panel 2 also means player 1.
    ludo->BoardFromSteps({0, 0, 0, 0, 0, 0, 0, 0});
    // The turn is handed over by hand, so three values have to agree: the old player at End, the
    // index on the new one, and the new one at Start, without which the tap would be refused.
    Player(0).State = GameState::End;
    ludo->CurPlayerIndex = 1;
    Player(1).State = GameState::Start;
    ludo->OnClickDice(2);
    EXPECT_EQ(Player(1).State, GameState::MyTurn);
}

TEST_F(TurnTest, HandOfGodRollsTheChosenValueOnce) {
    Open(GameInfo::LoadAI(2, 0));
    ASSERT_TRUE(ludo->CanUseHandOfGod());
    // The roll takes effect at once, with no time run. It uses up one of the three uses a game
    // starts with, puts UseHandsOfGodDice back to -1 so that the value serves one roll, and moves
    // the state past Start, which is why the second call is refused.
    EXPECT_TRUE(ludo->UseHandOfGod(6));
    EXPECT_EQ(Player(0).CurDice(), 6);
    EXPECT_EQ(ludo->UseHandsOfGodDice, -1);
    EXPECT_EQ(ludo->HandOfGodTimes, 2);
    EXPECT_FALSE(ludo->UseHandOfGod(6)) << "only at the start of the local player's turn";
}

TEST_F(TurnTest, AComputerWithOneMovablePieceSkipsItsBrain) {
    Open(GameInfo::LoadAI(2, 0));
    // Piece 0 of player 1 is the computer's one piece outside the base, and a 3 frees none of the
    // others, so it goes 10 + 3 = 13 with nothing to choose between.
    ludo->BoardFromSteps({0, 0, 0, 0, 10, 0, 0, 0});
    ludo->AIDices = kThree;
    ludo->OnGMClickDice(3);  // all in the base: the turn passes
    driver.RunFor(0.75);
    ASSERT_EQ(ludo->CurPlayerIndex, 1);
    driver.RunFor(0.75);
    EXPECT_EQ(PieceOf(1, 0).Step, 13);
    EXPECT_FALSE(log.Contains("AI-------->"));
}

TEST_F(TurnTest, NextTurnSkipsRemovedPlayers) {
    Open(GameInfo::LoadLocal(4));
    ludo->RemoveLocalPlayer(2);
    EXPECT_TRUE(Player(2).IsRemoved);
    EXPECT_FALSE(Panel(2).GetNode()->ActiveSelf());
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(PieceOf(2, k).GetNode()->ActiveSelf());
    Player(0).State = GameState::End;
    // Player 1 is made the current one so that the next seat in line is the removed player 2.
    ludo->CurPlayerIndex = 1;
    ludo->NextTurn();
    EXPECT_EQ(ludo->CurPlayerIndex, 3);
    EXPECT_EQ(Player(3).State, GameState::Start);
    EXPECT_FALSE(ludo->Res->homeAreas[1]->ActiveSelf());
    EXPECT_TRUE(ludo->Res->homeAreas[static_cast<size_t>(Player(3).ColorIndex)]->ActiveSelf());
}

TEST_F(TurnTest, AGameBetweenComputersEndsWithAWinnerWhoseFourPiecesAreHome) {
    auto info = GameInfo::LoadAI(4, 1);
    // With a robot on every seat the game needs no taps, so advancing time is enough to finish it.
    for (auto& p : info->Players) p->IsRobot = true;
    int winner = -1, moves = 0;
    Open(info);
    ludo->EvtGameOver.Add([&](int w) { winner = w; });
    ludo->EvtPieceMoved.Add([&](const Piece&) { ++moves; });
    ASSERT_TRUE(driver.RunUntil([&] { return winner >= 0; }, 5000));
    EXPECT_GT(moves, 100);
    ASSERT_TRUE(ludo->IsValidPlayer(winner));
    EXPECT_EQ(Player(winner).State, GameState::Win);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(PieceOf(winner, k).Step, 57);
    ASSERT_EQ(services.gameOvers.size(), 1u);
    EXPECT_EQ(services.gameOvers[0], winner);
    // Nothing moves after the win.
    int after = moves;
    driver.RunFor(10);
    EXPECT_EQ(moves, after);
    // A restart puts every piece back and the local seat begins.
    ludo->RestartGame();
    for (int pl = 0; pl < 4; ++pl)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(PieceOf(pl, k).Step, 0);
    EXPECT_EQ(ludo->CurPlayerIndex, 0);
    EXPECT_EQ(ludo->HandOfGodTimes, 3);
}

TEST_F(TurnTest, TheGameDoesNotDependOnTheFrameLength) {
    // The same seed gives the same game whether frames are a 60th of a second or half a minute.
    auto play = [](double frame) {
        RobotGame game;
        std::vector<int> trace;
        // BoardIndex and Step are packed into one number; a step is at most 57, so it fits in the
        // last two digits and cannot run into the rest.
        game.ludo->EvtPieceMoved.Add([&](const Piece& p) { trace.push_back(p.BoardIndex() * 100 + p.Step); });
        game.Play(frame);
        trace.push_back(game.winner);
        return trace;
    };
    auto fine = play(1.0 / 60);
    // A frame of 30 s spans many rolls and walks, so the traces match only if what falls inside
    // one frame still happens in the same order and with the same dice.
    auto coarse = play(30);
    EXPECT_GT(fine.size(), 100u);
    EXPECT_EQ(fine, coarse);
    // Both RobotGame objects are gone by now, so the global services are pointed at the fixture's
    // own again.
    GameServices::Set(&services);
}

}  // namespace
}  // namespace ludo::testing
