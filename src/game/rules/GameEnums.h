#pragma once
#include <cstdint>

namespace ludo {

// The server sends and receives every one of these as a JSON integer.

enum class GameMode : int32_t {
    LocalAi = 0,       // one human against computer players
    LocalPvp = 1,      // pass-and-play on one phone
    OnlinePvp = 2,     // ranked online game for a coin stake
    OnlineFriend = 3,  // private online room
};

// A player's turn state; also the desk state of the server's table record.
enum class GameState : int32_t {
    NotStart = 0,  // before the player's first turn
    Start = 1,     // its turn has begun and it must roll
    MyTurn = 2,    // it has rolled and must choose or is moving a piece
    End = 3,       // its turn is over (also a removed player)
    Win = 4,       // all four pieces on the finish
};

enum class PieceState : int32_t {
    Home = 0,    // in its base, off the track
    Wait = 1,    // may be moved with the current roll
    Normal = 2,  // on the track, not on a safe square
    Safe = 3,    // on a safe square
    End = 4,     // on the finish square
};

// There is no value 2; a 2 received from the server is carried as it is.
enum class GameResult : int32_t {
    None = 0,
    Mate = 1,
    Timeout = 3,
    GiveUp = 4,
    Leave = 5,
};

enum class OnlineGameMode : int32_t {
    Rank2 = 0,   // two-player ranked table
    Rank4 = 1,   // four-player ranked table
    Friend = 2,  // private room
};

}  // namespace ludo
