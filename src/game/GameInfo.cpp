/*
 * Builds the record of a game and answers questions about its players. The offline factories fill
 * in players and seats together, one of each per index, so their record is complete when returned.
 * The online ones store only the mode, the local player's index and colour and the stake; both
 * lists start empty and have to be filled afterwards.
 */
#include "game/GameInfo.h"

#include <stdexcept>
#include <string>

#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/rules/Defines.h"

namespace ludo {

std::shared_ptr<GameInfo> GameInfo::LoadOffline(int playerCount, int colorCount, GameMode mode) {
    auto info = std::make_shared<GameInfo>();
    int c = colorCount;
    for (int i = 0; i < playerCount; ++i) {
        bool robot = mode == GameMode::LocalAi && i != 0;
        // Folds c into 0..3, negative values too: -1 % 4 is -1, plus 4 is 3.
        info->Players.push_back(std::make_shared<LudoPlayer>(i, ((c % 4) + 4) % 4, robot, GameState::NotStart));
        std::string name = mode == GameMode::LocalAi ? std::string(Defines::LocalBotNames[static_cast<size_t>(i % 4)])
                                                     : Defines::LocalPlayerNames[static_cast<size_t>(i % 4)];
        info->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(i, name, true));
        // Two players take opposite colours: from colour 1 they get 1 and 3, while four get 1, 2,
        // 3, 0.
        c += playerCount == 2 ? 2 : 1;
    }
    info->Mode = mode;
    info->MyIndex = 0;
    info->PlayerCount = playerCount;
    return info;
}

std::shared_ptr<GameInfo> GameInfo::LoadAI(int playerCount, int colorCount) {
    return LoadOffline(playerCount, colorCount, GameMode::LocalAi);
}

std::shared_ptr<GameInfo> GameInfo::LoadLocal(int playerCount) { return LoadOffline(playerCount, 0, GameMode::LocalPvp); }

namespace {
std::shared_ptr<GameInfo> LoadNet(GameMode mode, int myIndex, int myColorIndex, int myBet) {
    auto info = std::make_shared<GameInfo>();
    info->Mode = mode;
    info->MyIndex = myIndex;
    info->MyColorIndex = myColorIndex;
    info->MyBet = myBet;
    info->IsRobotPlaying = false;
    return info;
}
}  // namespace

std::shared_ptr<GameInfo> GameInfo::LoadOnline(int myIndex, int myColorIndex, int myBet) {
    return LoadNet(GameMode::OnlinePvp, myIndex, myColorIndex, myBet);
}

std::shared_ptr<GameInfo> GameInfo::LoadFriend(int myIndex, int myColorIndex, int myBet) {
    return LoadNet(GameMode::OnlineFriend, myIndex, myColorIndex, myBet);
}

const LudoPlayerPtr& GameInfo::MyPlayer() const {
    // The result is a reference, so there is no null to return for a bad index.
    if (MyIndex < 0 || static_cast<size_t>(MyIndex) >= Players.size())
        throw std::out_of_range("GameInfo: no player at MyIndex " + std::to_string(MyIndex));
    return Players[static_cast<size_t>(MyIndex)];
}

DeskPlayerInfoPtr GameInfo::GetDeskPlayer(int index) const {
    for (const auto& p : DeskPlayers)
        if (p && p->Index == index) return p;
    return nullptr;
}

// Goes by the PlayerCount field, not the list, so an online record answers false while that field
// is still 0.
bool GameInfo::IsTwoPlayers() { return Ludo::Info && Ludo::Info->PlayerCount == 2; }

}  // namespace ludo
