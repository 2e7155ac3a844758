#pragma once
#include <vector>

namespace ludo {

class LudoPlayer;
class Piece;

// A computer player's brain: which offered piece to move. The rule list itself is the rules'
// (Rules::GetBestPiece); this reads the pieces as the board holds them.
class AI {
public:
    std::vector<int> canMoveIndexs;  // rebuilt at each call
    std::vector<Piece*> myPieces;
    int playerIndex = 0;

    // The owner's pieces must exist by now.
    explicit AI(LudoPlayer& owner);

    LudoPlayer& AiPlayer() const { return owner_; }
    int PlayerIndex() const { return playerIndex; }

    // Among the pieces in state Wait; null when none is.
    Piece* GetBestPiece(int dice);

private:
    LudoPlayer& owner_;
};

}  // namespace ludo
