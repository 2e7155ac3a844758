#pragma once
// Which pieces hold a given cell. The capture rule and the computer player's capture test ask this
// for one to four cells per roll; gathering the sixteen cells once and matching them side by side
// costs less than walking the table for every question.
//
// Internal to the rules library. Scalar- and VectorOccupancy are taken from the state at
// construction and are not kept up to date: take a new one after any change to Step or Pos.
// CellOccupancy is kept up to date by its owner.
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/rules/Rules.h"

namespace ludo::Rules::detail {

// Bit 4 * player + piece, over all four player slots of the table: callers mask the players in play.
using PieceMask = uint32_t;

inline constexpr PieceMask PlayersMask(int playerCount) {
    return playerCount <= 0 ? 0u : playerCount >= MaxPlayers ? 0xFFFFu : (1u << (4 * playerCount)) - 1u;
}
inline constexpr PieceMask PlayerPieces(int player) { return 0xFu << (4 * player); }

// Cells Occupancy::Holding answers exactly, every cell of the track among them.
constexpr bool IsBoardByte(int cell) { return cell >= 1 && cell <= 254; }
constexpr bool TrackCellsAreBoardBytes() {
    for (const auto& road : kTurnedRoads)
        for (int cell : road)
            if (!IsBoardByte(cell)) return false;
    return true;
}
static_assert(TrackCellsAreBoardBytes());

// The reference form, and the one used where no vector unit is known.
class ScalarOccupancy {
public:
    explicit ScalarOccupancy(const RulesState& s) {
        for (size_t i = 0; i < pos_.size(); ++i) {
            const RulesPiece& p = s.Players[i / PiecesPerPlayer].Pieces[i % PiecesPerPlayer];
            pos_[i] = p.Pos;
            onTrack_ |= static_cast<PieceMask>(p.Step > 0) << i;
        }
    }
    // Pieces whose Pos is `cell`, wherever they are (a piece in a base holds a cell too). Exact for
    // any int here; Occupancy::Holding only for IsBoardByte cells.
    PieceMask Holding(int cell) const {
        PieceMask m = 0;
        for (size_t i = 0; i < pos_.size(); ++i) m |= static_cast<PieceMask>(pos_[i] == cell) << i;
        return m;
    }
    // Pieces off their base (Step > 0).
    PieceMask OnTrack() const { return onTrack_; }

private:
    std::array<int, MaxPlayers * PiecesPerPlayer> pos_{};
    PieceMask onTrack_ = 0;
};

#if defined(__SSE2__)
// One byte lane per piece, all sixteen in one register. The pieces' Step and Pos are interleaved in
// memory and split by one shuffle. The packs saturate: a Pos below 0 reads as cell 0 and one above
// 255 as cell 255, neither of which is ever a cell of the track.
class VectorOccupancy {
public:
    explicit VectorOccupancy(const RulesState& s) {
        static_assert(sizeof(RulesPiece) == 2 * sizeof(int) && offsetof(RulesPiece, Pos) == sizeof(int));
        __m128i pos[MaxPlayers], steps[MaxPlayers];
        for (size_t pl = 0; pl < MaxPlayers; ++pl) {
            const auto* pieces = reinterpret_cast<const __m128i*>(s.Players[pl].Pieces.data());
            __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(pieces));      // Step0 Pos0 Step1 Pos1
            __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(pieces + 1));  // Step2 Pos2 Step3 Pos3
            pos[pl] = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
            steps[pl] = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        }
        pos_ = _mm_packus_epi16(_mm_packs_epi32(pos[0], pos[1]), _mm_packs_epi32(pos[2], pos[3]));
        const __m128i zero = _mm_setzero_si128();
        // Compare results are 0 or -1, which the signed packs keep exact down to one byte per piece.
        __m128i onTrack = _mm_packs_epi16(_mm_packs_epi32(_mm_cmpgt_epi32(steps[0], zero), _mm_cmpgt_epi32(steps[1], zero)),
                                          _mm_packs_epi32(_mm_cmpgt_epi32(steps[2], zero), _mm_cmpgt_epi32(steps[3], zero)));
        onTrack_ = static_cast<PieceMask>(_mm_movemask_epi8(onTrack));
    }
    // Exact for IsBoardByte cells.
    PieceMask Holding(int cell) const {
        const __m128i c = _mm_set1_epi8(static_cast<char>(cell));
        return static_cast<PieceMask>(_mm_movemask_epi8(_mm_cmpeq_epi8(pos_, c)));
    }
    PieceMask OnTrack() const { return onTrack_; }

