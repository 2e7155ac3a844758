/*
 * Chooses the computer's piece for a roll from a fixed list of rules, without changing the table.
 * The pieces that can move are first gathered into a bit mask. A 6 with a piece in the base, or a
 * single candidate, settles the choice; only otherwise are the target squares compared.
 */
#include "game/rules/ComputerPlayer.h"

#include <algorithm>

namespace ludo::Rules {

namespace {
// Opponent pieces of `player` whose Pos is `cell`, pieces in a base included.
int OpponentsOnCell(const RulesState& s, int player, int cell) {
    int n = 0;
    for (int pl = 0; pl < std::min(s.PlayerCount, MaxPlayers); ++pl) {
        if (pl == player) continue;
        for (const RulesPiece& p : s.Players[static_cast<size_t>(pl)].Pieces)
            if (p.Pos == cell) ++n;
    }
    return n;
}
}  // namespace

// 0xFF offers every piece; only bits 0 to 3 are read.
BestPiece GetBestPiece(const RulesState& s, int player, int dice) { return GetBestPiece(s, player, dice, 0xFF); }

BestPiece GetBestPiece(const RulesState& s, int player, int dice, uint8_t movable) {
    if (!IsValidPlayer(s, player)) return {};
    const RulesPlayer& me = s.Players[static_cast<size_t>(player)];
    const auto step = [&me](int k) { return me.Pieces[static_cast<size_t>(k)].Step; };
    unsigned offered = 0;
    int count = 0, last = -1;
    for (int k = 0; k < PiecesPerPlayer; ++k)
        if ((movable >> k & 1u) && CanMove(step(k), dice)) {
            offered |= 1u << k;
            ++count;
            last = k;
        }
    if (count == 0) return {};
    if (dice == 6)
        for (int k = 0; k < PiecesPerPlayer; ++k)
            if ((offered >> k & 1u) && step(k) == 0) return {k, BestPieceRule::SixFromBase};
    if (count == 1) return {last, BestPieceRule::Single};

    // Every piece offered is on the track now, so its target is step + dice.
    int furthest = -1, safe = -1;
    // Finish and Capture return at once, in index order: if piece 0 can capture, a finish by piece
    // 1 is not looked at. Safe is only remembered, because a later piece may still finish or
    // capture.
    for (int k = 0; k < PiecesPerPlayer; ++k) {
        if ((offered >> k & 1u) == 0) continue;
        const int target = step(k) + dice;
        if (furthest < 0 || step(k) >= step(furthest)) furthest = k;
        if (target == FinishStep) return {k, BestPieceRule::Finish};
        // With dice 3 and pieces 0 and 1 on steps 6 and 11, both targets (9 and 14) are in
        // SafeArea, and `>=` keeps piece 1.
        if (IsSafeStep(target) && (safe < 0 || step(k) >= step(safe))) safe = k;
        if (IsCaptureStep(target) &&
            OpponentsOnCell(s, player, PieceSquare(target, me.MyPosIndex, s.PlayerCount)) == 1)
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
        // Finish comes here too, so a finishing move gives no line.
        default:
            return {};
    }
}

}  // namespace ludo::Rules
