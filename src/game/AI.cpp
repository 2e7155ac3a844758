/*
 * Offers the rules the owner's pieces in state Wait as a bit mask and turns the number they choose
 * back into one of the board's pieces.
 */
#include "game/AI.h"

#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/Piece.h"
#include "game/rules/ComputerPlayer.h"

namespace ludo {

AI::AI(LudoPlayer& owner) : myPieces(owner.MyPieces()), playerIndex(owner.MyIndex), owner_(owner) {}

Piece* AI::GetBestPiece(int dice) {
    canMoveIndexs.clear();
    uint8_t movable = 0;
    for (Piece* p : myPieces) {
        if (p->State != PieceState::Wait) continue;
        canMoveIndexs.push_back(p->Index);
        // Bit i stands for the piece whose Index is i: pieces 0 and 2 waiting give binary 101,
        // that is 5.
        movable = static_cast<uint8_t>(movable | (1u << p->Index));
    }
    const Ludo* ludo = owner_.Controller();
    if (!ludo || canMoveIndexs.empty()) return nullptr;
    Rules::BestPiece choice = Rules::GetBestPiece(ludo->Snapshot(), playerIndex, dice, movable);
    if (Log::Wants(Log::Level::Info)) {
        std::string line = Rules::BestPieceLogLine(choice);
        if (!line.empty()) Log::Info(line);
    }
    if (choice.piece < 0 || static_cast<size_t>(choice.piece) >= myPieces.size()) return nullptr;
    // This holds only while a piece's Index equals its place in myPieces.
    return myPieces[static_cast<size_t>(choice.piece)];
}

}  // namespace ludo
