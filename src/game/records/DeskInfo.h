#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/json/JToken.h"
#include "game/records/PlayerInfo.h"
#include "game/rules/GameEnums.h"

namespace ludo {

// One seat of a table: the profile plus the seat's number and turn data.
class DeskPlayerInfo : public PlayerInfo {
public:
    int Index = 0;
    bool LocalRobot = false;  // a seat of an offline game
    bool Online = false;
    bool Robot = false;
    int StepUsed = 0;  // seconds already used of the current turn
    int State = 0;     // server numbering: 1 waiting or done, 2 must roll, 3 must move
    int NowDice = 0;

    explicit DeskPlayerInfo(const JObjectPtr& json);
    DeskPlayerInfo(int index, const std::string& name, bool isLocalRobot);
};

using DeskPlayerInfoPtr = std::shared_ptr<DeskPlayerInfo>;

// The server's record of an online table. Required members raise the token error when missing or
// mistyped; the others fall back to their defaults.
class DeskInfo {
public:
    int bet = 0;
    std::string id;
    OnlineGameMode mode = OnlineGameMode::Rank2;
    DeskPlayerInfoPtr myPlayer;
    std::vector<DeskPlayerInfoPtr> players;
    GameResult result = GameResult::None;
    GameState state = GameState::NotStart;
    std::optional<std::vector<int>> mvList;  // one step per piece, only when the desk carries "moveList"
    int nowIndex = 0;

    explicit DeskInfo(const JObjectPtr& json);
};

using DeskInfoPtr = std::shared_ptr<DeskInfo>;

// Whether a table can be sat at as the board takes it: 1 to 4 players listed in seat order (seat i
// at position i), this player and the turn at one of those seats. Every record from the server is
// checked before a board opens on it.
Result<> CheckSeats(const DeskInfo& desk);

}  // namespace ludo
