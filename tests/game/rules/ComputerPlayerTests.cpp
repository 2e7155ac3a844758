#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "foundation/time/TimeSource.h"
#include "game/rules/ComputerPlayer.h"

namespace ludo::Rules {
namespace {

struct Placed {
    int player, piece, step;
};

// Ring cells are shared: step t of seat k is step t + 13k of seat 0 (mod 52). With four players
// the seat is the player index; unplaced pieces stay in their bases.
TEST(ComputerPlayer, RulesInPriorityOrder) {
    struct Case {
        const char* name;
        int players, player, dice;
        std::array<int, 4> steps;
        std::vector<Placed> others;
        int piece;
        BestPieceRule rule;
    };
    const Case cases[] = {
        {"a six frees a piece before anything else", 4, 0, 6, {10, 0, 20, 51}, {}, 1, BestPieceRule::SixFromBase},
        {"a six without a piece in the base", 4, 0, 6, {10, 20, 57, 57}, {}, 1, BestPieceRule::Furthest},
        {"the only movable piece", 4, 0, 3, {0, 0, 10, 57}, {}, 2, BestPieceRule::Single},
        {"nothing can move", 4, 0, 5, {0, 0, 0, 0}, {}, -1, BestPieceRule::None},
        {"finishing, even later in the walk", 4, 0, 4, {20, 53, 57, 57}, {}, 1, BestPieceRule::Finish},
        {"capturing one opponent", 4, 0, 3, {10, 30, 57, 57}, {{2, 0, 39}}, 0, BestPieceRule::Capture},
        {"the first qualifying piece stops the walk", 4, 0, 3, {10, 54, 57, 57}, {{2, 0, 39}}, 0, BestPieceRule::Capture},
        {"a block of two is no capture", 4, 0, 3, {10, 30, 57, 57}, {{2, 0, 39}, {2, 1, 39}}, 1, BestPieceRule::Furthest},
        {"an opponent on a safe square is no capture", 4, 0, 1, {8, 12, 57, 57}, {{2, 0, 35}, {3, 0, 26}}, 1, BestPieceRule::Capture},
        {"a safe square before running ahead", 4, 0, 3, {6, 30, 57, 57}, {}, 0, BestPieceRule::Safe},
        {"of two safe squares the one further along", 4, 0, 5, {17, 4, 57, 57}, {}, 0, BestPieceRule::Safe},
        {"of two safe squares on equal steps the later", 4, 0, 5, {4, 4, 57, 57}, {}, 1, BestPieceRule::Safe},
        {"running with the furthest, ties to the later", 4, 0, 2, {15, 15, 57, 57}, {}, 1, BestPieceRule::Furthest},
        {"running with the furthest", 4, 0, 2, {30, 15, 2, 57}, {}, 0, BestPieceRule::Furthest},
        // The brain counts pieces by the cell they hold, so a piece that never left its base (it
        // holds code 6, ring step 26 of seat 2) looks like a lone piece to capture.
        {"a base piece counts by the cell it holds", 2, 1, 2, {24, 40, 57, 57}, {{0, 1, 57}, {0, 2, 57}, {0, 3, 57}}, 0, BestPieceRule::Capture},
        {"four base pieces on that cell are no capture", 2, 1, 2, {24, 40, 57, 57}, {}, 1, BestPieceRule::Furthest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesState s = *NewGame(c.players);
        for (int k = 0; k < 4; ++k) ASSERT_TRUE(PlacePiece(s, {c.player, k}, c.steps[static_cast<size_t>(k)]));
        for (const Placed& p : c.others) ASSERT_TRUE(PlacePiece(s, {p.player, p.piece}, p.step));
        BestPiece best = GetBestPiece(s, c.player, c.dice);
        EXPECT_EQ(best.piece, c.piece);
        EXPECT_EQ(best.rule, c.rule);
    }
}

TEST(ComputerPlayer, ChoosesOnlyAmongOfferedPieces) {
    RulesState s = *NewGame(4);
    PlacePiece(s, {0, 2}, 20);
    EXPECT_EQ(GetBestPiece(s, 0, 6, 0b0100).piece, 2);
    EXPECT_EQ(GetBestPiece(s, 0, 6, 0).rule, BestPieceRule::None);
    // A mask offering a piece that cannot go that far is not trusted for the capture test.
    PlacePiece(s, {0, 3}, 55);
    EXPECT_EQ(GetBestPiece(s, 0, 6, 0b1100).piece, 2);
    EXPECT_EQ(GetBestPiece(s, 9, 6).rule, BestPieceRule::None);
}

// The rule list exactly as the game states it: a walk over the movable pieces in index order.
BestPiece LiteralWalk(const RulesState& s, int player, int dice) {
    const RulesPlayer& me = s.Players[static_cast<size_t>(player)];
    std::vector<int> canMove;
    for (int k = 0; k < 4; ++k)
        if (CanMove(me.Pieces[static_cast<size_t>(k)].Step, dice)) canMove.push_back(k);
    if (dice == 6)
        for (int k : canMove)
            if (me.Pieces[static_cast<size_t>(k)].Step == 0) return {k, BestPieceRule::SixFromBase};
    if (canMove.empty()) return {};
    if (canMove.size() == 1) return {canMove[0], BestPieceRule::Single};
    int furthest = canMove[0], safe = -1;
    for (int k : canMove) {
        int step = me.Pieces[static_cast<size_t>(k)].Step;
        if (step >= me.Pieces[static_cast<size_t>(furthest)].Step) furthest = k;
        int target = step + dice;
        if (target == 57) return {k, BestPieceRule::Finish};
        if (target != 1 && IsSafeStep(target) && (safe < 0 || step >= me.Pieces[static_cast<size_t>(safe)].Step)) safe = k;
        int square = GetPlayerPoint(Defines::RoadsSq[static_cast<size_t>(target)], me.MyPosIndex, s.PlayerCount);
        int count = 0;
        for (int pl = 0; pl < s.PlayerCount; ++pl) {
            if (pl == player) continue;
            for (const RulesPiece& p : s.Players[static_cast<size_t>(pl)].Pieces)
                if (p.Pos == square && StateOfStep(p.Step) != PieceState::Safe) ++count;
        }
        if (count == 1) return {k, BestPieceRule::Capture};
    }
    if (safe >= 0) return {safe, BestPieceRule::Safe};
    return {furthest, BestPieceRule::Furthest};
}

TEST(ComputerPlayer, AgreesWithTheLiteralWalkOnRandomPositions) {
    SeededRandom random(99);
    for (int round = 0; round < 20000; ++round) {
        int players = random.Range(2, 5);
        RulesState s = *NewGame(players, 0, random.Range(0, players));
        // Crowd the ring so that lone pieces, blocks and safe squares all occur.
        for (int pl = 0; pl < players; ++pl)
            for (int k = 0; k < 4; ++k) {
                int roll = random.Range(0, 10);
                int step = roll < 2 ? 0 : roll < 3 ? random.Range(50, 58) : random.Range(1, 52);
                PlacePiece(s, {pl, k}, step);
                if (step == 0 && random.Range(0, 2) == 0) s.Players[static_cast<size_t>(pl)].Pieces[static_cast<size_t>(k)].Pos = Defines::RoadsSq[0];
            }
        int player = random.Range(0, players);
        // A table mirrored from the game may hold anything; a piece off every range never moves.
        constexpr int odd[] = {INT_MIN, -7, 58, 1000, INT_MAX};
        if (random.Range(0, 10) == 0)
            s.Players[static_cast<size_t>(player)].Pieces[static_cast<size_t>(random.Range(0, 4))].Step = odd[random.Range(0, 5)];
        int dice = random.Range(1, 7);
        BestPiece fast = GetBestPiece(s, player, dice);
        BestPiece literal = LiteralWalk(s, player, dice);
        ASSERT_EQ(fast.piece, literal.piece) << "round " << round;
        ASSERT_EQ(fast.rule, literal.rule) << "round " << round;
    }
}

TEST(ComputerPlayer, LogLines) {
    EXPECT_EQ(BestPieceLogLine({2, BestPieceRule::Capture}), "AI--------> 踢走其他玩家棋子，走2棋子");
    EXPECT_EQ(BestPieceLogLine({0, BestPieceRule::Safe}), "AI--------> 选择可以进安全区的棋子，走0棋子");
    EXPECT_EQ(BestPieceLogLine({3, BestPieceRule::Furthest}), "AI--------> 选择离终点最近的棋子，走3棋子");
    EXPECT_EQ(BestPieceLogLine({1, BestPieceRule::Finish}), "");
}

}  // namespace
}  // namespace ludo::Rules
