#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <map>
#include <vector>

#include "foundation/time/TimeSource.h"
#include "game/rules/AutoPlay.h"
#include "game/rules/Rules.h"

namespace ludo::Rules {
namespace {

struct Placed {
    int player, piece, step;
};

RulesState Table(int players, std::initializer_list<Placed> placed = {}) {
    RulesState s = *NewGame(players);
    // A failed placement is reported here, so that a wrong set-up is not mistaken for a broken
    // rule.
    for (const Placed& p : placed) EXPECT_TRUE(PlacePiece(s, {p.player, p.piece}, p.step));
    return s;
}

TEST(PieceRules, EvaluationAndTarget) {
    struct Case { int step, dice; bool canMove; int target; };
    const Case cases[] = {
        {0, 5, false, 1},  // the base opens only on a 6 (MoveTarget itself does not check it)
        {0, 6, true, 1},   // and a freed piece lands on the start square, not on step 6
        {1, 6, true, 7},   {50, 6, true, 56}, {51, 6, true, 57},
        {52, 5, true, 57}, {52, 6, false, -1},  // never past the finish
        {56, 1, true, 57}, {56, 2, false, -1},
        {57, 1, false, -1}, {57, 6, false, -1},  // a finished piece is never offered
        {10, 0, false, -1}, {10, 7, false, -1}, {10, -3, false, -1},  // not a die face
        {-1, 6, false, -1}, {58, 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " dice " << c.dice);
        EXPECT_EQ(CanMove(c.step, c.dice), c.canMove);
        EXPECT_EQ(MoveTarget(c.step, c.dice), c.target);
    }
    // The evaluation as the rule reads, over every step and roll around the valid ranges.
    for (int step : {INT_MIN, -1000, -3, -1, 0, 1, 2, 50, 51, 52, 55, 56, 57, 58, 63, 64, 1000, INT_MAX})
        for (int dice : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, INT_MAX}) {
            // step < 57 is tested before the sum, so step + dice is not worked out for INT_MAX,
            // where it would overflow. A base piece needs the 6 itself: 0 + 3 would fit under 57,
            // yet it may not move.
            bool literal = dice >= 1 && dice <= 6 && step >= 0 && step < 57 && (step == 0 ? dice == 6 : step + dice <= 57);
            EXPECT_EQ(CanMove(step, dice), literal) << "step " << step << " dice " << dice;
        }
}

TEST(PieceRules, MovableMaskOffersOnlyUsablePieces) {
    RulesState s = Table(4, {{0, 1, 10}, {0, 2, 53}, {0, 3, 57}});
    EXPECT_EQ(MovableMask(s, 0, 6), 0b0011);  // base piece and the one on 10; 53 + 6 overshoots
    // With a 4 the base piece on bit 0 drops out, while 53 + 4 = 57 lands exactly on the finish,
    // which leaves bits 1 and 2.
    EXPECT_EQ(MovableMask(s, 0, 4), 0b0110);
    EXPECT_EQ(MovableCount(s, 0, 4), 2);
    EXPECT_EQ(MovableMask(s, 1, 5), 0);
    // A player index outside the table gives an empty mask, not a read past the players.
    EXPECT_EQ(MovableMask(s, 7, 6), 0);
}

// Cells are shared on the ring: step t of seat k is step t + 13k of seat 0 (mod 52).
TEST(PieceRules, CaptureNeedsExactlyTwoPiecesOffASafeSquare) {
    struct Case {
        const char* name;
        int mover, from, dice;
        std::vector<Placed> others;
        std::vector<PieceRef> captured;
    };
    // Rows that move player 0 from 17 by 3 aim at step 20. Player 1 shares that cell on step 7 (7
    // + 13 = 20) and player 2 on step 46 (46 + 26 = 72, less 52). Only a lone opponent is sent
    // home: a second piece on the cell protects it, whether the mover's own or another opponent's.
    // Step 22 is safe, so player 1 on 9 stays there.
    const Case cases[] = {
        {"one opponent", 0, 17, 3, {{1, 0, 7}}, {{1, 0}}},
        {"opponent on a safe square", 0, 19, 3, {{1, 0, 9}}, {}},
        {"opponent block of two", 0, 17, 3, {{1, 0, 7}, {1, 1, 7}}, {}},
        {"own piece", 0, 17, 3, {{0, 1, 20}}, {}},
        {"own piece and an opponent", 0, 17, 3, {{0, 1, 20}, {1, 0, 7}}, {}},
        {"two opponents of different players", 0, 17, 3, {{1, 0, 7}, {2, 0, 46}}, {}},
        {"player across the board", 0, 17, 3, {{2, 3, 46}}, {{2, 3}}},
        {"victim in a lower slot than the mover", 3, 30, 3, {{0, 2, 20}}, {{0, 2}}},
        {"leaving the base onto an opponent at the start square", 1, 0, 6, {{0, 0, 14}}, {}},
        // Pieces in a base hold a cell but are not on it: player 0's base pieces hold code 6,
        // the cell of player 1's step 39.
        {"base pieces are not on the board", 1, 36, 3, {}, {}},
        {"base pieces do not make a block", 1, 36, 3, {{2, 1, 26}}, {{2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesState s = Table(4);
        EXPECT_TRUE(PlacePiece(s, {c.mover, 0}, c.from));
        for (const Placed& p : c.others) EXPECT_TRUE(PlacePiece(s, {p.player, p.piece}, p.step));
        MoveResult r = ApplyMove(s, {c.mover, 0}, c.dice);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.to, MoveTarget(c.from, c.dice));
        EXPECT_EQ(std::vector<PieceRef>(r.captured.begin(), r.captured.end()), c.captured);
        for (const PieceRef& v : r.captured) {
            const RulesPlayer& owner = s.Players[static_cast<size_t>(v.player)];
            EXPECT_EQ(owner.Pieces[static_cast<size_t>(v.piece)].Step, 0);
            EXPECT_EQ(owner.Pieces[static_cast<size_t>(v.piece)].Pos, PieceSquare(0, owner.MyPosIndex, 4));
        }
        EXPECT_EQ(r.extraTurn, c.dice == 6 || !c.captured.empty());
        // Counts the mover, plus the pieces placed on its cell, less those sent home. Player 1
        // moving from 36 to 39 lands on the cell code that player 0's base pieces also hold, and
        // they must not be counted: the result is 1.
        EXPECT_EQ(CountOnSquare(s, r.pos),
                  1 + static_cast<int>(c.others.size()) - static_cast<int>(c.captured.size()));
    }
}

TEST(PieceRules, MovesAheadOnlyAlongTheTrack) {
    RulesState s = Table(2, {{0, 1, 10}});
    struct Case { int piece, step; bool ok; };
    const Case cases[] = {
        {1, 10, false}, {1, 9, false}, {1, 58, false}, {1, -1, false},
        {0, 2, false},  // out of the base only onto the start square
        {0, 1, true},   {1, 57, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "piece " << c.piece << " to " << c.step);
        RulesState t = s;
        // The step decides here, not the roll passed along: going from 10 to 57 is accepted with a
        // 1. A copy is moved, so each case starts from the same table.
        MoveResult r = ApplyMoveToStep(t, {0, c.piece}, c.step, 1);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.sq, Defines::RoadsSq[static_cast<size_t>(c.step)]);
        } else {
            EXPECT_EQ(t.Players[0].Pieces[static_cast<size_t>(c.piece)].Step, s.Players[0].Pieces[static_cast<size_t>(c.piece)].Step);
        }
    }
    // Three different refusals: a 5 does not open the base, piece indices end at 3, and a
    // two-player table has no player 2.
    EXPECT_FALSE(ApplyMove(s, {0, 0}, 5).ok);
    EXPECT_FALSE(ApplyMove(s, {0, 4}, 6).ok);
    EXPECT_FALSE(ApplyMove(s, {2, 0}, 6).ok);
}

TEST(PieceRules, PlacingRebuildsWithoutCaptures) {
    RulesState s = Table(2);
    ASSERT_TRUE(BoardFromSteps(s, Defines::GuidePieceSteps));
    EXPECT_EQ(s.Players[0].Pieces[1].Step, 54);
    EXPECT_EQ(s.Players[1].Pieces[2].Pos, PieceSquare(43, 2, 2));
    EXPECT_EQ(s.Players[1].Pieces[0].Pos, PieceSquare(0, 2, 2));  // rebuilt into the base
    // Two pieces of different players on one ring cell stay there: only a move captures.
    const int steps[] = {20, 0, 0, 0, 46, 0, 0, 0};
    // The list gives four steps per player. With two players the second one sits on seat 2, half
    // the ring away, so its step 46 is 46 + 26 = 72, less 52 = 20, the cell of player 0's piece.
    ASSERT_TRUE(BoardFromSteps(s, steps));
    EXPECT_EQ(CountOnSquare(s, s.Players[0].Pieces[0].Pos), 2);
    const int bad[] = {3, 99, 5};
    // A bad entry does not stop or undo the rest: 99 makes the result false and leaves piece 1 in
    // the base, while the 3 and the 5 around it are applied. A caller that gets false therefore
    // has a changed table.
    EXPECT_FALSE(BoardFromSteps(s, bad));
    EXPECT_EQ(s.Players[0].Pieces[0].Step, 3);
    EXPECT_EQ(s.Players[0].Pieces[1].Step, 0);
    EXPECT_EQ(s.Players[0].Pieces[2].Step, 5);
}

TEST(PieceRules, BoardPosHoldsCellsOfPiecesOnTheTrack) {
    RulesState s = Table(2, {{0, 2, 20}, {1, 0, 1}});
    std::vector<int> slots = BoardPos(s);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots[2], PieceSquare(20, 0, 2));
    EXPECT_EQ(slots[4], PieceSquare(1, 2, 2));
    // A base piece has a 0 in its slot although it holds a cell code. The six zeros here stand for
    // no cell, so asking for square 0 must count none of them.
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(CountOnSquare(s, 0), 0);
}

