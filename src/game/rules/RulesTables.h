#pragma once
// The two forms of a table that the rule bodies (RulesCore.h) are written over. Both answer the same
// questions with the same values; they differ in layout only.
//  - StateTable is the RulesState itself, as the game, the server and the tools hold it.
//  - LoopTable is a compact copy for a loop over many rolls (PlayGame): per-player fields side by
//    side, steps as bytes, and a CellOccupancy that its own moves keep up to date. Nobody leaves
//    during the loop, so what follows from the seats alone (each player's track, next player and
//    opponents) is worked out once. Written back once at the end.
// Internal to the rules library.
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/rules/Occupancy.h"
#include "game/rules/Rules.h"

namespace ludo::Rules::detail {

inline int SlotOf(PieceRef p) { return PiecesPerPlayer * p.player + p.piece; }

template <class T>
inline int NextPlayerIndexCore(const T& t, int from);  // RulesCore.h

// What the computer player needs of a target step, per number of quarter turns: the target's cell,
// and its part of the piece's score (BestScore): the finish and the ring cells where a capture is
// possible flagged in the top bits, and the furthest score, which a safe target raises. On a safe
// cell every piece is Safe and no base holds that cell, and nobody else ever enters a player's home
// column: only the other ring cells can capture. Padded to 128 steps so that any step (mod 64) +
// dice of a piece not offered can be looked up (its answer is masked off); the padding's cell reads
// as 255, never a cell of the track.
inline constexpr unsigned kFinishBit = 0x8000u, kCaptureBit = 0x4000u, kSafeBit = 0x200u, kFurthestBits = 0x3FFu;
struct TargetRow {
    std::array<uint16_t, 128> score;
    std::array<uint8_t, 128> cell;
};
constexpr std::array<TargetRow, 4> TargetRows() {
    std::array<TargetRow, 4> rows{};
    for (size_t turns = 0; turns < 4; ++turns)
        for (int step = 0; step < 128; ++step) {
            const auto i = static_cast<size_t>(step);
            rows[turns].cell[i] = step < TrackLength ? static_cast<uint8_t>(kTurnedRoads[turns][i]) : uint8_t{255};
            if (step >= TrackLength) continue;
            unsigned score = (IsSafeStep(step) ? kSafeBit : 0x100u) + 4u * static_cast<unsigned>(step);
            if (step == FinishStep) score |= kFinishBit;
            if (step < RingLength && !IsSafeStep(step)) score |= kCaptureBit;
            rows[turns].score[i] = static_cast<uint16_t>(score);
        }
    return rows;
}
inline constexpr auto kTargetRows = TargetRows();
// A player's opponents' slots in each of four 16-bit lanes.
constexpr uint64_t InLanes(PieceMask m) { return uint64_t{m & 0xFFFFu} * 0x0001000100010001u; }

// `S` is RulesState, or const RulesState for the rules that only read.
template <class S>
class StateTableOf {
public:
    // OnTrackHolding takes a look at the whole table.
    static constexpr bool kSummaryIsCheap = false;
    // Callers may look at the table between a roll and its move.
    static constexpr bool kShowsRolledState = true;

    explicit StateTableOf(S& s) : s_(s) {}

    int Count() const { return s_.PlayerCount; }
    // The slots of the players in play (PlayersMask).
    PieceMask InPlay() const { return PlayersMask(s_.PlayerCount); }
    // The slots in play of everybody but `player`.
    PieceMask Opponents(int player) const { return InPlay() & ~PlayerPieces(player); }
    int Cur() const { return s_.CurPlayerIndex; }
    void SetCur(int player) { s_.CurPlayerIndex = player; }
    int Winner() const { return s_.Winner; }
    void SetWinner(int player) { s_.Winner = player; }

    bool Removed(int player) const { return P(player).IsRemoved; }
    GameState Turn(int player) const { return P(player).State; }
    void SetTurn(int player, GameState state) { P(player).State = state; }
    int Dice(int player) const { return P(player).CurDice; }
    void SetDice(int player, int dice) { P(player).CurDice = dice; }
    int Sixes(int player) const { return P(player).Dice6Times; }
    void SetSixes(int player, int sixes) { P(player).Dice6Times = sixes; }
    // Quarter turns of the player's track (SeatTurns).
    int Turns(int player) const { return SeatTurns(P(player).MyPosIndex, s_.PlayerCount); }
    // NextPlayerIndex from a valid player.
    int NextPlayer(int player) const { return NextPlayerIndexCore(*this, player); }
    // The cell of `step` (0..57) on the player's track (PieceSquare).
    int Cell(int player, int step) const { return kTurnedRoads[static_cast<size_t>(Turns(player))][static_cast<size_t>(step)]; }
    const TargetRow& Targets(int player) const { return kTargetRows[static_cast<size_t>(Turns(player))]; }
    uint64_t OpponentLanes(int player) const { return InLanes(Opponents(player)); }

