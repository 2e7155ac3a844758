#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"

namespace ludo {

class RandomSource;

// Keys of the error texts players see in answers; the texts themselves live in the packaged file.
namespace Err {
inline constexpr std::string_view NotLoggedIn = "NotLoggedIn";
inline constexpr std::string_view UnknownAction = "UnknownAction";
inline constexpr std::string_view BadRequest = "BadRequest";
inline constexpr std::string_view LoginFailed = "LoginFailed";
inline constexpr std::string_view TokenInvalid = "TokenInvalid";
inline constexpr std::string_view ServerBusy = "ServerBusy";
inline constexpr std::string_view BadStake = "BadStake";
inline constexpr std::string_view CoinPoor = "CoinPoor";
inline constexpr std::string_view AlreadyPlaying = "AlreadyPlaying";
inline constexpr std::string_view NotAtTable = "NotAtTable";
inline constexpr std::string_view NoSuchRoom = "NoSuchRoom";
inline constexpr std::string_view RoomFull = "RoomFull";
inline constexpr std::string_view RoomStarted = "RoomStarted";
inline constexpr std::string_view NotHost = "NotHost";
inline constexpr std::string_view NeedPlayers = "NeedPlayers";
inline constexpr std::string_view NotYourTurn = "NotYourTurn";
inline constexpr std::string_view BadDice = "BadDice";
inline constexpr std::string_view BadPiece = "BadPiece";
inline constexpr std::string_view RobotPlaying = "RobotPlaying";
inline constexpr std::string_view CheatLimit = "CheatLimit";
inline constexpr std::string_view DiamondPoor = "DiamondPoor";
inline constexpr std::string_view ChatTooLong = "ChatTooLong";
inline constexpr std::string_view ChatTooFast = "ChatTooFast";
inline constexpr std::string_view ChatBad = "ChatBad";
inline constexpr std::string_view NoGame = "NoGame";
inline constexpr std::string_view NoSuchPlayer = "NoSuchPlayer";
inline constexpr std::string_view BadName = "BadName";
inline constexpr std::string_view NoRematch = "NoRematch";
inline constexpr std::string_view TooManyAccounts = "TooManyAccounts";
inline constexpr std::string_view TooManyTries = "TooManyTries";
inline constexpr std::string_view GrantsOff = "GrantsOff";
inline constexpr std::string_view BadGrant = "BadGrant";
inline constexpr std::string_view GrantExpired = "GrantExpired";
}  // namespace Err

struct RobotProfile {
    std::string name;
    int64_t avatar = 1;
    int64_t country = 0;
    int64_t exp = 0;
};

// The server's player-visible texts and robot profiles, read from "server/server-texts.json" of the
// packaged files.
class ServerTexts {
public:
    // Fails, saying why, when the file is missing, malformed or lacks a text the server uses.
    Result<> Load(const std::string& path);
    Result<> LoadText(std::string_view json);

    // The text of an error key (the key itself if the file lacks it, which Load refuses).
    const std::string& Error(std::string_view key) const;
    const std::string& KillElsewhere() const { return killElsewhere_; }
    // "{0}" in the pattern replaced by the account number.
    std::string GuestName(int64_t id) const;
    std::string AccountName(int64_t id) const;
    int EmojiCount() const { return emojiCount_; }
    // Built-in avatars are numbered 1..AvatarCount, flags 0..CountryCount-1.
    int AvatarCount() const { return avatarCount_; }
    int CountryCount() const { return countryCount_; }
    int NameMaxChars() const { return nameMaxChars_; }
    RobotProfile NewRobot(RandomSource& random) const;

private:
    std::map<std::string, std::string, std::less<>> errors_;
    std::string killElsewhere_, guestName_, accountName_;
    int emojiCount_ = 0;
    int avatarCount_ = 0, countryCount_ = 1, nameMaxChars_ = 1;
    std::vector<std::string> robotNames_;
    std::vector<int64_t> robotAvatars_;
    int64_t robotCountries_ = 1, robotMaxExp_ = 0;
};

}  // namespace ludo
