/*
 * Holds the board summaries to plain loops over the pieces, on random tables drawn with fixed
 * seeds. The summaries answer with 16-bit masks in which bit 4 * player + piece stands for one
 * piece, and the tests build the same masks piece by piece. A summary updated move by move is
 * compared with one built afresh. The compact table is asked the same questions as the one that
 * reads the state directly, then written back and compared field by field.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/time/TimeSource.h"
#include "game/rules/Occupancy.h"
#include "game/rules/RulesCore.h"

namespace ludo::Rules::detail {
namespace {

// Tables written directly (as the game mirrors its pieces) may hold any values; the summaries must
// read them exactly as the plain per-piece rules do.
RulesState RandomTable(SeededRandom& random) {
    // Range leaves out its upper bound, so this gives 2 to 4 players. The loop still fills every
    // seat, those outside the game too, because the summaries cover all 16 slots.
    RulesState s = *NewGame(random.Range(2, 5));
    for (RulesPlayer& p : s.Players)
        for (RulesPiece& piece : p.Pieces) {
            int kind = random.Range(0, 8);
            piece.Step = kind == 0 ? random.Range(-3, 0) : kind == 1 ? random.Range(58, 70) : kind == 2 ? 0 : random.Range(1, 58);
            // Mostly cells of some seat's track; otherwise anything, including values whose low bits
            // are a track cell.
            int junk = random.Range(0, 3);
            // For example, 256 + 103 = 359 has the low byte 103, and 65536 + 22 = 65558 has the
            // low 16 bits 22. A summary that compared narrowed cells would wrongly find these
            // pieces on 103 or 22.
            piece.Pos = random.Range(0, 4) != 0 ? kTurnedRoads[static_cast<size_t>(random.Range(0, 4))][static_cast<size_t>(random.Range(0, 58))]
                        : junk == 0 ? random.Range(-300, 300)
                        : junk == 1 ? 65536 * random.Range(-3, 4) + 22
                                    : 256 * random.Range(-3, 4) + 103;
        }
    return s;
}

// "" when every field of the two tables agrees, else the first that does not.
std::string CheckTablesEqual(const RulesState& a, const RulesState& b) {
    if (a.PlayerCount != b.PlayerCount || a.CurPlayerIndex != b.CurPlayerIndex || a.Winner != b.Winner) return "table";
    for (size_t pl = 0; pl < MaxPlayers; ++pl) {
        const RulesPlayer &x = a.Players[pl], &y = b.Players[pl];
        if (x.MyPosIndex != y.MyPosIndex || x.State != y.State || x.CurDice != y.CurDice || x.Dice6Times != y.Dice6Times ||
            x.IsRemoved != y.IsRemoved)
            return "player " + std::to_string(pl);
        // Pieces are numbered through the whole table: piece 1 of player 2 is reported as 4 * 2 +
        // 1 = 9.
        for (size_t k = 0; k < PiecesPerPlayer; ++k)
            if (x.Pieces[k].Step != y.Pieces[k].Step || x.Pieces[k].Pos != y.Pieces[k].Pos)
                return "piece " + std::to_string(PiecesPerPlayer * pl + k);
    }
    return {};
}

TEST(Occupancy, CellsAndTrackAsThePiecesHoldThem) {
    SeededRandom random(7);
    for (int round = 0; round < 2000; ++round) {
        RulesState s = RandomTable(random);
        const ScalarOccupancy scalar(s);
        const Occupancy used(s);
        const CellOccupancy cells(s);
        // On the track means a step above 0, so a piece on 57 or on an odd step such as 60 has its
        // bit set, while base and negative steps leave it clear.
        PieceMask onTrack = 0;
        for (int i = 0; i < 16; ++i) onTrack |= static_cast<PieceMask>(s.Players[static_cast<size_t>(i / 4)].Pieces[static_cast<size_t>(i % 4)].Step > 0) << i;
        ASSERT_EQ(scalar.OnTrack(), onTrack);
        ASSERT_EQ(used.OnTrack(), onTrack);
        ASSERT_EQ(cells.OnTrack(), onTrack);
        // Every cell of every seat's track.
        for (const auto& road : kTurnedRoads)
            for (int cell : road) {
                // Holding goes by the cell alone: a base piece counts, and so does one of a seat
                // outside the game.
                PieceMask holding = 0;
                for (int i = 0; i < 16; ++i) holding |= static_cast<PieceMask>(s.Players[static_cast<size_t>(i / 4)].Pieces[static_cast<size_t>(i % 4)].Pos == cell) << i;
                ASSERT_EQ(scalar.Holding(cell), holding) << "cell " << cell;
                ASSERT_EQ(used.Holding(cell), holding) << "cell " << cell;
                ASSERT_EQ(cells.Holding(cell), holding) << "cell " << cell;
            }
    }
}

// The summary a loop keeps through Moved must stay the one taken afresh, whatever the table held at
// the start (cells outside 0..255 included) and whichever pieces move.
TEST(Occupancy, CellsFollowEveryMove) {
    SeededRandom random(11);
    for (int round = 0; round < 300; ++round) {
        RulesState s = RandomTable(random);
        CellOccupancy kept(s);
        for (int move = 0; move < 40; ++move) {
            const int slot = random.Range(0, 16);
            RulesPiece& piece = s.Players[static_cast<size_t>(slot / 4)].Pieces[static_cast<size_t>(slot % 4)];
            piece.Step = random.Range(0, 58);
            piece.Pos = kTurnedRoads[static_cast<size_t>(random.Range(0, 4))][static_cast<size_t>(piece.Step)];
            // The table is already overwritten and the old cell is not passed in. The summary must
            // drop the piece from its former cell by what it kept itself, or the slot would show
            // up on two cells.
            kept.Moved(slot, piece.Pos, piece.Step > 0);
            const CellOccupancy fresh(s);
            ASSERT_EQ(kept.OnTrack(), fresh.OnTrack());
            // Goes over the whole byte range and two values on either side, so a bit left behind
            // on a former cell is caught as well as a missing one.
            for (int cell = -2; cell <= 257; ++cell) ASSERT_EQ(kept.Holding(cell), fresh.Holding(cell)) << "cell " << cell;
        }
    }
}

TEST(Occupancy, PieceMasksFollowCanMove) {
    RulesPlayer p;
    // INT_MIN and INT_MAX are there because adding the dice to them unchecked can overflow an int.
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
                // The base mask does not depend on the dice: a base piece is listed with a 3 as
                // well, though only a 6 makes it movable.
                unsigned inBase = step == 0 ? 1u << k : 0u;
                for (PieceMasks m : {ScalarMasksOf(p, dice), MasksOf(p, dice)}) {
                    ASSERT_EQ(m.movable, movable);
                    ASSERT_EQ(m.inBase, inBase);
                }
                // The compact table holds only steps on the track, as bytes.
                if (step >= 0 && step < TrackLength) {
                    RulesState s = *NewGame(4);
                    s.Players[2] = p;
                    const PieceMasks m = LoopTable(s).Masks(2, dice);
                    ASSERT_EQ(m.movable, movable);
                    ASSERT_EQ(m.inBase, inBase);
                }
            }
        }
}

// Both forms of a table answer every question the rules ask alike.
TEST(Tables, CompactCopyAnswersAsTheState) {
    SeededRandom random(5);
    for (int round = 0; round < 2000; ++round) {
        RulesState s = RandomTable(random);
        for (RulesPlayer& p : s.Players) {
            // Replaces the odd steps, which do not fit the bytes. A quarter is forced onto the
            // finish: with an even draw over 58 steps, four finished pieces would come up about
            // once in 11 million, and AllFinished would hardly ever be true.
            for (RulesPiece& piece : p.Pieces) piece.Step = random.Range(0, 4) == 0 ? FinishStep : random.Range(0, 58);
            p.State = static_cast<GameState>(random.Range(0, 5));
            p.CurDice = random.Range(-1, 8);
            p.Dice6Times = random.Range(0, 3);
            p.IsRemoved = random.Range(0, 4) == 0;
            p.MyPosIndex = random.Range(0, 4);
        }
        s.CurPlayerIndex = random.Range(0, 4);
        s.Winner = random.Range(-1, 4);
        ASSERT_TRUE(LoopTable::Fits(s));
        const LoopTable loop(s);
        const ReadTable read(s);
        ASSERT_EQ(loop.Count(), read.Count());
        ASSERT_EQ(loop.InPlay(), read.InPlay());
        ASSERT_EQ(loop.Cur(), read.Cur());
        ASSERT_EQ(loop.Winner(), read.Winner());
        for (int pl = 0; pl < MaxPlayers; ++pl) {
            ASSERT_EQ(loop.Removed(pl), read.Removed(pl));
            ASSERT_EQ(loop.Turn(pl), read.Turn(pl));
            ASSERT_EQ(loop.Dice(pl), read.Dice(pl));
            ASSERT_EQ(loop.Sixes(pl), read.Sixes(pl));
            ASSERT_EQ(loop.Turns(pl), read.Turns(pl));
            ASSERT_EQ(loop.NextPlayer(pl), read.NextPlayer(pl));
            ASSERT_EQ(loop.Opponents(pl), read.Opponents(pl));
            ASSERT_EQ(loop.StepBytes(pl), read.StepBytes(pl));
            ASSERT_EQ(loop.AllFinished(pl), read.AllFinished(pl));
            for (int k = 0; k < PiecesPerPlayer; ++k) ASSERT_EQ(loop.Step(pl, k), read.Step(pl, k));
        }
        for (const auto& road : kTurnedRoads)
            for (int cell : road) ASSERT_EQ(loop.OnTrackHolding(cell), read.OnTrackHolding(cell)) << "cell " << cell;
        // The count, seats and removals are filled in by hand, so the comparison says nothing
        // about WriteBack restoring them. The turn, winner, states, dice, sixes, steps and cells
        // must come from the compact copy, odd cells included.
        RulesState back = *NewGame(2);
        back.PlayerCount = s.PlayerCount;
        for (size_t pl = 0; pl < MaxPlayers; ++pl) {
            back.Players[pl].MyPosIndex = s.Players[pl].MyPosIndex;
            back.Players[pl].IsRemoved = s.Players[pl].IsRemoved;
        }
        loop.WriteBack(back);
        ASSERT_EQ(CheckTablesEqual(back, s), "");
    }
    // Only steps on the track fit the bytes.
    RulesState s = *NewGame(2);
    // Player 3 is not in this two-player game, yet a bad step there must still be refused, because
    // the copy holds all seats.
    s.Players[3].Pieces[1].Step = TrackLength;
    EXPECT_FALSE(LoopTable::Fits(s));
    s.Players[3].Pieces[1].Step = -1;
    EXPECT_FALSE(LoopTable::Fits(s));
}

}  // namespace
}  // namespace ludo::Rules::detail
