#include "game/rules/ComputerPlayer.h"

#include <array>
#include <bit>

namespace ludo::Rules {
namespace {

// Ring step of seat 0 (0..51) of a cell code; 63 for every other cell or code.
constexpr std::array<uint8_t, 256> CellRing() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = 63;
    for (int i = 0; i < RingLength; ++i) t[static_cast<size_t>(Defines::RoadsSq[static_cast<size_t>(i)])] = static_cast<uint8_t>(i);
    return t;
}
constexpr auto kCellRing = CellRing();

int RingIndexOfCell(int cell) {
    return static_cast<unsigned>(cell) < 256u ? kCellRing[static_cast<size_t>(cell)] : 63;
}

}  // namespace

BestPiece GetBestPiece(const RulesState& s, int player, int dice) {
    return GetBestPiece(s, player, dice, MovableMask(s, player, dice));
}

BestPiece GetBestPiece(const RulesState& s, int player, int dice, uint8_t movable) {
    BestPiece none;
    if (!IsValidPlayer(s, player)) return none;
    const RulesPlayer& me = s.Players[static_cast<size_t>(player)];
    movable &= MovableMask(s, player, dice);

    if (dice == 6) {
        for (int k = 0; k < PiecesPerPlayer; ++k)
            if ((movable & (1u << k)) && me.Pieces[static_cast<size_t>(k)].Step == 0)
                return {k, BestPieceRule::SixFromBase};
    }
    if (movable == 0) return none;
    if ((movable & (movable - 1)) == 0) return {std::countr_zero(movable), BestPieceRule::Single};

    // Which ring squares hold exactly one piece of another player, counted by the cell each piece
    // holds (pieces in a base too: they hold ring cells). Bit r stands for ring step r of seat 0.
    // Home columns and finishes never match a target of this player, so they count nowhere.
    uint64_t once = 0, twice = 0;
    for (int pl = 0; pl < s.PlayerCount; ++pl) {
        if (pl == player) continue;
        for (const RulesPiece& p : s.Players[static_cast<size_t>(pl)].Pieces) {
            uint64_t bit = uint64_t{1} << RingIndexOfCell(p.Pos);
            twice |= once & bit;
            once |= bit;
        }
    }
    const uint64_t lone = once & ~twice;

    int furthest = -1, safe = -1;
    for (int k = 0; k < PiecesPerPlayer; ++k) {
        if (!(movable & (1u << k))) continue;
        int step = me.Pieces[static_cast<size_t>(k)].Step;
        if (furthest < 0 || step >= me.Pieces[static_cast<size_t>(furthest)].Step) furthest = k;
        int target = step + dice;
        if (target == FinishStep) return {k, BestPieceRule::Finish};
        if (target != 1 && IsSafeStep(target)) {
            if (safe < 0 || step >= me.Pieces[static_cast<size_t>(safe)].Step) safe = k;
            // On a safe cell every piece is Safe and no base holds that cell: nothing to capture.
            continue;
        }
        if (target >= RingLength) continue;  // own home column: nobody else is ever there
        if ((lone >> RingIndexOfCell(PieceSquare(target, me.MyPosIndex, s.PlayerCount))) & 1u)
            return {k, BestPieceRule::Capture};
    }
    if (safe >= 0) return {safe, BestPieceRule::Safe};
    return {furthest, BestPieceRule::Furthest};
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
