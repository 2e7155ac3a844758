#pragma once
// The rule bodies that run on every roll. They are inline so that a whole game played in one loop
// (PlayGame) makes no calls between roll, choice and move; Rules.cpp and ComputerPlayer.cpp define
// the public functions as exactly these. Internal to the rules library.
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

namespace ludo::Rules::detail {

inline RulesPlayer& PlayerOf(RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
inline const RulesPlayer& PlayerOf(const RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
inline RulesPiece& PieceOf(RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}
inline const RulesPiece& PieceOf(const RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}

// Back to the base: step 0, and the seat's step-0 square as the cell it holds there.
inline void ResetToHome(RulesState& s, PieceRef p) {
    RulesPiece& piece = PieceOf(s, p);
    piece.Step = 0;
    piece.Pos = PieceSquare(0, PlayerOf(s, p.player).MyPosIndex, s.PlayerCount);
}

// Uniform index in [0, size): the high word of a 64 x 64-bit product (no division on the hot path).
inline size_t DrawIndex(RandomSource& random, size_t size) {
    return static_cast<size_t>((static_cast<unsigned __int128>(random.NextU64()) * size) >> 64);
}

inline int Popcount4(unsigned mask) {
    static constexpr int bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return bits[mask & 15u];
}

inline int NextPlayerIndexCore(const RulesState& s, int from) {
    int n = s.PlayerCount;
    if (n <= 0 || n > MaxPlayers) return -1;
    if (from < 0 || from >= n) from = ((from % n) + n) % n;
    // Bounded walk: with every player removed there is nobody to give the turn to.
    int c = from;
    for (int i = 0; i < n; ++i) {
        int up = c + 1;
        c = up & -static_cast<int>(up < n);  // wraps to 0 without a branch
        if (!PlayerOf(s, c).IsRemoved) return c;
    }
    return -1;
}

inline int NextTurnCore(RulesState& s) {
    if (!IsValidPlayer(s, s.CurPlayerIndex) || s.Winner >= 0) return -1;
    RulesPlayer& cur = PlayerOf(s, s.CurPlayerIndex);
    if (cur.State != GameState::Win) cur.State = GameState::End;
    int next = NextPlayerIndexCore(s, s.CurPlayerIndex);
    if (next < 0) return -1;
    s.CurPlayerIndex = next;
    PlayerOf(s, next).State = GameState::Start;
    return next;
}

inline void PassTurn(RulesState& s, RulesPlayer& player) {
    player.State = GameState::End;
    NextTurnCore(s);
}

inline int RollDiceCore(DiceTable table, RandomSource& random) {
    if (table.empty()) return 0;
    return table[DrawIndex(random, table.size())];
}

// Steps off a safe square on the shared ring: the only ones a landing can capture on.
inline constexpr uint64_t kCaptureSteps = ((uint64_t{1} << RingLength) - 2u) & ~kSafeMask;
constexpr bool IsCaptureStep(int step) {
    return (static_cast<unsigned>(step) < 64u) & static_cast<bool>((kCaptureSteps >> (static_cast<unsigned>(step) & 63u)) & 1u);
}

// The capture rule on the cell `pos` just taken by `mover` on `moverStep`, into `out` (empty).
// `before`, when given, is the occupancy from before the move (the mover's own entry in it is stale
// and is ignored); otherwise the table as it is now, mover included, is read.
[[gnu::always_inline]] inline void CapturesAt(const RulesState& s, PieceRef mover, int moverStep, int pos,
                                              const Occupancy* before, CaptureList& out) {
    // Only the shared ring can hold pieces of two players: home columns and finishes are a seat's own.
    if (!IsCaptureStep(moverStep)) return;
    const PieceMask moverBit = 1u << (PiecesPerPlayer * mover.player + mover.piece);
    PieceMask here;
    if (before) {
        here = (before->Holding(pos) & before->OnTrack() & ~moverBit) | moverBit;
    } else if (IsBoardByte(pos)) {
        const Occupancy now(s);
        here = now.Holding(pos) & now.OnTrack();
    } else {
        // Only a table written from outside holds such a cell; read it as it stands.
        const ScalarOccupancy now(s);
        here = now.Holding(pos) & now.OnTrack();
    }
    here &= PlayersMask(s.PlayerCount);
    // Exactly two pieces: the lowest and the highest bit are the first and the last slot.
    PieceMask rest = here & (here - 1);
    if (!((rest != 0) & ((rest & (rest - 1)) == 0))) [[likely]]
        return;
    int firstSlot = std::countr_zero(here), lastSlot = std::countr_zero(rest);
    PieceRef first{firstSlot / PiecesPerPlayer, firstSlot % PiecesPerPlayer};
    PieceRef last{lastSlot / PiecesPerPlayer, lastSlot % PiecesPerPlayer};
    if (first.player != mover.player) out.push_back(first);
    if (last.player != mover.player) out.push_back(last);
}

// The move itself, on input already checked: the piece may go from its step to `step`.
[[gnu::always_inline]] inline void MoveChecked(RulesState& s, PieceRef p, int step, int dice, MoveResult& r,
                                               const Occupancy* before) {
    if (step < 1 || step >= TrackLength) return;  // callers check; r stays refused
    RulesPlayer& owner = PlayerOf(s, p.player);
    RulesPiece& piece = owner.Pieces[static_cast<size_t>(p.piece)];
    r.ok = true;
    r.from = piece.Step;
    r.to = step;
    piece.Step = step;
    piece.Pos = PieceSquare(step, owner.MyPosIndex, s.PlayerCount);
    r.sq = Defines::RoadsSq[static_cast<size_t>(step)];
    r.pos = piece.Pos;
    r.finished = step == FinishStep;
    if (r.finished && IsAllPieceEnd(s, p.player)) {
        // The game is over at once; a move onto the finish never lands on anybody.
        r.won = true;
        if (s.Winner < 0) s.Winner = p.player;
        owner.State = GameState::Win;
        return;
    }
    CapturesAt(s, p, step, piece.Pos, before, r.captured);
    for (const PieceRef& c : r.captured) ResetToHome(s, c);
    r.extraTurn = IsExtraTurn(dice, r.finished, !r.captured.empty());
}

inline MoveResult Refused(PieceRef p, int dice) {
    MoveResult r;
    r.player = p.player;
    r.piece = p.piece;
    r.dice = dice;
    return r;
}

// `masks` receives the current player's MasksOf for the roll when the roll is accepted.
inline RollOutcome RollCore(RulesState& s, int dice, PieceMasks& masks) {
    RollOutcome out;
    out.player = s.CurPlayerIndex;
    out.dice = dice;
    out.nextPlayer = s.CurPlayerIndex;
    if (s.Winner >= 0 || !IsValidPlayer(s, s.CurPlayerIndex) || !IsValidDice(dice)) return out;
    RulesPlayer& p = PlayerOf(s, s.CurPlayerIndex);
    if (p.IsRemoved || p.State != GameState::Start) return out;

    p.State = GameState::MyTurn;
    p.CurDice = dice;
    masks = MasksOf(p, dice);
    out.movable = static_cast<uint8_t>(masks.movable);
    out.movableCount = Popcount4(masks.movable);
    // Sixes in a row: one more on a 6; any other roll clears them, except when every piece is
    // still in the base (the count is carried over then). Selected, not branched: the roll is random.
    const int sixMask = -static_cast<int>(dice == 6), keepMask = -static_cast<int>(masks.inBase == 0xFu);
    const int sixes = (static_cast<int>(static_cast<unsigned>(p.Dice6Times) + 1u) & sixMask) | (p.Dice6Times & keepMask & ~sixMask);
    const bool thirdSix = (sixMask != 0) & (sixes == 3);
    p.Dice6Times = thirdSix ? 0 : sixes;
    if (thirdSix) [[unlikely]] {
        out.kind = RollKind::ThirdSix;
        out.movable = 0;
        out.movableCount = 0;
        PassTurn(s, p);
        out.nextPlayer = s.CurPlayerIndex;
        return out;
    }
    if (out.movable == 0) {
        out.kind = RollKind::NoMove;
        PassTurn(s, p);
        out.nextPlayer = s.CurPlayerIndex;
        return out;
    }
    out.kind = RollKind::Choose;
    return out;
}

inline MoveResult MoveCore(RulesState& s, int piece, const Occupancy* before) {
    PieceRef ref{s.CurPlayerIndex, piece};
    MoveResult r = Refused(ref, 0);
    if (s.Winner >= 0 || !IsValidPiece(s, ref)) return r;
    RulesPlayer& p = PlayerOf(s, s.CurPlayerIndex);
    r.dice = p.CurDice;
    if (p.State != GameState::MyTurn || p.IsRemoved) return r;
    int from = p.Pieces[static_cast<size_t>(piece)].Step;
    if (!CanMove(from, p.CurDice)) return r;
    MoveChecked(s, ref, MoveTarget(from, p.CurDice), p.CurDice, r, before);
    if (r.won) {
        r.nextPlayer = -1;
    } else if (r.extraTurn) {
        p.State = GameState::Start;
        r.nextPlayer = s.CurPlayerIndex;
    } else {
        PassTurn(s, p);
        r.nextPlayer = s.CurPlayerIndex;
    }
    return r;
}

// What a target step means to the brain, as bits 0 (the finish), 4 (a ring cell where a capture
// is possible) and 8 (a safe cell). On a safe cell every piece is Safe and no base holds that
// cell, and nobody else ever enters a player's home column: only the other ring cells can capture.
constexpr std::array<uint16_t, 64> TargetKinds() {
    std::array<uint16_t, 64> t{};
    for (int target = 0; target < 64; ++target) {
        unsigned bits = 0;
        if (target == FinishStep) bits |= 1u;
        if (target < RingLength && !IsSafeStep(target)) bits |= 1u << 4;
        if (IsSafeStep(target)) bits |= 1u << 8;
        t[static_cast<size_t>(target)] = static_cast<uint16_t>(bits);
    }
    return t;
}
inline constexpr auto kTargetKinds = TargetKinds();

// The cell of each target step per number of quarter turns, padded to 64 so that any step + dice
// of a piece not offered can be looked up (its answer is masked off).
constexpr std::array<std::array<int, 64>, 4> TargetCells() {
    std::array<std::array<int, 64>, 4> t{};
    for (size_t turns = 0; turns < 4; ++turns)
        for (size_t step = 0; step < 64; ++step) t[turns][step] = step < TrackLength ? kTurnedRoads[turns][step] : -1;
    return t;
}
inline constexpr auto kTargetCells = TargetCells();

// For a valid `player`, with `masks` its MasksOf for `dice` and `masks.movable` narrowed to the
// pieces offered.
inline BestPiece BestPieceCore(const RulesState& s, int player, int dice, PieceMasks masks, const Occupancy& occupancy) {
    BestPiece none;
    const RulesPlayer& me = s.Players[static_cast<size_t>(player)];
    const unsigned offered = masks.movable;
    if (offered == 0) return none;
    if (dice == 6 && (offered & masks.inBase)) return {std::countr_zero(offered & masks.inBase), BestPieceRule::SixFromBase};
    if ((offered & (offered - 1)) == 0) return {std::countr_zero(offered), BestPieceRule::Single};

    // From here every offered piece is on the track (1..56) and the roll a die face: targets 2..57.
    // The rest is worked out for all four pieces at once, without branching on the position.
    const auto& cells = kTargetCells[static_cast<size_t>(SeatTurns(me.MyPosIndex, s.PlayerCount))];
    // Opponents count by the cell they hold, pieces in a base included.
    const PieceMask opponents = PlayersMask(s.PlayerCount) & ~PlayerPieces(player);
    std::array<int, PiecesPerPlayer> steps{};
    unsigned kinds = 0, lone = 0;
    for (int k = 0; k < PiecesPerPlayer; ++k) {
        int step = me.Pieces[static_cast<size_t>(k)].Step;
        steps[static_cast<size_t>(k)] = step;
        unsigned target = (static_cast<unsigned>(step) + static_cast<unsigned>(dice)) & 63u;  // exact for offered pieces
        kinds |= unsigned{kTargetKinds[target]} << k;
        PieceMask there = occupancy.Holding(cells[target]) & opponents;
        lone |= static_cast<unsigned>((there ^ (there - 1)) > there - 1) << k;  // exactly one bit
    }
    const unsigned finish = kinds & offered;
    const unsigned capture = (kinds >> 4) & lone & offered;
    // The walk stops at the first piece that finishes or captures.
    const unsigned stop = finish | capture;
    const int first = std::countr_zero(stop | 0x10u) & 3;
    // The piece furthest along among `among`, ties to the later one: the largest step * 4 + index.
    auto furthest = [&](unsigned among) {
        int best = -1;
        for (int k = 0; k < PiecesPerPlayer; ++k) {
            unsigned in = 0u - ((among >> k) & 1u);  // all ones for a piece in `among`
            unsigned key = static_cast<unsigned>(steps[static_cast<size_t>(k)]) * 4u + static_cast<unsigned>(k) + 1u;
            best = std::max(best, static_cast<int>(key & in) - 1);
        }
        return best & 3;
    };
    const unsigned safe = (kinds >> 8) & offered;
    const int safest = furthest(safe), runner = furthest(offered);
    // Which rule decides is as random as the roll: choose by selection rather than by branches.
    BestPiece best{runner, BestPieceRule::Furthest};
    best = safe ? BestPiece{safest, BestPieceRule::Safe} : best;
    best = stop ? BestPiece{first, (finish >> first) & 1u ? BestPieceRule::Finish : BestPieceRule::Capture} : best;
    return best;
}

inline BestPiece BestPieceCore(const RulesState& s, int player, int dice, uint8_t movable, const Occupancy& occupancy) {
    if (!IsValidPlayer(s, player)) return {};
    PieceMasks masks = MasksOf(s.Players[static_cast<size_t>(player)], dice);
    masks.movable &= movable;
    return BestPieceCore(s, player, dice, masks, occupancy);
}

}  // namespace ludo::Rules::detail