// ---- Turn flow --------------------------------------------------------------------------

RulesState Started(int players, std::initializer_list<Placed> placed = {}) {
    RulesState s = Table(players, placed);
    StartGame(s, 0);
    return s;
}

TEST(TurnFlow, ExtraTurnForASixAFinishOrACapture) {
    struct Case { const char* name; int from, dice; std::vector<Placed> others; bool extra; };
    const Case cases[] = {
        {"six", 10, 6, {}, true},
        {"four onto the finish", 53, 4, {}, true},
        {"four that captures", 16, 4, {{1, 0, 7}}, true},
        {"four onto a safe square with an opponent", 18, 4, {{1, 0, 9}}, false},
        {"plain four", 10, 4, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesState s = Started(4, {{0, 0, c.from}});
        for (const Placed& p : c.others) PlacePiece(s, {p.player, p.piece}, p.step);
        RollOutcome roll = Roll(s, c.dice);
        // One movable piece is enough for Choose: Roll leaves it where it is and waits for Move,
        // even when there is nothing to choose between.
        ASSERT_EQ(roll.kind, RollKind::Choose);
        MoveResult m = Move(s, 0);
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.extraTurn, c.extra);
        // Move settles the turn itself. A player who goes again is back in Start and can roll at
        // once; otherwise the next player is put in Start without a call to NextTurn.
        EXPECT_EQ(s.CurPlayerIndex, c.extra ? 0 : 1);
        EXPECT_EQ(m.nextPlayer, s.CurPlayerIndex);
        EXPECT_EQ(s.Players[0].State, c.extra ? GameState::Start : GameState::End);
        EXPECT_EQ(s.Players[1].State, c.extra ? GameState::NotStart : GameState::Start);
    }
}