private:
    __m128i pos_;
    PieceMask onTrack_ = 0;
};
using Occupancy = VectorOccupancy;
#else
using Occupancy = ScalarOccupancy;
#endif

// The summary a loop over many rolls keeps itself, through Moved after each change to a piece's
// Step or Pos: a mask per cell code, so that every question is one load. Holding reads `cell` as
// the byte it is, like VectorOccupancy; cells outside 0..255 are held where the packs put them.
class CellOccupancy {
public:
    explicit CellOccupancy(const RulesState& s) {
        for (size_t i = 0; i < slot_.size(); ++i) {
            const RulesPiece& p = s.Players[i / PiecesPerPlayer].Pieces[i % PiecesPerPlayer];
            Place(i, Saturated(p.Pos), p.Step > 0);
        }
    }
    PieceMask Holding(int cell) const { return cells_[static_cast<unsigned>(cell) & 255u]; }
    PieceMask OnTrack() const { return onTrack_; }
    // Piece `slot` (4 * player + piece) now holds `cell` (IsBoardByte), on the track or in its base.
    void Moved(int slot, int cell, bool onTrack) {
        const auto i = static_cast<size_t>(slot) & (slot_.size() - 1);
        cells_[slot_[i]] = static_cast<uint16_t>(cells_[slot_[i]] & ~(1u << i));
        Place(i, static_cast<uint8_t>(cell), onTrack);
    }

private:
    static uint8_t Saturated(int pos) { return static_cast<uint8_t>(pos < 0 ? 0 : pos > 255 ? 255 : pos); }
    void Place(size_t i, uint8_t cell, bool onTrack) {
        slot_[i] = cell;
        cells_[cell] = static_cast<uint16_t>(cells_[cell] | (1u << i));
        onTrack_ = (onTrack_ & ~(PieceMask{1} << i)) | (static_cast<PieceMask>(onTrack) << i);
    }

    std::array<uint16_t, 256> cells_{};
    std::array<uint8_t, MaxPlayers * PiecesPerPlayer> slot_{};  // the cell each piece is counted on
    PieceMask onTrack_ = 0;
};

// One player's pieces for a roll: bit k of `movable` when piece k may move (CanMove), of `inBase`
// when it is on step 0.
struct PieceMasks {
    unsigned movable = 0;
    unsigned inBase = 0;
};

inline PieceMasks ScalarMasksOf(const RulesPlayer& p, int dice) {
    PieceMasks m;
    for (int k = 0; k < PiecesPerPlayer; ++k) {
        int step = p.Pieces[static_cast<size_t>(k)].Step;
        m.movable |= static_cast<unsigned>(CanMove(step, dice)) << k;
        m.inBase |= static_cast<unsigned>(step == 0) << k;
    }
    return m;
}

#if defined(__SSE2__)
inline PieceMasks VectorMasksOf(const RulesPlayer& p, int dice) {
    const auto* pieces = reinterpret_cast<const __m128i*>(p.Pieces.data());
    __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(pieces));
    __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(pieces + 1));
    __m128i steps = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i zero = _mm_setzero_si128();
    __m128i base = _mm_cmpeq_epi32(steps, zero);
    // On the track a piece moves when step + dice stays on or before the finish; with no die face
    // the bound is 0 and nothing passes. Out of the base only a 6 moves.
    __m128i bound = _mm_set1_epi32(IsValidDice(dice) ? TrackLength - dice : 0);
    __m128i onTrack = _mm_and_si128(_mm_cmpgt_epi32(steps, zero), _mm_cmpgt_epi32(bound, steps));
    __m128i freed = _mm_and_si128(base, _mm_set1_epi32(dice == 6 ? -1 : 0));
    PieceMasks m;
    m.movable = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(onTrack, freed))));
    m.inBase = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(base)));
    return m;
}
inline PieceMasks MasksOf(const RulesPlayer& p, int dice) { return VectorMasksOf(p, dice); }
#else
inline PieceMasks MasksOf(const RulesPlayer& p, int dice) { return ScalarMasksOf(p, dice); }
#endif

}  // namespace ludo::Rules::detail
