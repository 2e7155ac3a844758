#pragma once
// Board geometry and the track: pure arithmetic on cells and square codes.
//
// A cell is (x, y), column and row 0..14 from the top left. A square code is x + 16 * y. Seat 0's
// track is Defines::RoadsSq; every other seat's track is the same ring turned by a quarter per seat
// (GetPlayerPoint). All track arithmetic uses seats (the place on the screen), never colours.
#include <array>
#include <cstdint>
#include <optional>

#include "game/rules/Defines.h"
#include "game/rules/GameEnums.h"

namespace ludo::Rules {

inline constexpr int TrackLength = 58;  // steps 0..57
inline constexpr int FinishStep = 57;
inline constexpr int RingLength = 52;   // steps 0..51 are the shared ring
inline constexpr int PiecesPerPlayer = 4;
inline constexpr int MaxPlayers = 4;

struct Loc {
    int x = 0, y = 0;
    constexpr bool operator==(const Loc&) const = default;
};

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
};

constexpr int Loc2Sq(int x, int y) { return x + 16 * y; }
constexpr int Loc2Sq(Loc loc) { return Loc2Sq(loc.x, loc.y); }
// The inverse of Loc2Sq for codes whose cell lies in 0..15.
constexpr Loc Sq2Loc(int sq) { return Loc{sq & 15, sq >> 4}; }

// Square code sq of seat 0's track turned onto the track of seat `index` (a quarter turn per seat).
// In a two-player game index 1 means the seat opposite (180 degrees), so callers passing player
// index 1 and callers passing seat 2 agree. Codes off the grid are turned like any other; the
// result is not clamped.
constexpr int GetPlayerPoint(int sq, int index, int playerCount) {
    // Quarter turns about the centre cell (7, 7): the exact integer form of the rotation by
    // index * 90 degrees, which the float form rounds to on every cell.
    int turns = (playerCount == 2 && index == 1) ? 2 : index & 3;  // index mod 4, negatives too
    int x = sq & 15;
    int y = sq >> 4;
    switch (turns) {
        case 1: return y + 16 * (14 - x);
        case 2: return (14 - x) + 16 * (14 - y);
        case 3: return (14 - y) + 16 * x;
        default: return sq;
    }
}

// The step whose seat-0 code is sq (how the server names a target), or -1 for a code off the track.
int StepOfSq(int sq);

namespace detail {
constexpr uint64_t SafeMask() {
    uint64_t m = 0;
    for (int step : Defines::SafeArea) m |= uint64_t{1} << step;
    return m;
}
// Cells of every step for each number of quarter turns.
constexpr std::array<std::array<int, 58>, 4> TurnedRoads() {
    std::array<std::array<int, 58>, 4> t{};
    for (int turns = 0; turns < 4; ++turns)
        for (size_t i = 0; i < 58; ++i) t[static_cast<size_t>(turns)][i] = GetPlayerPoint(Defines::RoadsSq[i], turns, 4);
    return t;
}
inline constexpr uint64_t kSafeMask = SafeMask();
inline constexpr auto kTurnedRoads = TurnedRoads();

// Quarter turns of the track of `seat`: a two-player game's seat 1 is the seat opposite.
constexpr int SeatTurns(int seat, int playerCount) { return playerCount == 2 && seat == 1 ? 2 : seat & 3; }

}  // namespace detail

// Steps 1, 9, 14, 22, 27, 35, 40, 48 of a seat's own track.
constexpr bool IsSafeStep(int step) {
    return step >= 0 && step < 64 && ((detail::kSafeMask >> step) & 1u) != 0;
}

// Steps off a safe square on the shared ring: the only ones a landing can capture on.
constexpr bool IsCaptureStep(int step) { return step >= 1 && step < RingLength && !IsSafeStep(step); }

// The cell code in seat coordinates of `step` on the track of `seat` (0 for a step off the track).
constexpr int PieceSquare(int step, int seat, int playerCount) {
    if (step < 0 || step >= TrackLength) return 0;
    return detail::kTurnedRoads[static_cast<size_t>(detail::SeatTurns(seat, playerCount))][static_cast<size_t>(step)];
}

// The state a piece has when it rests on `step`: Home (0), End (57), Safe or Normal.
constexpr PieceState StateOfStep(int step) {
    if (step <= 0) return PieceState::Home;
    if (step >= FinishStep) return PieceState::End;
    return IsSafeStep(step) ? PieceState::Safe : PieceState::Normal;
}

// Seat (0..3) of player `playerIndex` on the screen of the client whose own player index is
// `myIndex`: the local player is at seat 0, a two-player opponent opposite at seat 2, further
// players in index order. -1 for indexes outside the table.
int SeatOfPlayer(int playerCount, int myIndex, int playerIndex);

// Colour index of a player at an online table, given the local player's colour: the colours follow
// the seats, a two-player opponent takes the colour opposite.
int OnlineColorOfPlayer(int playerCount, int myIndex, int myColor, int playerIndex);

// The player whose die panel `panelIndex` is: panel 2 of a two-player game belongs to player 1.
int PlayerOfPanel(int panelIndex, int playerCount);

// The board picture's rotation in degrees (counter-clockwise on screen): the local player's colour
// index times 90, except in friend rooms, where the picture keeps its rotation (nullopt).
std::optional<float> BoardRotationDegrees(GameMode mode, int myColorIndex);

// The frame that maps cells to positions on the board picture (the board's local coordinates).
struct BoardFrame {
    float squareLeft = 0;   // x of column 0
    float squareSizeX = 1;  // width of one column
    float squareSizeY = 1;  // height of one row; negative when rows grow downward
    float squareTop = 0;    // y of row 0

    // Measured from the local positions of the markers on the centres of cells (0, 14) and (14, 0).
    static BoardFrame FromMarkers(Vec2 leftBottom, Vec2 rightTop);

    Vec2 Loc2LocPos(int x, int y) const {
        return Vec2{squareLeft + squareSizeX * static_cast<float>(x), squareTop + squareSizeY * static_cast<float>(y)};
    }
    Vec2 Loc2LocPos(Vec2 xy) const;  // components truncated to integers
    Vec2 Sq2LocPos(int sq) const { return Loc2LocPos(sq & 15, sq >> 4); }
    // Board position to cell, each quotient truncated toward zero; not clamped to the grid. A
    // degenerate frame (zero cell size) or a position too far off yields -1 for that component.
    Loc LocPos2Loc(Vec2 pos) const;
    int LocPos2Sq(Vec2 pos) const { return Loc2Sq(LocPos2Loc(pos)); }
};

}  // namespace ludo::Rules