TEST(TurnFlow, RollsThatCannotBePlayedPassTheTurn) {
    struct Case { const char* name; std::vector<Placed> placed; int dice; };
    const Case cases[] = {
        {"all pieces in the base", {}, 3},
        {"a six nobody can use", {{0, 0, 57}, {0, 1, 57}, {0, 2, 53}, {0, 3, 55}}, 6},
        {"a roll too long for the home column", {{0, 0, 57}, {0, 1, 57}, {0, 2, 57}, {0, 3, 54}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesState s = Table(3);
        for (const Placed& p : c.placed) PlacePiece(s, {p.player, p.piece}, p.step);
        StartGame(s, 0);
        RollOutcome r = Roll(s, c.dice);
        EXPECT_EQ(r.kind, RollKind::NoMove);
        EXPECT_TRUE(r.TurnPassed());
        EXPECT_EQ(r.nextPlayer, 1);
        EXPECT_EQ(s.Players[0].State, GameState::End);
        EXPECT_EQ(s.Players[1].State, GameState::Start);
    }
}

TEST(TurnFlow, TheThirdSixInARowIsNotPlayed) {
    RulesState s = Started(2, {{0, 0, 10}});
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Roll(s, 6).kind, RollKind::Choose);
        ASSERT_TRUE(Move(s, 0).extraTurn);
    }
    RollOutcome third = Roll(s, 6);
    // The two earlier sixes took the piece from 10 to 16 and then 22. A move to 28 would be
    // possible, but the third six is thrown away: the piece stays on 22, the count goes back to 0
    // and the turn passes.
    EXPECT_EQ(third.kind, RollKind::ThirdSix);
    EXPECT_EQ(third.nextPlayer, 1);
    EXPECT_EQ(s.Players[0].Pieces[0].Step, 22);
    EXPECT_EQ(s.Players[0].Dice6Times, 0);
    EXPECT_EQ(s.Players[0].State, GameState::End);

    // Any other roll in between starts the count again.
    RulesState t = Started(2, {{0, 0, 10}});
    const int rolls[] = {6, 6, 2};
    for (int d : rolls) {
        ASSERT_EQ(Roll(t, d).kind, RollKind::Choose);
        Move(t, 0);
    }
    EXPECT_EQ(t.Players[0].Dice6Times, 0);
    ASSERT_EQ(Roll(t, 1).kind, RollKind::NoMove);  // player 1 has everything in the base
    // Player 0 has now rolled 6, 6, 2 and 6. Had the 2 not cleared the count, this would be a
    // third six and the kind would be ThirdSix.
    ASSERT_EQ(Roll(t, 6).kind, RollKind::Choose);
    EXPECT_EQ(t.Players[0].Dice6Times, 1);
}

