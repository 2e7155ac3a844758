#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/records/DeskInfo.h"
#include "game/rules/GameEnums.h"

namespace ludo {

class LudoPlayer;
using LudoPlayerPtr = std::shared_ptr<LudoPlayer>;

// The game the screen shows: the mode, who the local player is, the stake and the players.
class GameInfo {
public:
    DeskInfoPtr DeskInfo;  // online only, set by the caller after LoadOnline / LoadFriend
    std::vector<DeskPlayerInfoPtr> DeskPlayers;
    bool IsRobotPlaying = false;  // the server plays for the local player
    GameMode Mode = GameMode::LocalAi;
    int MyBet = 0;
    int MyColorIndex = 0;
    int MyIndex = 0;
    int PlayerCount = 0;  // set by the offline factories; 0 in online records
    std::vector<LudoPlayerPtr> Players;
    std::vector<DeskPlayerInfoPtr> TempPlayers;  // the seats as the game started, for the result
    std::string ClientSeed;  // online: this client's contribution to the table's dice, as sent

    // Against the computer: the local player (index 0) takes colour colorCount, the others follow
    // (the opposite colour in a two-player game).
    static std::shared_ptr<GameInfo> LoadAI(int playerCount, int colorCount);
    // Pass-and-play, colours from red on, names from Defines::LocalPlayerNames.
    static std::shared_ptr<GameInfo> LoadLocal(int playerCount);
    static std::shared_ptr<GameInfo> LoadOnline(int myIndex, int myColorIndex, int myBet);
    static std::shared_ptr<GameInfo> LoadFriend(int myIndex, int myColorIndex, int myBet);

    const LudoPlayerPtr& MyPlayer() const;
    // The first seat with that index, or null.
    DeskPlayerInfoPtr GetDeskPlayer(int index) const;
    bool IsOnline() const { return Mode == GameMode::OnlinePvp || Mode == GameMode::OnlineFriend; }

    // Whether the current game (Ludo::Info) has two players.
    static bool IsTwoPlayers();

private:
    static std::shared_ptr<GameInfo> LoadOffline(int playerCount, int colorCount, GameMode mode);
};

using GameInfoPtr = std::shared_ptr<GameInfo>;

}  // namespace ludo
