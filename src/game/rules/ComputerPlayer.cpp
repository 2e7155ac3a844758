#include "game/rules/ComputerPlayer.h"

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
    int count = 0, only = -1;
    for (int k = 0; k < PiecesPerPlayer; ++k)
        if (movable & (1u << k)) {
            ++count;
            only = k;
        }
    if (count == 0) return none;
    if (count == 1) return {only, BestPieceRule::Single};

    int furthest = -1, safe = -1;
    for (int k = 0; k < PiecesPerPlayer; ++k) {
        if (!(movable & (1u << k))) continue;
        int step = me.Pieces[static_cast<size_t>(k)].Step;
        if (furthest < 0 || step >= me.Pieces[static_cast<size_t>(furthest)].Step) furthest = k;
        int target = step + dice;
        if (target == FinishStep) return {k, BestPieceRule::Finish};
        if (target != 1 && IsSafeStep(target)) {
            if (safe < 0 || step >= me.Pieces[static_cast<size_t>(safe)].Step) safe = k;
        }
        int square = PieceSquare(target, me.MyPosIndex, s.PlayerCount);
        int others = 0;
        for (int pl = 0; pl < s.PlayerCount; ++pl) {
            if (pl == player) continue;
            for (const RulesPiece& p : s.Players[static_cast<size_t>(pl)].Pieces)
                if (p.Pos == square && StateOfStep(p.Step) != PieceState::Safe) ++others;
        }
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