TEST(TurnFlow, RefusesRollsAndMovesOutOfState) {
    RulesState s = Started(2, {{0, 0, 10}});
    EXPECT_FALSE(Move(s, 0).ok);  // not rolled yet
    // A refused roll must leave the turn open, or the valid 4 that follows would not be accepted.
    for (int bad : {0, 7, -1}) EXPECT_EQ(Roll(s, bad).kind, RollKind::Refused) << bad;
    ASSERT_EQ(Roll(s, 4).kind, RollKind::Choose);
    EXPECT_EQ(Roll(s, 4).kind, RollKind::Refused);  // already rolled
    RulesState before = s;
    EXPECT_FALSE(Move(s, 1).ok);  // a piece in the base with a 4
    EXPECT_FALSE(Move(s, 9).ok);
    // The two refused moves do not use up the roll: the turn still waits in MyTurn, and piece 0
    // can be played next.
    EXPECT_EQ(s.Players[0].State, GameState::MyTurn);
    EXPECT_EQ(s.Players[0].Pieces[1].Step, before.Players[0].Pieces[1].Step);
    EXPECT_TRUE(Move(s, 0).ok);
    EXPECT_FALSE(Move(s, 0).ok);  // the turn is over
}

TEST(TurnFlow, NextTurnSkipsRemovedPlayers) {
    struct Case { int players; std::vector<int> removed; int from, next; };
    // From player 3 with 0 and 1 removed, the search wraps past both and ends on 2. The last
    // player left follows themselves, and -1 means that nobody is left.
    const Case cases[] = {
        {4, {2}, 1, 3},    {4, {}, 3, 0},        {4, {0, 1}, 3, 2},   {3, {1, 2}, 0, 0},
        {2, {1}, 0, 0},    {4, {0, 1, 2, 3}, 1, -1}, {4, {1}, 1, 2},  // from a removed player
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players from " << c.from);
        RulesState s = Table(c.players);
        for (int r : c.removed) RemovePlayer(s, r);
        EXPECT_EQ(NextPlayerIndex(s, c.from), c.next);
        // The overload that takes plain flags must give the same answer as the one that reads the
        // table.
        bool removed[MaxPlayers] = {};
        for (int r : c.removed) removed[r] = true;
        EXPECT_EQ(NextPlayerIndex(std::span<const bool>(removed, static_cast<size_t>(c.players)), c.from), c.next);
        s.CurPlayerIndex = c.from;
        EXPECT_EQ(NextTurn(s), c.next);
        if (c.next >= 0) {
            EXPECT_EQ(s.CurPlayerIndex, c.next);
            EXPECT_EQ(s.Players[static_cast<size_t>(c.next)].State, GameState::Start);
        }
    }
}

