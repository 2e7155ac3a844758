#pragma once
// The computer player's choice of piece: a fixed rule list without look-ahead.
#include <cstdint>
#include <string>

#include "game/rules/Rules.h"

namespace ludo::Rules {

// Which rule chose the piece, in priority order.
enum class BestPieceRule {
    None,         // no piece can move
    SixFromBase,  // a 6 brings the first movable piece out of the base
    Single,       // the only movable piece
    Finish,       // the first piece (in index order) that lands exactly on the finish
    Capture,      // the first piece whose target holds exactly one opponent piece not on a safe square
    Safe,         // the furthest piece that reaches a safe square (other than the start square)
    Furthest,     // the piece furthest along (ties to the higher index)
};

struct BestPiece {
    int piece = -1;  // -1 with None
    BestPieceRule rule = BestPieceRule::None;
};

// The piece player `player` moves with roll `dice`, among the pieces that may move (CanMove).
// The capture test, like the game's, counts opponent pieces by the cell they hold, pieces in a
// base included, and does not check whether the capture would really happen.
BestPiece GetBestPiece(const RulesState& s, int player, int dice);
// The same among the pieces of `movable` (bit k: piece k is offered), for callers that mark the
// offered pieces themselves; a piece that cannot move with `dice` is never chosen.
BestPiece GetBestPiece(const RulesState& s, int player, int dice, uint8_t movable);

// The developer log line the brain writes for its choice ("" for None, SixFromBase and Single).
std::string BestPieceLogLine(const BestPiece& choice);

}  // namespace ludo::Rules
