#pragma once
#include <memory>
#include <vector>

#include "game/AI.h"
#include "game/GameServices.h"
#include "game/rules/GameEnums.h"

namespace ludo {

class Ludo;
class Piece;

// One seat's player in the running game: its pieces, colour and seat, turn state and roll.
// Offline it decides its own extra turns and passes the turn; online the server does.
class LudoPlayer {
public:
    std::unique_ptr<ludo::AI> AI;  // computer players only
    int ColorIndex = 0;
    int curDice = 0;
    bool IsRemoved = false;
    bool IsRobot = false;
    int MyIndex = 0;
    std::vector<Piece*> myPieces;
    int MyPosIndex = 0;  // seat on the screen; must be set before Init
    std::vector<int> myRoads;
    std::vector<int> otherPieces;
    GameState State = GameState::NotStart;
    int Dice6Times = 0;
    bool canMove = false;

    LudoPlayer(int index, int colorIndex, bool isRobot, GameState state);
    ~LudoPlayer();
    LudoPlayer(const LudoPlayer&) = delete;
    LudoPlayer& operator=(const LudoPlayer&) = delete;

    const std::vector<Piece*>& MyPieces() const { return myPieces; }
    int CurDice() const { return curDice; }

    // Joins the game `game` runs: creates the pieces in the base and fills the panel.
    void Init(Ludo& game);
    // The controller of the game the player is in; null before Init and once that game has gone.
    Ludo* Controller() const { return game_; }
    // The controller `game` is going: the player no longer reaches it.
    void Leave(const Ludo& game) {
        if (game_ == &game) game_ = nullptr;
    }
    // As new for a restarted game.
    void Reset();
    // Plays a roll; -1 draws one.
    void Dice(int dice);
    // A roll the server made for a seat it plays.
    void RobotDice(int dice);
    // The answer to the local player's online roll: the server's face is in its "EX" ("dice"); the
    // die tumbles until then. A refused roll gives the turn back to roll again.
    void OnServerFace(const GameResp& resp);
    // Waiting for the server's face of the local player's roll.
    bool AwaitsServerFace() const { return awaitingFace_; }
    // After the die animation: offer the pieces, move by itself where the rules say so.
    void OnDiceDone();
    // The only movable piece, which is played without a tap; null when there is not exactly one
    // (or the guide or an online seat of another player holds it back).
    Piece* AutoMovePiece() const;
    // After a move of piece index (-1: nothing could move): capture, game end, the turn.
    // True when a piece was captured.
    bool OnPlayDone(int index);
    bool IsAllPieceInHome() const;

private:
    Ludo* game_ = nullptr;
    bool awaitingFace_ = false;
    int guessedFace_ = 0;  // the local draw sent with the roll, used only when the server names none
    void RollOnline(int guess);
    // Puts back every piece that was offered for a roll that will not be played.
    void TakeBackOffers();
    void StartDieAnimation();
};

using LudoPlayerPtr = std::shared_ptr<LudoPlayer>;

}  // namespace ludo
