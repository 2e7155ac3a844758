/*
 * Builds the table and seat records from JSON, or a local seat from plain values. Members read
 * with an Opt call fall back to a default, while those read with an As call are required. The
 * constructors do not compare seat numbers with the player list; CheckSeats does that, and belongs
 * before any use of them as indices.
 */
#include "game/records/DeskInfo.h"

#include <string>

#include "game/rules/Track.h"

namespace ludo {

DeskPlayerInfo::DeskPlayerInfo(const JObjectPtr& json) : PlayerInfo(json) {
    Index = json["index"]->OptInt(0);
    LocalRobot = false;
    Online = json["online"]->OptBool(false);
    Robot = json["robot"]->OptBool(false);
    StepUsed = json["stepUsed"]->OptInt(0);
    State = json["state"]->OptInt(0);
    NowDice = json["nowDice"]->OptInt(0);
}

// A local seat starts with State 1, whereas a JSON seat without "state" gets 0.
DeskPlayerInfo::DeskPlayerInfo(int index, const std::string& name, bool isLocalRobot) {
    Name = name;
    Avatar = JInt::New(0);
    Index = index;
    LocalRobot = isLocalRobot;
    State = 1;
    NowDice = 0;
}

DeskInfo::DeskInfo(const JObjectPtr& json) {
    // Read in this order so that the first missing required member is the one reported.
    id = json["id"]->AsString();
    state = json["state"]->AsEnum<GameState>();
    mode = json["mode"]->AsEnum<OnlineGameMode>();
    myPlayer = std::make_shared<DeskPlayerInfo>(json["myPlayer"]->AsObject());
    JArrayPtr list = json["players"]->AsArray();
    players.reserve(static_cast<size_t>(list->Count()));
    for (const JTokenPtr& p : *list) players.push_back(std::make_shared<DeskPlayerInfo>(p->AsObject()));
    result = json["result"]->OptEnum<GameResult>(GameResult::None);
    bet = json["bet"]->OptInt(0);
    // The move list is optional: without it mvList stays as declared, while an empty list still
    // assigns an empty vector.
    if (JArrayPtr moves = json["moveList"]->GetArray()) {
        std::vector<int> steps;
        steps.reserve(static_cast<size_t>(moves->Count()));
        for (const JTokenPtr& m : *moves) steps.push_back(m->AsInt());
        mvList = std::move(steps);
    }
    nowIndex = json["nowIndex"]->AsInt();
}

// Requires seat i at position i, so that a seat number can index players directly: seats 0 and 2
// fail at position 1. The own seat and the turn must then lie in 0..n-1; with two players, a turn
// at seat 2 is refused.
Result<> CheckSeats(const DeskInfo& desk) {
    const int n = static_cast<int>(desk.players.size());
    if (n < 1 || n > Rules::MaxPlayers) return Fail("the table has " + std::to_string(n) + " players");
    for (int i = 0; i < n; ++i) {
        const DeskPlayerInfoPtr& p = desk.players[static_cast<size_t>(i)];
        if (!p || p->Index != i) return Fail("position " + std::to_string(i) + " of the players is not seat " + std::to_string(i));
    }
    if (!desk.myPlayer || desk.myPlayer->Index < 0 || desk.myPlayer->Index >= n) return Fail("this player has no seat at the table");
    if (desk.nowIndex < 0 || desk.nowIndex >= n) return Fail("the turn is at seat " + std::to_string(desk.nowIndex));
    return {};
}

}  // namespace ludo
