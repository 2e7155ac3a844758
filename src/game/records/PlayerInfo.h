#pragma once
#include <cstdint>
#include <string>

#include "foundation/json/JToken.h"

namespace ludo {

// One player's public profile, as the server sends it and as the local profile is stored.
// Every member is read leniently: a missing or mistyped key gives the default.
class PlayerInfo {
public:
    int32_t ID = -1;
    std::string Name;
    JTokenPtr Avatar;  // a built-in avatar number or a picture link; any JSON value as received
    int32_t Exp = 0;
    int32_t Level = 0;  // always Defines::GetLevel(Exp)
    int32_t Country = 0;
    bool IsVIP = false;

    PlayerInfo();
    explicit PlayerInfo(const JObjectPtr& json);
    virtual ~PlayerInfo() = default;

    // Keys in the order "id", "name", "avatar", "exp", "country", "vip"; the level is derived, not stored.
    JObjectPtr ToJson() const;

    // Filling of the experience bar, 0 to 1; refreshes Level first.
    float ExpValue();
};

// The profile with the statistics of the profile screen.
class FullPlayerInfo : public PlayerInfo {
public:
    int32_t Win = 0;
    int32_t Lose = 0;
    int32_t Escape = 0;
    int32_t Rank2Win = 0;
    int32_t Rank4Win = 0;
    int32_t TotalEarn = 0;
    int32_t PawnsCapture = 0;

    FullPlayerInfo() = default;
    explicit FullPlayerInfo(const JObjectPtr& json);

    // Escapes are not games played.
    int32_t TotalGame() const { return Win + Lose; }
};

}  // namespace ludo
