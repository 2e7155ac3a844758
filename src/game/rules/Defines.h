#pragma once
// The game-side constants and tables. Defines is a namespace so that other areas (settings keys,
// economy tables) add their members from their own headers.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "game/rules/GameEnums.h"

namespace ludo {

// RGBA, each component 0 to 1.
struct ColorRgba {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr bool operator==(const ColorRgba&) const = default;
};

// An offset in board units.
struct Offset3 {
    float x = 0, y = 0, z = 0;
    constexpr bool operator==(const Offset3&) const = default;
};

// A dice table: a roll draws one entry uniformly.
using DiceTable = std::span<const int>;

namespace Defines {

inline constexpr int StepLimit = 15;          // seconds for one online turn
inline constexpr int AllCheatTimes = 5;       // cheat dice a player may buy in one game
inline constexpr int AllHandsOfGodTimes = 3;  // hand-of-god rolls per game against the computer
inline constexpr int WinExp = 10;             // experience for a won game

// Entry i is the square code (x + 16 * y) of step i of seat 0's track. Steps 0..51 are the ring,
// 52..56 the home column, 57 the finish; the size (58) bounds every step.
inline constexpr std::array<int, 58> RoadsSq = {
    6,   22,  38,  54,  70,  86,  101, 100, 99,  98,  97,  96,  112, 128, 129,
    130, 131, 132, 133, 150, 166, 182, 198, 214, 230, 231, 232, 216, 200, 184,
    168, 152, 137, 138, 139, 140, 141, 142, 126, 110, 109, 108, 107, 106, 105,
    88,  72,  56,  40,  24,  8,   7,   23,  39,  55,  71,  87,  103};

// Steps of a seat's own track that are safe squares; the same eight cells for every seat.
inline constexpr std::array<int, 8> SafeArea = {1, 9, 14, 22, 27, 35, 40, 48};

// The tutorial's starting position: seat 0's four pieces, then seat 1's.
inline constexpr std::array<int, 8> GuidePieceSteps = {0, 54, 57, 57, 0, 0, 43, 57};

inline constexpr std::array<int, 6> NormalDices = {1, 2, 3, 4, 5, 6};
inline constexpr std::array<int, 3> EvenDices = {2, 4, 6};  // cheat choice 0
inline constexpr std::array<int, 3> OddDices = {1, 3, 5};   // cheat choice 1
inline constexpr std::array<int, 3> HighDices = {4, 5, 6};  // cheat choice 2
inline constexpr std::array<int, 3> LowDices = {1, 2, 3};   // cheat choice 3

// Colour tables by colour index: red, green, yellow, blue.
inline constexpr std::array<ColorRgba, 4> PieceColors4 = {
    ColorRgba{1, 0, 0, 1}, ColorRgba{0, 1, 0, 1}, ColorRgba{1, 235.0f / 255, 4.0f / 255, 1},
    ColorRgba{0, 0, 1, 1}};
// Sprite of a piece's body in the atlas "Pieces".
inline constexpr std::array<std::string_view, 4> PieceColorStrs = {"r1", "g1", "y1", "b1"};
// Tint of a piece's finish glow and rings.
inline constexpr std::array<ColorRgba, 4> PieceEffectColors = {
    ColorRgba{171.0f / 255, 43.0f / 255, 43.0f / 255, 1},
    ColorRgba{3.0f / 255, 147.0f / 255, 3.0f / 255, 1},
    ColorRgba{218.0f / 255, 165.0f / 255, 32.0f / 255, 1},
    ColorRgba{0.0f / 255, 84.0f / 255, 255.0f / 255, 1}};
// Sprite of a player panel's background in the atlas "Menu".
inline constexpr std::array<std::string_view, 4> PlayerBackColors = {
    "g_headback", "g_headback1", "g_headback2", "g_headback3"};

// The main colour of a colour index. Indexes outside 0..3 wrap instead of reading past the table.
constexpr ColorRgba GetPieceColor(int index) { return PieceColors4[static_cast<size_t>(((index % 4) + 4) % 4)]; }

// Where the k-th piece sharing a square is drawn: entry k mod 4.
inline constexpr std::array<Offset3, 4> PieceMovePos = {
    Offset3{-15, -15, 0}, Offset3{15, 15, 0}, Offset3{15, -15, 0}, Offset3{-15, 15, 0}};

// By GameMode: the mode badge sprite (atlas "Text") and the mode name's text key.
inline constexpr std::array<std::string_view, 4> ModeStrs = {"g_computer", "g_local", "g_online", "g_friends"};
inline constexpr std::array<std::string_view, 4> Modes = {"GAME_COMPUTER", "GAME_LOCAL", "GAME_ONLINE", "GAME_FRIEND"};

// Seat names against the computer, and in pass-and-play (the entry dialog overwrites the latter).
inline constexpr std::array<std::string_view, 4> LocalBotNames = {"Me", "Bot1", "Bot2", "Bot3"};
inline std::array<std::string, 4> LocalPlayerNames = {"Player1", "Player2", "Player3", "Player4"};

// Text keys of the quick chat phrases; a quick-phrase message carries the index.
inline constexpr std::array<std::string_view, 12> FastChatWords = {
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_1_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_2_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_3_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_4_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_5_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_6_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_7_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_8_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_9_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_10_Text",
    "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_11_Text"};

// Stake steps of online tables, in coins.
inline constexpr std::array<int, 5> BetCoins = {50, 250, 500, 1000, 5000};

}  // namespace Defines
}  // namespace ludo
