#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "game/rules/Track.h"

namespace ludo {

class GameInfo;
class Node;

// The board picture and the frame that maps cells to positions on it. Pieces on the track are
// children of Rect.
class Board : public Component, public PointerHandler {
public:
    Node* imgBoard = nullptr;
    Node* LeftBottom = nullptr;  // on the centre of cell (0, 14)
    Node* Rect = nullptr;
    Node* RightTop = nullptr;    // on the centre of cell (14, 0)
    float squareLeft = 0;
    float squareSizeX = 1;
    float squareSizeY = -1;
    float squareTop = 0;

    // Finds the parts by their names in the board template.
    void Bind();
    // Measures the grid from the markers, then turns the picture for the colour of `game`'s local
    // player (none without a game).
    void Init(const GameInfo* game);

    // Square code of seat 0's track onto the same step of seat (or player) index's track.
    static int GetPlayerPoint(int sq, int index);
    // GetPlayerPoint(RoadsSq[step], index), read from the turned tracks (no turn to work out per
    // hop); step 0..57.
    static int CellOfStep(int step, int index);
    // The players of the game the tracks are turned for (Ludo.Info's, 4 without one).
    static int PlayerCount();

    Vector2 Loc2LocPos(int x, int y) const {
        const Rules::Vec2 p = Frame().Loc2LocPos(x, y);
        return {p.x, p.y};
    }
    Vector2 Loc2LocPos(Vector2 xy) const;
    Vector2 Sq2LocPos(int sq) const { return Loc2LocPos(sq & 15, sq >> 4); }
    static Vector2 Sq2Loc(int sq);
    Rules::Loc LocPos2Loc(Vector2 pos) const;
    Vector2 ScreenPos2LocPos(Vector2 pos) const;
    Rules::Loc ScreenPos2Loc(Vector2 pos) const;
    int ScreenPos2Sq(Vector2 pos) const;
    static int Loc2Sq(int x, int y) { return x + 16 * y; }
    static int Loc2Sq(Vector2 pos) { return Loc2Sq(static_cast<int>(pos.x), static_cast<int>(pos.y)); }

    // A tap on the board itself does nothing.
    void OnPointerClick(const PointerEvent&) override {}

private:
    Rules::BoardFrame Frame() const { return Rules::BoardFrame{squareLeft, squareSizeX, squareSizeY, squareTop}; }
};

}  // namespace ludo
