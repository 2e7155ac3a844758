#pragma once
// The rule bodies that run on every roll. They are inline so that a whole game played in one loop
// (PlayGame) makes no calls between roll, choice and move; Rules.cpp and ComputerPlayer.cpp define
// the public functions as exactly these, on a StateTable. PlayGame runs them on a LoopTable
// (RulesTables.h). Internal to the rules library.
//
// Tables mirrored from the game may hold any values, so arithmetic on a field that is not yet known
// to be in range is done unsigned: it must not overflow, even where its result is masked off.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "foundation/time/TimeSource.h"
#include "game/rules/ComputerPlayer.h"
#include "game/rules/Occupancy.h"
#include "game/rules/Rules.h"
#include "game/rules/RulesTables.h"

namespace ludo::Rules::detail {

inline RulesPlayer& PlayerOf(RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
inline const RulesPlayer& PlayerOf(const RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
inline RulesPiece& PieceOf(RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}
inline const RulesPiece& PieceOf(const RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}

template <class T>
inline bool ValidPlayer(const T& t, int player) {
    return player >= 0 && player < MaxPlayers && player < t.Count();
}
template <class T>
inline bool ValidPiece(const T& t, PieceRef p) {
    return ValidPlayer(t, p.player) && p.piece >= 0 && p.piece < PiecesPerPlayer;
}


// Back to the base: step 0, and the seat's step-0 square as the cell it holds there.
template <class T>
inline void ResetToHome(T& t, PieceRef p) {
    t.Put(p.player, p.piece, 0, t.Cell(p.player, 0));
}

// Uniform index in [0, size): the high word of a 64 x 64-bit product (no division on the hot path).
// `Random` is RandomSource, or a final generator whose draw is inline.
template <class Random>
inline size_t DrawIndex(Random& random, size_t size) {
    return static_cast<size_t>((static_cast<unsigned __int128>(random.NextU64()) * size) >> 64);
}

inline int Popcount4(unsigned mask) {
    static constexpr int bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return bits[mask & 15u];
}

template <class T>
[[gnu::always_inline]] inline int NextPlayerIndexCore(const T& t, int from) {
    int n = t.Count();
    if (n <= 0 || n > MaxPlayers) return -1;
    if (from < 0 || from >= n) from = ((from % n) + n) % n;
    // Bounded walk: with every player removed there is nobody to give the turn to.
    int c = from;
    for (int i = 0; i < n; ++i) {
        int up = c + 1;
        c = up & -static_cast<int>(up < n);  // wraps to 0 without a branch
        if (!t.Removed(c)) return c;
    }
    return -1;
}

template <class T>
[[gnu::always_inline]] inline int NextTurnCore(T& t) {
    const int cur = t.Cur();
    if (!ValidPlayer(t, cur) || t.Winner() >= 0) return -1;
    if (t.Turn(cur) != GameState::Win) t.SetTurn(cur, GameState::End);
    int next = t.NextPlayer(cur);
    if (next < 0) return -1;
    t.SetCur(next);
    t.SetTurn(next, GameState::Start);
    return next;
}

template <class Random>
inline int RollDiceCore(DiceTable table, Random& random) {
    if (table.empty()) return 0;
    return table[DrawIndex(random, table.size())];
}

// For the callers that have no summary of the board from before the move: the table is read as it
// is (a LoopTable's own summary is always up to date).
inline constexpr const Occupancy* kNoSummary = nullptr;

// The capture rule for `mover` given `other`: the pieces in play off their base on its cell but the
// mover, none when the cell is not one a landing can capture on. Exactly two pieces there: the
// mover and one other (the first or the last slot), captured when it belongs to another player.
// Into `out` (empty).
template <class T>
[[gnu::always_inline]] inline void CaptureOther(const T& t, PieceRef mover, PieceMask other, CaptureList& out) {
    if (((other & t.Opponents(mover.player)) == 0) | ((other & (other - 1)) != 0)) [[likely]]
        return;
    const int slot = std::countr_zero(other);
    out.push_back({slot / PiecesPerPlayer, slot % PiecesPerPlayer});
}

// The capture rule on the cell `pos` just taken by `mover` on `moverStep`, into `out` (empty).
// `before`, when given, is the occupancy from before the move (the mover's own entry in it is stale
// and is ignored); otherwise the table as it is now, mover included, is read.
template <class T, class Before>
[[gnu::always_inline]] inline void CapturesAt(const T& t, PieceRef mover, int moverStep, int pos,
                                              const Before* before, CaptureList& out) {
    // Only the shared ring can hold pieces of two players: home columns and finishes are a seat's own.
    if (!IsCaptureStep(moverStep)) return;
    const PieceMask held = before ? before->Holding(pos) & before->OnTrack() : t.OnTrackHolding(pos);
    CaptureOther(t, mover, held & t.InPlay() & ~(1u << SlotOf(mover)), out);
}

// Per step mod 64: all ones on a step a landing can capture on (IsCaptureStep), else none.
inline constexpr std::array<PieceMask, 64> kCaptureMasks = [] {
    std::array<PieceMask, 64> m{};
    for (int step = 0; step < 64; ++step) m[static_cast<size_t>(step)] = IsCaptureStep(step) ? ~PieceMask{0} : 0u;
    return m;
}();

// The pieces off their base on `cell`, `look` being from before a move there to `step` (1..57), when
// the step is one a landing can capture on; none otherwise. Selected rather than branched on the
// step, which is as random as the roll.
template <class Occ>
[[gnu::always_inline]] inline PieceMask HeldBefore(const Occ& look, int cell, int step) {
    return look.Holding(cell) & look.OnTrack() & kCaptureMasks[static_cast<unsigned>(step) & 63u];
}

// The move itself, on input already checked: the piece may go from its step to `step` (1..57), on
// cell `pos`. `captures(out)` applies the capture rule once the mover has landed.
template <class T, class Captures>
[[gnu::always_inline]] inline void MoveOnto(T& t, PieceRef p, int step, int pos, int dice, MoveResult& r,
                                            Captures&& captures) {
    r.ok = true;
    r.from = t.Step(p.player, p.piece);
    r.to = step;
    t.Land(p.player, p.piece, step, pos);
    r.sq = Defines::RoadsSq[static_cast<size_t>(step)];
    r.pos = pos;
    r.finished = step == FinishStep;
    if (r.finished && t.AllFinished(p.player)) {
        // The game is over at once; a move onto the finish never lands on anybody.
        r.won = true;
        if (t.Winner() < 0) t.SetWinner(p.player);
        t.SetTurn(p.player, GameState::Win);
        return;
    }
    captures(r.captured);
    for (const PieceRef& c : r.captured) ResetToHome(t, c);
    r.extraTurn = IsExtraTurn(dice, r.finished, !r.captured.empty());
}

// The move to `step` (1..57), on input already checked. `before` as for CapturesAt; a table whose
// look is one load is looked at before the move instead, so that the capture test need not wait
// for the move to be written: the cell then holds the same pieces but the mover, which comes from
// another cell.
template <class T, class Before>
[[gnu::always_inline]] inline void MoveChecked(T& t, PieceRef p, int step, int dice, MoveResult& r,
                                               const Before* before) {
    const int pos = t.Cell(p.player, step);
    if constexpr (T::kSummaryIsCheap) {
        const PieceMask held = HeldBefore(t.Look(), pos, step);
        MoveOnto(t, p, step, pos, dice, r, [&](CaptureList& out) { CaptureOther(t, p, held & t.InPlay(), out); });
    } else {
        MoveOnto(t, p, step, pos, dice, r, [&](CaptureList& out) { CapturesAt(t, p, step, pos, before, out); });
    }
}

inline MoveResult Refused(PieceRef p, int dice) {
    MoveResult r;
    r.player = p.player;
    r.piece = p.piece;
    r.dice = dice;
    return r;
}

// The turn passes from `cur` as NextTurn passes it, `cur` being in play in a game nobody has won:
// there is a next player then.
template <class T>
[[gnu::always_inline]] inline void PassInPlay(T& t, int cur, int next) {
    t.SetTurn(cur, GameState::End);
    t.SetCur(next);
    t.SetTurn(next, GameState::Start);
}

// The current player `cur` rolls the die face `dice`, the roll being one RollCore accepts: nobody
// has won and `cur` is in play with its turn begun (State Start), as every roll of a game played
// with these rules after the first finds it.
template <class T>
[[gnu::always_inline]] inline RollOutcome RollPlayed(T& t, int cur, int dice, PieceMasks& masks) {
    RollOutcome out;
    out.player = cur;
    out.dice = dice;
    if constexpr (T::kShowsRolledState) t.SetTurn(cur, GameState::MyTurn);
    t.SetDice(cur, dice);
    masks = t.Masks(cur, dice);
    out.movable = static_cast<uint8_t>(masks.movable);
    out.movableCount = Popcount4(masks.movable);
    // Sixes in a row: one more on a 6; any other roll clears them, except when every piece is
    // still in the base (the count is carried over then). Selected, not branched: the roll is random.
    const auto had = static_cast<unsigned>(t.Sixes(cur)), six = unsigned{dice == 6};
    const auto sixes = static_cast<int>((had + six) & (0u - (six | unsigned{masks.inBase == 0xFu})));
    const bool thirdSix = six & (sixes == 3);
    t.SetSixes(cur, thirdSix ? 0 : sixes);
    if (thirdSix) [[unlikely]] {
        out.kind = RollKind::ThirdSix;
        out.movable = 0;
        out.movableCount = 0;
        out.nextPlayer = t.NextPlayer(cur);
        PassInPlay(t, cur, out.nextPlayer);
        return out;
    }
    if (out.movable == 0) {
        out.kind = RollKind::NoMove;
        out.nextPlayer = t.NextPlayer(cur);
        PassInPlay(t, cur, out.nextPlayer);
        return out;
    }
    out.kind = RollKind::Choose;
    out.nextPlayer = cur;
    return out;
}

// `masks` receives the current player's MasksOf for the roll when the roll is accepted.
template <class T>
[[gnu::always_inline]] inline RollOutcome RollCore(T& t, int dice, PieceMasks& masks) {
    const int cur = t.Cur();
    const bool inPlay = t.Winner() < 0 && ValidPlayer(t, cur) && IsValidDice(dice) && !t.Removed(cur) &&
                        t.Turn(cur) == GameState::Start;
    if (inPlay) return RollPlayed(t, cur, dice, masks);
    RollOutcome out;
    out.player = cur;
    out.dice = dice;
    out.nextPlayer = cur;
    return out;
}

// The current player `cur` moves `piece` with its roll `dice`: the roll is in play (MyTurn) and the
// piece may move with it, as MoveCore checks and as every piece the roll offered can.
template <class T, class Before>
[[gnu::always_inline]] inline MoveResult MovePlayed(T& t, int cur, int piece, int dice, const Before* before) {
    PieceRef ref{cur, piece};
    MoveResult r = Refused(ref, dice);
    MoveChecked(t, ref, TargetOfMovable(t.Step(cur, piece), dice), dice, r, before);
    if (r.won) {
        r.nextPlayer = -1;
    } else {
        // The turn passes as NextTurn passes it (the mover is in play and nobody has won, so there
        // is a next player), or stays for the extra roll. A branch, not a select: the next roll
        // then need not wait for this move to be worked out, and its most common cause, the 6,
        // is known as soon as the die is.
        const int next = r.extraTurn ? cur : t.NextPlayer(cur);
        PassInPlay(t, cur, next);
        r.nextPlayer = next;
    }
    return r;
}

template <class T, class Before>
[[gnu::always_inline]] inline MoveResult MoveCore(T& t, int piece, const Before* before) {
    const int cur = t.Cur();
    PieceRef ref{cur, piece};
    if (t.Winner() >= 0 || !ValidPiece(t, ref)) return Refused(ref, 0);
    const int dice = t.Dice(cur);
    if (t.Turn(cur) != GameState::MyTurn || t.Removed(cur) || !CanMove(t.Step(cur, piece), dice)) return Refused(ref, dice);
    return MovePlayed(t, cur, piece, dice, before);
}

// The brain's rules as one score per piece, the highest winning: the first piece (in index order)
// that finishes or captures above the furthest that reaches a safe cell, above the furthest of all;
// a piece not offered scores 0. Bits 8..10 say which rule scored, bits 0..1 the piece; "furthest"
// is target * 4 + piece, the largest target (so the largest step, the roll being the same for
// all) winning and a tie going to the later piece. The target table holds each target's part.
inline constexpr unsigned kStopScore = 0x400u;
constexpr unsigned StopScore(unsigned piece) { return kStopScore | (3u - piece) << 2 | piece; }

#if defined(__SSE2__)
// Lane k of 16 bits all ones where bit k of the index is set.
inline constexpr std::array<uint64_t, 16> kOfferedLanes = [] {
    std::array<uint64_t, 16> m{};
    for (unsigned offered = 0; offered < 16; ++offered)
        for (unsigned k = 0; k < PiecesPerPlayer; ++k)
            if (offered & (1u << k)) m[offered] |= uint64_t{0xFFFF} << (16 * k);
    return m;
}();
#endif

// The winning score for the four pieces: `score[k]` their targets' TargetRow score, `there[k]` who
// holds each target's cell, `opponents` the opponents' slots in each 16-bit lane. Opponents count by
// the cell they hold, pieces in a base included; a capture needs exactly one there. Bit 16 is set
// when the winner finishes.
inline unsigned BestScore(const std::array<uint16_t, PiecesPerPlayer>& score, const std::array<uint16_t, PiecesPerPlayer>& there,
                          uint64_t opponents, unsigned offered) {
    static_assert(kFinishBit == 0x8000 && kCaptureBit == 0x4000);
#if defined(__SSE2__)
    // The four pieces side by side in 16-bit lanes 0..3, and no branch on anything of them.
    __m128i e = _mm_cvtsi32_si128(score[0]), h = _mm_cvtsi32_si128(there[0]);
    e = _mm_insert_epi16(e, score[1], 1);
    h = _mm_insert_epi16(h, there[1], 1);
    e = _mm_insert_epi16(e, score[2], 2);
    h = _mm_insert_epi16(h, there[2], 2);
    e = _mm_insert_epi16(e, score[3], 3);
    h = _mm_insert_epi16(h, there[3], 3);
    const __m128i zero = _mm_setzero_si128();
    const __m128i opp = _mm_and_si128(h, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&opponents)));
    const __m128i rest = _mm_and_si128(opp, _mm_add_epi16(opp, _mm_set1_epi16(-1)));  // lowest bit cleared
    const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi16(opp, zero), _mm_cmpeq_epi16(rest, zero));
    const __m128i finish = _mm_srai_epi16(e, 15);
    const __m128i stop = _mm_or_si128(finish, _mm_and_si128(_mm_srai_epi16(_mm_slli_epi16(e, 1), 15), lone));
    const __m128i far = _mm_and_si128(e, _mm_set1_epi16(static_cast<short>(kFurthestBits)));
    const __m128i stops = _mm_setr_epi16(StopScore(0), StopScore(1), StopScore(2), StopScore(3), 0, 0, 0, 0);
    const __m128i pieces = _mm_setr_epi16(0, 1, 2, 3, 0, 0, 0, 0);
    const __m128i lanes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kOfferedLanes[offered & 15u]));
    __m128i best = _mm_and_si128(lanes, _mm_or_si128(_mm_and_si128(stop, stops), _mm_andnot_si128(stop, _mm_add_epi16(far, pieces))));
    best = _mm_max_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm_max_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
    const auto top = static_cast<unsigned>(_mm_cvtsi128_si32(best)) & 0xFFFFu;
    const auto finishes = static_cast<unsigned>(_mm_movemask_epi8(finish));
    return top | ((finishes >> (2 * (top & 3u))) & 1u) << 16;
