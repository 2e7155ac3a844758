/*
 * Reads and writes player profiles. Level is worked out from Exp through the level table and is
 * never taken from the JSON.
 */
#include "game/records/PlayerInfo.h"

#include "game/records/Levels.h"

namespace ludo {

// Gives Avatar a real token, so that it isn't a null pointer before a profile is read.
PlayerInfo::PlayerInfo() : Avatar(JNone::New("avatar")) {}

PlayerInfo::PlayerInfo(const JObjectPtr& json) {
    ID = json["id"]->OptInt(-1);
    Name = json["name"]->OptString("");
    // The token is kept whatever its type, and ToJson hands it back unchanged.
    Avatar = json["avatar"];
    Exp = json["exp"]->OptInt(0);
    Level = Defines::GetLevel(Exp);
    Country = json["country"]->OptInt(0);
    IsVIP = json["vip"]->OptBool(false);
}

JObjectPtr PlayerInfo::ToJson() const {
    JObjectPtr o = JObject::New();
    o->Add("id", ID);
    o->Add("name", Name);
    o->Add("avatar", Avatar);
    o->Add("exp", Exp);
    o->Add("country", Country);
    o->Add("vip", IsVIP);
    return o;
}

// Exp 35 is level 2, which begins at 30 with the next at 60, so the bar shows 5 / 60, about 0.08.
float PlayerInfo::ExpValue() {
    Level = Defines::GetLevel(Exp);
    const auto& exps = Defines::LevelExps;
    // This also keeps Level + 1 inside the table, as the top level has no next entry.
    if (Exp >= exps.back()) return 1.0f;
    // The bar is drawn against the next level's total, not the width of the current level.
    float value = static_cast<float>(Exp - exps[static_cast<size_t>(Level)]) /
                  static_cast<float>(exps[static_cast<size_t>(Level) + 1]);
    // Negative experience would draw a bar below empty.
    return value < 0.0f ? 0.0f : value;
}

FullPlayerInfo::FullPlayerInfo(const JObjectPtr& json) : PlayerInfo(json) {
    Win = json["win"]->OptInt(0);
    Lose = json["lose"]->OptInt(0);
    Escape = json["escape"]->OptInt(0);
    Rank2Win = json["rank2Win"]->OptInt(0);
    Rank4Win = json["rank4Win"]->OptInt(0);
    TotalEarn = json["totalEarn"]->OptInt(0);
    PawnsCapture = json["pawnsCapture"]->OptInt(0);
}

}  // namespace ludo
