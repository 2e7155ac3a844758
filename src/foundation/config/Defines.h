#pragma once
#include <string>
#include <string_view>

// Static constants shared across the client. A namespace, so that the game, economy and interface layers
// can add their own tables to it next to these setting keys.
namespace ludo::Defines {

// Keys of the encrypted settings store (PlayerPrefsAES).
inline constexpr const char* SettingUDID = "UDID";
inline constexpr const char* SettingPlayerInfo = "PlayerInfo";
inline constexpr const char* PlayerCoins = "PlayerCoins";
inline constexpr const char* PlayerDiamonds = "PlayerDiamonds";
inline constexpr const char* LastWatchADTime = "LastWatchADTime";
inline constexpr const char* TodayCoinReward = "TodayCoinReward";
inline constexpr const char* SettingChat = "SettingChat";
inline constexpr const char* SettingVibration = "SettingVibration";
inline constexpr const char* SettingNotificatuons = "SettingNotificatuons";
inline constexpr const char* GameGuide = "GameGuide";
inline constexpr const char* SettingLang = "lang";
inline constexpr const char* SettingOnlineGameMode = "OnlineGameMode";
inline constexpr const char* SettingColorIndex = "ColorIndex";
inline constexpr const char* SettingMyBet = "MyBet";
// Suffix of the lucky-wheel multiplier key; the key is the player id in decimal followed by it.
inline constexpr const char* LuckyTurnItem = "UI_LUCKYTURNITEM";
// Declared with the others; nothing reads or writes them.
inline constexpr const char* SettingSounds = "SettingSounds";
inline constexpr const char* SettingMusic = "SettingMusic";
inline constexpr const char* LocaAiRollTip = "LocaAiRollTip";

// "1234UI_LUCKYTURNITEM" for player 1234.
inline std::string LuckyTurnItemKey(long long playerId) { return std::to_string(playerId) + LuckyTurnItem; }

}  // namespace ludo::Defines
