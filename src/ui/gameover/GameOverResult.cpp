/*
 * Turns the finished players into ranked rows and picks the analytics ids that go with them.
 * StepSums reduces each player to a seat and a step total, and Of sorts those totals and gives the
 * pot to the first row. ResultEvent then reads the mode and outcome that Of stored, so it is
 * meaningful only on a filled result.
 */
#include "ui/gameover/GameOverResult.h"

#include <algorithm>
#include <cstdio>

#include "game/LudoPlayer.h"
#include "game/Piece.h"

namespace ludo {

GameOverResult GameOverResult::Of(GameMode mode, int myIndex, int bet, const std::vector<GameOverSeat>& seats,
                                  int winIndex) {
    GameOverResult r;
    r.mode = mode;
    r.won = myIndex == winIndex;
    // A copy: the players' own list keeps list position = player index.
    std::vector<GameOverSeat> ranked = seats;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const GameOverSeat& a, const GameOverSeat& b) { return a.steps > b.steps; });
    // The stake is widened to 64 bits before multiplying, so a large one cannot overflow int. With
    // a stake of 100 and four seats the first row gets 400 and the others 0.
    for (size_t i = 0; i < ranked.size(); ++i)
        r.rows.push_back({ranked[i].seat, i == 0 ? static_cast<int64_t>(bet) * static_cast<int64_t>(ranked.size()) : 0});
    return r;
}

const char* GameOverResult::ResultEvent() const {
    switch (mode) {
        case GameMode::LocalAi: return won ? "单机_胜利" : "单机_失败";
        case GameMode::LocalPvp: return won ? "本地_胜利" : "本地_失败";
        case GameMode::OnlinePvp: return won ? "联机_胜利" : "联机_失败";
        case GameMode::OnlineFriend: return won ? "好友_胜利" : "好友_失败";
    }
    return "";
}

const char* GameOverResult::RestartEvent(GameMode mode) {
    switch (mode) {
        case GameMode::LocalAi: return "单机_再来一局";
        case GameMode::LocalPvp: return "本地_再来一局";
        case GameMode::OnlinePvp: return "联机_再来一局";
        case GameMode::OnlineFriend: return "好友_再来一局";
    }
    return "";
}

std::vector<GameOverSeat> StepSums(const std::vector<std::shared_ptr<LudoPlayer>>& players) {
    std::vector<GameOverSeat> out;
    for (const auto& p : players) {
        // Empty slots are skipped, so the list can be shorter than the players' list; the seat
        // therefore comes from MyIndex, not from the position.
        if (!p) continue;
        GameOverSeat s{p->MyIndex, 0};
        for (const Piece* piece : p->MyPieces())
            if (piece) s.steps += piece->Step;
        out.push_back(s);
    }
    return out;
}

std::string MinutesSeconds(int seconds) {
    seconds = std::max(0, seconds);
    char buf[16];
    // Minutes wrap at 100 to stay two digits: 125 gives "02:05", 6000 gives "00:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60 % 100, seconds % 60);
    return buf;
}

}  // namespace ludo