TEST(TurnFlow, RemovedPlayerGoesHomeAndLosesTheTurn) {
    RulesState s = Started(4, {{1, 0, 20}, {1, 3, 57}});
    Roll(s, 2);  // player 0 has nothing to move: player 1 has the turn
    ASSERT_EQ(s.CurPlayerIndex, 1);
    RemovePlayer(s, 1);
    EXPECT_TRUE(s.Players[1].IsRemoved);
    EXPECT_EQ(s.Players[1].State, GameState::End);
    // The piece on 57 is sent home as well, so a removed player keeps no finished pieces.
    EXPECT_TRUE(IsAllPieceInHome(s, 1));
    EXPECT_EQ(s.Players[1].Pieces[0].Pos, PieceSquare(0, 1, 4));
    EXPECT_EQ(Roll(s, 3).kind, RollKind::Refused);  // the caller passes the turn
    EXPECT_EQ(NextTurn(s), 2);
    // Even a 6, which opens the base for other players, does not move a removed player's piece.
    EXPECT_FALSE(ApplyMove(s, {1, 0}, 6).ok);
}

TEST(TurnFlow, FourPiecesOnTheFinishWin) {
    RulesState s = Started(4, {{0, 0, 57}, {0, 1, 57}, {0, 2, 57}, {0, 3, 55}});
    ASSERT_EQ(Roll(s, 2).kind, RollKind::Choose);
    MoveResult m = Move(s, 3);
    EXPECT_TRUE(m.won);
    EXPECT_TRUE(m.finished);
    // Reaching the finish otherwise earns another turn, but the winning move ends the game: nobody
    // is next, a further roll is refused and NextTurn gives -1.
    EXPECT_FALSE(m.extraTurn);
    EXPECT_EQ(m.nextPlayer, -1);
    EXPECT_EQ(s.Winner, 0);
    EXPECT_EQ(s.Players[0].State, GameState::Win);
    EXPECT_EQ(Roll(s, 6).kind, RollKind::Refused);
    EXPECT_EQ(NextTurn(s), -1);
}

