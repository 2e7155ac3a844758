#include "game/rules/ComputerPlayer.h"

#include <array>
#include <bit>

namespace ludo::Rules {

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

    // The cells other players' pieces hold (pieces in a base too); own and unused slots never
    // match. One contiguous list, so the capture test counts it in one pass.
    std::array<int, MaxPlayers * PiecesPerPlayer> held;
    for (int pl = 0; pl < MaxPlayers; ++pl)
        for (int k = 0; k < PiecesPerPlayer; ++k)
            held[static_cast<size_t>(pl * PiecesPerPlayer + k)] =
                (pl == player || pl >= s.PlayerCount) ? -1 : s.Players[static_cast<size_t>(pl)].Pieces[static_cast<size_t>(k)].Pos;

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
        int square = PieceSquare(target, me.MyPosIndex, s.PlayerCount);
        int others = 0;
        for (int cell : held) others += cell == square;
        if (others == 1) return {k, BestPieceRule::Capture};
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
