#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "foundation/time/TimeSource.h"
#include "game/rules/Occupancy.h"

namespace ludo::Rules::detail {
namespace {

// Tables written directly (as the game mirrors its pieces) may hold any values; the summaries must
// read them exactly as the plain per-piece rules do.
RulesState RandomTable(SeededRandom& random) {
    RulesState s = *NewGame(random.Range(2, 5));
    for (RulesPlayer& p : s.Players)
        for (RulesPiece& piece : p.Pieces) {
            int kind = random.Range(0, 8);
            piece.Step = kind == 0 ? random.Range(-3, 0) : kind == 1 ? random.Range(58, 70) : kind == 2 ? 0 : random.Range(1, 58);
            // Mostly cells of some seat's track; otherwise anything, including values whose low bits
            // are a track cell.
            int junk = random.Range(0, 3);
            piece.Pos = random.Range(0, 4) != 0 ? kTurnedRoads[static_cast<size_t>(random.Range(0, 4))][static_cast<size_t>(random.Range(0, 58))]
                        : junk == 0 ? random.Range(-300, 300)
                        : junk == 1 ? 65536 * random.Range(-3, 4) + 22
                                    : 256 * random.Range(-3, 4) + 103;
        }
    return s;
}

TEST(Occupancy, CellsAndTrackAsThePiecesHoldThem) {
    SeededRandom random(7);
    for (int round = 0; round < 2000; ++round) {
        RulesState s = RandomTable(random);
        const ScalarOccupancy scalar(s);
        const Occupancy used(s);
        PieceMask onTrack = 0;
        for (int i = 0; i < 16; ++i) onTrack |= static_cast<PieceMask>(s.Players[static_cast<size_t>(i / 4)].Pieces[static_cast<size_t>(i % 4)].Step > 0) << i;
        ASSERT_EQ(scalar.OnTrack(), onTrack);
        ASSERT_EQ(used.OnTrack(), onTrack);
        // Every cell of every seat's track.
        for (const auto& road : kTurnedRoads)
            for (int cell : road) {
                PieceMask holding = 0;
                for (int i = 0; i < 16; ++i) holding |= static_cast<PieceMask>(s.Players[static_cast<size_t>(i / 4)].Pieces[static_cast<size_t>(i % 4)].Pos == cell) << i;
                ASSERT_EQ(scalar.Holding(cell), holding) << "cell " << cell;
                ASSERT_EQ(used.Holding(cell), holding) << "cell " << cell;
            }
    }
}

TEST(Occupancy, PieceMasksFollowCanMove) {
    RulesPlayer p;
    std::vector<int> steps = {INT_MIN, INT_MAX};
    for (int step = -3; step <= 70; ++step) steps.push_back(step);
    for (int dice = -1; dice <= 8; ++dice)
        for (int step : steps) {
            SCOPED_TRACE(testing::Message() << "step " << step << " dice " << dice);
            // The step under test in each slot in turn, the others on 57 (never movable).
            for (int k = 0; k < 4; ++k) {
                for (RulesPiece& piece : p.Pieces) piece.Step = FinishStep;
                p.Pieces[static_cast<size_t>(k)].Step = step;
                unsigned movable = CanMove(step, dice) ? 1u << k : 0u;
                unsigned inBase = step == 0 ? 1u << k : 0u;
                for (PieceMasks m : {ScalarMasksOf(p, dice), MasksOf(p, dice)}) {
                    ASSERT_EQ(m.movable, movable);
                    ASSERT_EQ(m.inBase, inBase);
                }
            }
        }
}

}  // namespace
}  // namespace ludo::Rules::detail