// A table rebuilt from steps (a resume) can hold a player with every piece on the finish but no
// winner yet: no move will ever set one, so that player's roll ends the game as its win.
TEST(TurnFlow, ARebuiltTableWithFourPiecesOnTheFinishWinsAtTheRoll) {
    struct Case { const char* name; int players, current; std::vector<int> steps; int dice; };
    const Case cases[] = {
        {"first player, a six", 4, 0, {57, 57, 57, 57, 10, 0, 0, 0}, 6},
        {"later player, other pieces on the board", 3, 2, {12, 0, 0, 0, 30, 31, 0, 0, 57, 57, 57, 57}, 3},
        {"two players, a roll nobody could play", 2, 1, {0, 0, 0, 0, 57, 57, 57, 57}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesState s = *NewGame(c.players);
        ASSERT_TRUE(BoardFromSteps(s, c.steps));
        StartGame(s, c.current);
        ASSERT_EQ(s.Winner, -1);
        RollOutcome r = Roll(s, c.dice);
        EXPECT_EQ(r.kind, RollKind::Won);
        EXPECT_TRUE(r.Accepted());
        EXPECT_FALSE(r.TurnPassed());
        EXPECT_EQ(r.player, c.current);
        EXPECT_EQ(r.nextPlayer, -1);
        EXPECT_EQ(s.Winner, c.current);
        EXPECT_EQ(s.CurPlayerIndex, c.current);
        EXPECT_EQ(s.Players[static_cast<size_t>(c.current)].State, GameState::Win);
        EXPECT_EQ(CheckInvariants(s), "");
        // The game is over: nothing more is played.
        EXPECT_EQ(Roll(s, 6).kind, RollKind::Refused);
        EXPECT_FALSE(Move(s, 0).ok);
        EXPECT_EQ(NextTurn(s), -1);

        // The robots' loop ends the same way, at its first roll.
        RulesState t = *NewGame(c.players);
        ASSERT_TRUE(BoardFromSteps(t, c.steps));
        StartGame(t, c.current);
        SeededRandom random(3);
        GameSummary g = PlayGame(t, random);
        EXPECT_TRUE(g.finished);
        EXPECT_EQ(g.winner, c.current);
        EXPECT_EQ(g.rolls, 1);
    }
}

// The tutorial's scripted game runs through these rules to the local player's win.
TEST(TurnFlow, TutorialScriptEndsWithTheLocalPlayersWin) {
    RulesState s = *NewGame(2);
    ASSERT_TRUE(BoardFromSteps(s, Defines::GuidePieceSteps));
    StartGame(s, 0);
    struct Turn { int player, dice, piece; };  // piece -1: nothing to move
    const Turn script[] = {
        {0, 4, -1}, {1, 3, 2}, {0, 6, 0}, {0, 6, 0}, {0, 5, 0}, {1, 4, 2}, {0, 6, 0}, {0, 6, 0},
        {0, 5, 0},  {1, 1, -1}, {0, 6, 0}, {0, 5, 0}, {1, 1, -1}, {0, 6, 0}, {0, 3, 1}, {0, 6, 0},
        {0, 5, 0},
    };
    int captures = 0;
    for (const Turn& t : script) {
        SCOPED_TRACE(testing::Message() << "player " << t.player << " rolls " << t.dice);
        ASSERT_EQ(s.CurPlayerIndex, t.player);
        RollOutcome r = Roll(s, t.dice);
        if (t.piece < 0) {
            ASSERT_EQ(r.kind, RollKind::NoMove);
            continue;
        }
        ASSERT_EQ(r.kind, RollKind::Choose);
        MoveResult m = Move(s, t.piece);
        ASSERT_TRUE(m.ok);
        captures += m.captured.size();
        // Player 1's piece starts on 43 and goes 3 and then 4 steps to 50, which is 50 + 26 = 76,
        // less 52 = 24 on player 0's track. Player 0's piece comes out of the base and reaches
        // that cell by 1, 7, 12, 18 and 24.
        if (m.to == 24) {
            ASSERT_EQ(m.captured.size(), 1);
            EXPECT_EQ(m.captured.begin()->player, 1);  // the computer's piece on its step 50
        }
    }
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(s.Winner, 0);
}

// ---- Dice ---------------------------------------------------------------------------------

TEST(DiceTest, TablesAreDrawnUniformly) {
    SeededRandom random(7);
    const int one[] = {4};
    for (int i = 0; i < 100; ++i) ASSERT_EQ(RollDice(one, random), 4);
    EXPECT_EQ(RollDice({}, random), 0);

    for (int choice = 0; choice < 4; ++choice) {
        std::map<int, int> counts;
        for (int i = 0; i < 3000; ++i) ++counts[RollDice(CheatDices(choice), random)];
        ASSERT_EQ(counts.size(), 3u) << "choice " << choice;
        for (auto [face, n] : counts) {
            EXPECT_NE(std::find(CheatDices(choice).begin(), CheatDices(choice).end(), face), CheatDices(choice).end());
            // 3000 draws over three faces give 1000 each on average with a standard deviation of
            // about 26, so a margin of 150 leaves room for chance but not for a lopsided draw.
            EXPECT_NEAR(n, 1000, 150) << "choice " << choice << " face " << face;
        }
    }
    EXPECT_EQ(CheatDices(4).size(), 6u);
}

TEST(DiceTest, ControllerDrawsOverTheHumanTableLength) {
    SeededRandom random(3);
    const int forced[] = {6};
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(ControllerDice(false, forced, Defines::NormalDices, random), 6);
        // The index is drawn over the human table's length and then used on the computer's. With
        // one human entry it can only be 0, so the computer gets the first entry of NormalDices,
        // which must be 1.
        ASSERT_EQ(ControllerDice(true, forced, Defines::NormalDices, random), 1);  // the tutorial relies on it
    }
    // A computer table shorter than the human one wraps instead of reading past its end.
    const int shortAi[] = {2, 5};
    for (int i = 0; i < 50; ++i) {
        // An index of 3, for example, wraps to 1 in this table of two and gives a 5.
        int d = ControllerDice(true, Defines::NormalDices, shortAi, random);
        ASSERT_TRUE(d == 2 || d == 5) << d;
    }
    // An empty computer table has no entry to wrap to, so the result is 0, which is no die face.
    EXPECT_EQ(ControllerDice(true, Defines::NormalDices, {}, random), 0);
}