    int Step(int player, int piece) const { return P(player).Pieces[static_cast<size_t>(piece)].Step; }
    void Put(int player, int piece, int step, int pos) {
        RulesPiece& p = P(player).Pieces[static_cast<size_t>(piece)];
        p.Step = step;
        p.Pos = pos;
    }
    // Put onto the track: `step` in 1..57.
    void Land(int player, int piece, int step, int pos) { Put(player, piece, step, pos); }
    // The player's four steps as bytes 0..3, each taken mod 64.
    uint32_t StepBytes(int player) const {
        uint32_t w = 0;
        for (size_t k = 0; k < PiecesPerPlayer; ++k) w |= (static_cast<uint32_t>(P(player).Pieces[k].Step) & 63u) << (8 * k);
        return w;
    }
    PieceMasks Masks(int player, int dice) const { return MasksOf(P(player), dice); }
    bool AllFinished(int player) const {
        for (const RulesPiece& p : P(player).Pieces)
            if (p.Step != FinishStep) return false;
        return true;
    }
    // Pieces off their base on `cell`, the table as it is now.
    PieceMask OnTrackHolding(int cell) const {
        if (IsBoardByte(cell)) {
            const Occupancy now(s_);
            return now.Holding(cell) & now.OnTrack();
        }
        // Only a table written from outside holds such a cell; read it as it stands.
        const ScalarOccupancy now(s_);
        return now.Holding(cell) & now.OnTrack();
    }
    // A summary of the board as it is now, for the questions of one roll.
    Occupancy Look() const { return Occupancy(s_); }

private:
    auto& P(int player) const { return s_.Players[static_cast<size_t>(player)]; }
    S& s_;
};
using StateTable = StateTableOf<RulesState>;
using ReadTable = StateTableOf<const RulesState>;

class LoopTable {
public:
    static constexpr bool kSummaryIsCheap = true;  // one load
    // Nobody looks between a roll and its move, which always writes the roller's state again.
    static constexpr bool kShowsRolledState = false;

    // Whether `s` fits the compact form: every step of every slot in 0..57. Everything else is kept
    // exactly as it is, whatever its value.
    static bool Fits(const RulesState& s) {
        for (const RulesPlayer& p : s.Players)
            for (const RulesPiece& piece : p.Pieces)
                if (static_cast<unsigned>(piece.Step) >= static_cast<unsigned>(TrackLength)) return false;
        return true;
    }

    // `s` must fit.
    explicit LoopTable(const RulesState& s) : occ_(s), count_(s.PlayerCount), cur_(s.CurPlayerIndex), winner_(s.Winner), inPlay_(PlayersMask(s.PlayerCount)) {
        for (size_t pl = 0; pl < MaxPlayers; ++pl) {
            const RulesPlayer& p = s.Players[pl];
            turn_[pl] = p.State;
            dice_[pl] = p.CurDice;
            sixes_[pl] = p.Dice6Times;
            turns_[pl] = SeatTurns(p.MyPosIndex, s.PlayerCount);
            removed_[pl] = p.IsRemoved;
            next_[pl] = NextPlayerIndexCore(ReadTable(s), static_cast<int>(pl));  // nobody leaves here
            opponents_[pl] = inPlay_ & ~PlayerPieces(static_cast<int>(pl));
            roads_[pl] = kTurnedRoads[static_cast<size_t>(turns_[pl])].data();
            targets_[pl] = &kTargetRows[static_cast<size_t>(turns_[pl])];
            opponentLanes_[pl] = InLanes(opponents_[pl]);
            for (size_t k = 0; k < PiecesPerPlayer; ++k) {
                steps_[pl] |= static_cast<uint32_t>(p.Pieces[k].Step) << (8 * k);
                pos_[PiecesPerPlayer * pl + k] = p.Pieces[k].Pos;
            }
        }
    }

    // Into the table it was made from (seats and removals never change here).
    void WriteBack(RulesState& s) const {
        s.CurPlayerIndex = cur_;
        s.Winner = winner_;
        for (size_t pl = 0; pl < MaxPlayers; ++pl) {
            RulesPlayer& p = s.Players[pl];
            p.State = turn_[pl];
            p.CurDice = dice_[pl];
            p.Dice6Times = sixes_[pl];
            for (size_t k = 0; k < PiecesPerPlayer; ++k) {
                p.Pieces[k].Step = static_cast<int>((steps_[pl] >> (8 * k)) & 0xFFu);
                p.Pieces[k].Pos = pos_[PiecesPerPlayer * pl + k];
            }
        }
    }

    int Count() const { return count_; }
    PieceMask InPlay() const { return inPlay_; }
    PieceMask Opponents(int player) const { return opponents_[Index(player)]; }
    int Cur() const { return cur_; }
    void SetCur(int player) { cur_ = player; }
    int Winner() const { return winner_; }
    void SetWinner(int player) { winner_ = player; }

