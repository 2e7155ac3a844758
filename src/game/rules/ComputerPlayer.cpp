#include "game/rules/ComputerPlayer.h"

#include <algorithm>
#include <array>
#include <bit>

#include "game/rules/Occupancy.h"

namespace ludo::Rules {
namespace {

// The capture test matches cells by code. That agrees with matching by ring square only because
// every seat's ring steps are ring cells of the board.
constexpr bool SeatRingsAreTheRing() {
    for (const auto& road : detail::kTurnedRoads)
        for (int step = 0; step < RingLength; ++step) {
            bool found = false;
            for (int r = 0; r < RingLength; ++r) found = found || road[static_cast<size_t>(step)] == Defines::RoadsSq[static_cast<size_t>(r)];
            if (!found) return false;
        }
    return true;
}
static_assert(SeatRingsAreTheRing());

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
constexpr auto kTargetKinds = TargetKinds();

// The cell of each target step per number of quarter turns, padded to 64 so that any step + dice
// of a piece not offered can be looked up (its answer is masked off).
constexpr std::array<std::array<int, 64>, 4> TargetCells() {
    std::array<std::array<int, 64>, 4> t{};
    for (size_t turns = 0; turns < 4; ++turns)
        for (size_t step = 0; step < 64; ++step) t[turns][step] = step < TrackLength ? detail::kTurnedRoads[turns][step] : -1;
    return t;
}
constexpr auto kTargetCells = TargetCells();

}  // namespace

BestPiece GetBestPiece(const RulesState& s, int player, int dice) {
    return GetBestPiece(s, player, dice, MovableMask(s, player, dice));
}

BestPiece GetBestPiece(const RulesState& s, int player, int dice, uint8_t movable) {
    return detail::BestPieceWith(s, player, dice, movable, detail::Occupancy(s));
}

BestPiece detail::BestPieceWith(const RulesState& s, int player, int dice, uint8_t movable, const Occupancy& occupancy) {
    BestPiece none;
    if (!IsValidPlayer(s, player)) return none;
    const RulesPlayer& me = s.Players[static_cast<size_t>(player)];
    const PieceMasks masks = MasksOf(me, dice);
    unsigned offered = movable & masks.movable;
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
        unsigned target = static_cast<unsigned>(step + dice) & 63u;  // in range for every offered piece
        kinds |= unsigned{kTargetKinds[target]} << k;
        PieceMask there = occupancy.Holding(cells[target]) & opponents;
        lone |= static_cast<unsigned>(there != 0 && (there & (there - 1)) == 0) << k;
    }
    const unsigned finish = kinds & offered;
    const unsigned capture = (kinds >> 4) & lone & offered;
    // The walk stops at the first piece that finishes or captures.
    if (unsigned stop = finish | capture) {
        int k = std::countr_zero(stop);
        return {k, (finish >> k) & 1u ? BestPieceRule::Finish : BestPieceRule::Capture};
    }
    // The piece furthest along among `among`, ties to the later one: the largest step * 4 + index.
    auto furthest = [&](unsigned among) {
        int best = -1;
        for (int k = 0; k < PiecesPerPlayer; ++k)
            best = std::max(best, (among >> k) & 1u ? steps[static_cast<size_t>(k)] * 4 + k : -1);
        return best & 3;
    };
    const unsigned safe = (kinds >> 8) & offered;
    if (safe) return {furthest(safe), BestPieceRule::Safe};
    return {furthest(offered), BestPieceRule::Furthest};
}

std::string BestPieceLogLine(const BestPiece& choice) {
    switch (choice.rule) {
        case BestPieceRule::Capture:
            return "AI--------> 踢走其他玩家棋子，走" + std::to_string(choice.piece) + "棋子";
        case BestPieceRule::Safe:
            return "AI--------> 选择可以进安全区的棋子，走" + std::to_string(choice.piece) + "棋子";
        case BestPieceRule::Furthest:
            return "AI--------> 选择离终点最近的棋子，走" + std::to_string(choice.piece) + "棋子";
        default:
            return {};
    }
}

}  // namespace ludo::Rules