TEST(DiceTest, CheatAllowanceDoublesInCost) {
    struct Case { int times; int64_t diamonds; bool allowed; };
    // The rows follow 2 to the power of times: 1 diamond for 0, 2 for 1, 8 for 3 and 16 for 4, so
    // 15 is one too few. At 5, or with a negative count, even 1000 diamonds are refused.
    const Case cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {1, 2, true}, {3, 8, true},
                          {4, 15, false}, {4, 16, true}, {5, 1000, false}, {-1, 1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CanChooseCheat(c.times, c.diamonds), c.allowed) << c.times << " times, " << c.diamonds;
}

}  // namespace
}  // namespace ludo::Rules

namespace ludo::Rules {
namespace {

TEST(TurnFlow, RestartBringsEveryoneBack) {
    SeededRandom random(11);
    RulesState s = *NewGame(4);
    StartGame(s);
    RemovePlayer(s, 3);
    // Roll and Move pass the turn themselves, so the loop needs no NextTurn and runs until a move
    // sets the winner.
    while (s.Winner < 0) {
        int dice = RollDice(Defines::NormalDices, random);
        RollOutcome roll = Roll(s, dice);
        if (roll.kind == RollKind::Choose) {
            // Choose comes with at least one bit set, so countr_zero gives the lowest movable
            // piece, such as 1 for the mask 0b0110.
            ASSERT_TRUE(Move(s, std::countr_zero(roll.movable)).ok);
        }
    }
    RestartGame(s, 2);
    EXPECT_EQ(s.Winner, -1);
    EXPECT_EQ(s.CurPlayerIndex, 2);
    for (int pl = 0; pl < 4; ++pl) {
        const RulesPlayer& p = s.Players[static_cast<size_t>(pl)];
        // This includes player 3, who was removed before the first roll and sat out the whole
        // game.
        EXPECT_FALSE(p.IsRemoved);
        EXPECT_EQ(p.State, pl == 2 ? GameState::Start : GameState::NotStart);
        EXPECT_TRUE(IsAllPieceInHome(s, pl));
        EXPECT_EQ(p.Pieces[0].Pos, PieceSquare(0, p.MyPosIndex, 4));  // sent home, not the fresh code
    }
}

// The game mirrors its own pieces and players into the table, so a table may hold values no move
// would produce; the rules read them as they stand.
TEST(TurnFlow, TablesWrittenFromOutsideAreReadAsTheyStand) {
    // A cell code off the board: two pieces holding it are still two pieces on one square.
    RulesState s = *NewGame(4);
    s.Players[0].Pieces[0] = {20, 300};
    s.Players[1].Pieces[2] = {7, 300};
    CaptureList captured = FindCaptures(s, {0, 0});
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(*captured.begin(), (PieceRef{1, 2}));
    // A code whose low byte is a cell of the track is another code: its piece is not on that cell,
    // neither for the capture nor for the computer player.
    const int cell = PieceSquare(23, 0, 4);
    for (int junk : {cell + 256, cell - 256, cell + 65536}) {
        SCOPED_TRACE(junk);
        RulesState u = Table(4, {{0, 0, 20}, {0, 1, 30}});
        u.Players[1].Pieces[2] = {7, junk};
        ASSERT_TRUE(ApplyMove(u, {0, 0}, 3).ok);
        EXPECT_EQ(FindCaptures(u, {0, 0}).size(), 0);
        RulesState v = Table(4, {{0, 0, 20}, {0, 1, 30}});
        v.Players[1].Pieces[2] = {7, junk};
        EXPECT_EQ(GetBestPiece(v, 0, 3).rule, BestPieceRule::Furthest);
        v.Players[1].Pieces[2] = {7, cell};
        EXPECT_EQ(GetBestPiece(v, 0, 3).rule, BestPieceRule::Capture);
    }

    // A count of sixes beyond the rule's is carried like any other while every piece is home.
    RulesState t = *NewGame(2);
    StartGame(t);
    t.Players[0].Dice6Times = 3;
    EXPECT_EQ(Roll(t, 2).kind, RollKind::NoMove);
    EXPECT_EQ(t.Players[0].Dice6Times, 3);
}

}  // namespace
}  // namespace ludo::Rules
