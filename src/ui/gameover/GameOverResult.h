#pragma once
// The result of a finished game as the game-over dialog shows it: the players ranked by how far their
// pieces went, the prize of each row, and whether the local player won.
//
//     GameOverResult r = GameOverResult::Of(*Ludo::Info, StepSums(ludo.Players), winIndex);
//     rows[i]: r.rows[i].seat, r.rows[i].prize;  r.won ? ShowWin() : ShowTitle();
//     analytics.Event(r.ResultEvent());
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/GameEnums.h"

namespace ludo {

class GameInfo;
class LudoPlayer;

struct GameOverSeat {
    int seat = 0;      // the player's seat (LudoPlayer::MyIndex)
    int64_t steps = 0;  // the sum of its pieces' steps
};

struct GameOverRow {
    int seat = 0;
    int64_t prize = 0;
};

struct GameOverResult {
    static constexpr int WinExp = 10;

    GameMode mode = GameMode::LocalAi;
    bool won = false;
    std::vector<GameOverRow> rows;  // one per player, first place first

    // Ranks by step sum, largest first; equal sums keep the players' order. The first row takes the
    // pot (stake x players), every other row 0.
    static GameOverResult Of(GameMode mode, int myIndex, int bet, const std::vector<GameOverSeat>& seats, int winIndex);

    // "单机_胜利" ... "好友_失败": the analytics event of this result.
    const char* ResultEvent() const;
    // The event of play again in this mode ("单机_再来一局" ...).
    static const char* RestartEvent(GameMode mode);
    // The clip of the result.
    const char* Sound() const { return won ? "Audio/sfx_win" : "Audio/sfx_lose"; }
};

// The players' seats and step sums, in the players' order.
std::vector<GameOverSeat> StepSums(const std::vector<std::shared_ptr<LudoPlayer>>& players);

// "mm:ss" of a count of seconds (0 for a negative count).
std::string MinutesSeconds(int seconds);

}  // namespace ludo