#else
    unsigned top = 0, finishes = 0;
    for (unsigned k = 0; k < PiecesPerPlayer; ++k) {
        if (((offered >> k) & 1u) == 0) continue;
        const PieceMask opp = there[k] & static_cast<PieceMask>(opponents & 0xFFFFu);
        const bool lone = opp != 0 && (opp & (opp - 1)) == 0;
        const bool finish = (score[k] & kFinishBit) != 0;
        const bool stop = finish || ((score[k] & kCaptureBit) && lone);
        const unsigned mine = stop ? StopScore(k) : (score[k] & kFurthestBits) + k;
        finishes |= static_cast<unsigned>(finish) << k;
        top = std::max(top, mine);
    }
    return top | ((finishes >> (top & 3u)) & 1u) << 16;
#endif
}

// A choice as one word (the piece 0..3, the rule from bit 8), so that choosing between rules is a
// select rather than a branch.
inline constexpr uint32_t PackChoice(int piece, BestPieceRule rule) {
    return (static_cast<uint32_t>(piece) & 3u) | static_cast<uint32_t>(rule) << 8;
}
inline constexpr uint32_t PickChoice(bool take, uint32_t yes, uint32_t no) { return no ^ ((no ^ yes) & (0u - uint32_t{take})); }
inline constexpr BestPiece UnpackChoice(uint32_t choice) {
    return {static_cast<int>(choice & 3u), static_cast<BestPieceRule>(choice >> 8)};
}