    bool Removed(int player) const { return removed_[Index(player)]; }
    GameState Turn(int player) const { return turn_[Index(player)]; }
    void SetTurn(int player, GameState state) { turn_[Index(player)] = state; }
    int Dice(int player) const { return dice_[Index(player)]; }
    void SetDice(int player, int dice) { dice_[Index(player)] = dice; }
    int Sixes(int player) const { return sixes_[Index(player)]; }
    void SetSixes(int player, int sixes) { sixes_[Index(player)] = sixes; }
    int Turns(int player) const { return turns_[Index(player)]; }
    int NextPlayer(int player) const { return next_[Index(player)]; }
    int Cell(int player, int step) const { return roads_[Index(player)][static_cast<unsigned>(step)]; }
    const TargetRow& Targets(int player) const { return *targets_[Index(player)]; }
    uint64_t OpponentLanes(int player) const { return opponentLanes_[Index(player)]; }

    int Step(int player, int piece) const { return static_cast<int>((Word(player) >> Shift(piece)) & 0xFFu); }
    // `step` in 0..57.
    void Put(int player, int piece, int step, int pos) { Write(Slot(player, piece), step, pos, step > 0); }
    // Put onto the track: `step` in 1..57. The move adds to its piece's byte of the word.
    void Land(int player, int piece, int step, int pos) {
        const size_t slot = Slot(player, piece);
        steps_[Index(player)] += static_cast<uint32_t>(step - Step(player, piece)) << Shift(piece);
        pos_[slot] = pos;
        occ_.Moved(static_cast<int>(slot), pos, true);
    }

    // MasksOf on the player's four step bytes at once. Every byte is below 0x80, so adding a
    // constant below 0x80 to each never carries into the next: the top bit of a byte then says
    // whether the step is above 0x7F minus that constant.
    PieceMasks Masks(int player, int dice) const {
        const uint32_t w = Word(player);
        constexpr uint32_t ones = 0x01010101u, tops = 0x80808080u;
        const uint32_t onTrack = (w + 0x7Fu * ones) & tops;  // step >= 1
        // step + dice <= 57, that is step < 58 - dice; nothing passes without a die face.
        const uint32_t face = 0u - static_cast<uint32_t>(IsValidDice(dice));
        const uint32_t bias = static_cast<uint32_t>(0x7F - FinishStep) + static_cast<uint32_t>(dice);
        const uint32_t fits = ~(w + bias * ones) & tops & face;
        const uint32_t inBase = ~onTrack & tops;
        const uint32_t freed = inBase & (0u - static_cast<uint32_t>(dice == 6));
        return {Tops((onTrack & fits) | freed), Tops(inBase)};
    }
    uint32_t StepBytes(int player) const { return Word(player); }  // steps are 0..57 here
    bool AllFinished(int player) const { return Word(player) == 0x01010101u * FinishStep; }
    PieceMask OnTrackHolding(int cell) const { return occ_.Holding(cell) & occ_.OnTrack(); }
    // Always up to date.
    const CellOccupancy& Look() const { return occ_; }

private:
    // Callers pass valid indexes; unsigned arithmetic spares the sign extensions.
    static size_t Index(int player) { return static_cast<unsigned>(player); }
    static size_t Slot(int player, int piece) {
        return static_cast<unsigned>(player) * PiecesPerPlayer + static_cast<unsigned>(piece);
    }
    static unsigned Shift(int piece) { return 8u * (static_cast<unsigned>(piece) & 3u); }
    void Write(size_t slot, int step, int pos, bool onTrack) {
        uint32_t& w = steps_[slot / PiecesPerPlayer];
        const unsigned shift = 8u * (slot % PiecesPerPlayer);
        w = (w & ~(0xFFu << shift)) | static_cast<uint32_t>(step) << shift;
        pos_[slot] = pos;
        occ_.Moved(static_cast<int>(slot), pos, onTrack);  // every cell the rules put a piece on is a board byte
    }
    uint32_t Word(int player) const { return steps_[Index(player)]; }
    // The top bits of the four bytes as bits 0..3, byte 0 first: one multiply moves each to its
    // place among bits 28..31 with nothing else landing there.
    static unsigned Tops(uint32_t x) { return static_cast<unsigned>((uint64_t{x} * 0x00204081u) >> 28) & 15u; }

    // Each player's four steps as bytes 0..3 of a word: a roll reads them at once, and a move
    // writes them at once, so that no word read waits for a byte write to reach the cache.
    std::array<uint32_t, MaxPlayers> steps_{};
    std::array<int, MaxPlayers * PiecesPerPlayer> pos_{};
    CellOccupancy occ_;
    std::array<GameState, MaxPlayers> turn_{};
    std::array<int, MaxPlayers> dice_{}, sixes_{}, turns_{}, next_{};
    std::array<bool, MaxPlayers> removed_{};
    std::array<PieceMask, MaxPlayers> opponents_{};
    std::array<const int*, MaxPlayers> roads_{};  // each player's track, kTurnedRoads
    std::array<const TargetRow*, MaxPlayers> targets_{};
    std::array<uint64_t, MaxPlayers> opponentLanes_{};
    int count_, cur_, winner_;
    PieceMask inPlay_;
};

}  // namespace ludo::Rules::detail
