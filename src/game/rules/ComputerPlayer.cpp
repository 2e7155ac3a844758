/*
 * Feeds a RulesState to the shared chooser BestPieceCore and words its answer for the log. Both
 * GetBestPiece overloads build the table view and occupancy afresh per call, so no summary can go
 * stale between moves; they differ in whether the movable pieces come from the roll or from the
 * caller.
 */
#include "game/rules/ComputerPlayer.h"

#include "game/rules/RulesCore.h"

namespace ludo::Rules {

BestPiece GetBestPiece(const RulesState& s, int player, int dice) {
    // An unknown player gets piece -1 with None; this must precede the indexing of Players below.
    if (!IsValidPlayer(s, player)) return {};
    return detail::BestPieceCore(detail::ReadTable(s), player, dice, detail::MasksOf(s.Players[static_cast<size_t>(player)], dice),
                                 detail::Occupancy(s));
}

BestPiece GetBestPiece(const RulesState& s, int player, int dice, uint8_t movable) {
    return detail::BestPieceCore(detail::ReadTable(s), player, dice, movable, detail::Occupancy(s));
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