// For a valid `player`, with `masks` its MasksOf for `dice` and `masks.movable` narrowed to the
// pieces offered. `occupancy` answers Holding for the cells of the track.
template <class T, class Occ>
[[gnu::always_inline]] inline BestPiece BestPieceCore(const T& t, int player, int dice, PieceMasks masks,
                                                      const Occ& occupancy) {
    const unsigned offered = masks.movable;
    if (offered == 0) return {};
    // A 6 brings the first piece offered in the base out; a lone piece offered moves. Both are as
    // random as the roll: one branch for the two, and a select between them.
    const unsigned fromBase = offered & masks.inBase & (0u - static_cast<unsigned>(dice == 6));
    // Pieces beyond the first offered, none when a 6 frees one.
    const unsigned more = offered & (offered - 1) & (static_cast<unsigned>(fromBase != 0) - 1u);
    if (more == 0) {
        return UnpackChoice(PickChoice(fromBase != 0, PackChoice(std::countr_zero(fromBase), BestPieceRule::SixFromBase),
                                       PackChoice(std::countr_zero(offered), BestPieceRule::Single)));
    }

    // From here every offered piece is on the track (1..56) and the roll a die face: targets 2..57.
    // The rest is worked out for all four pieces at once, without branching on the position, on
    // the steps as bytes taken mod 64 (StepBytes): no byte below overflows into the next, nor
    // beyond the target table.
    constexpr uint32_t ones = 0x01010101u;
    const uint32_t targets = (t.StepBytes(player) + static_cast<uint32_t>(dice) * ones) & 0x7F7F7F7Fu;
    const TargetRow& row = t.Targets(player);
    std::array<uint16_t, PiecesPerPlayer> score{}, there{};  // each piece's target, and who holds its cell
    for (size_t k = 0; k < PiecesPerPlayer; ++k) {
        const auto target = (targets >> (8 * k)) & 0xFFu;
        score[k] = row.score[target];
        there[k] = static_cast<uint16_t>(occupancy.Holding(row.cell[target]));
    }
    const unsigned top = BestScore(score, there, t.OpponentLanes(player), offered);
    const auto piece = static_cast<int>(top & 3u);
    static_assert(static_cast<int>(BestPieceRule::Capture) - 1 == static_cast<int>(BestPieceRule::Finish));
    const BestPieceRule rule = top & kStopScore ? static_cast<BestPieceRule>(static_cast<unsigned>(BestPieceRule::Capture) - (top >> 16))
                               : top & kSafeBit ? BestPieceRule::Safe
                                                  : BestPieceRule::Furthest;
    return {piece, rule};
}

template <class T, class Occ>
inline BestPiece BestPieceCore(const T& t, int player, int dice, uint8_t movable, const Occ& occupancy) {
    if (!ValidPlayer(t, player)) return {};
    PieceMasks masks = t.Masks(player, dice);
    masks.movable &= movable;
    return BestPieceCore(t, player, dice, masks, occupancy);
}

}  // namespace ludo::Rules::detail
