/*
 * Measures the grid from two marker nodes and converts between screen points, board positions,
 * cells and square codes, leaving the arithmetic to Rules. Bind must run before Init, which reads
 * the nodes it found. A screen point passes through Rect's local space to a cell and then to a
 * code.
 */
#include "game/Board.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"

namespace ludo {

void Board::Bind() {
    Node* n = GetNode();
    imgBoard = n->Find("imgBoard");
    Rect = n->Find("Rect");
    LeftBottom = n->Find("Rect/LeftBottom");
    RightTop = n->Find("Rect/RightTop");
}

void Board::Init(const GameInfo* game) {
    // Without both markers the frame keeps the values it already had.
    if (LeftBottom && RightTop) {
        Vector3 lb = LeftBottom->LocalPosition();
        Vector3 rt = RightTop->LocalPosition();
        Rules::BoardFrame f = Rules::BoardFrame::FromMarkers({lb.x, lb.y}, {rt.x, rt.y});
        squareLeft = f.squareLeft;
        squareSizeX = f.squareSizeX;
        squareSizeY = f.squareSizeY;
        squareTop = f.squareTop;
    }
    if (imgBoard && game && !game->Players.empty()) {
        // MyPlayer() is asked only when MyIndex names a seat; otherwise the game's own
        // MyColorIndex decides the turn of the picture.
        int color = game->MyIndex >= 0 && static_cast<size_t>(game->MyIndex) < game->Players.size()
                        ? game->MyPlayer()->ColorIndex
                        : game->MyColorIndex;
        if (auto degrees = Rules::BoardRotationDegrees(game->Mode, color)) imgBoard->SetLocalRotation(*degrees);
    }
}

int Board::PlayerCount() { return Ludo::Info ? static_cast<int>(Ludo::Info->Players.size()) : 4; }

int Board::GetPlayerPoint(int sq, int index) { return Rules::GetPlayerPoint(sq, index, PlayerCount()); }

int Board::CellOfStep(int step, int index) { return Rules::PieceSquare(step, index, PlayerCount()); }

Vector2 Board::Loc2LocPos(Vector2 xy) const {
    Rules::Vec2 p = Frame().Loc2LocPos(Rules::Vec2{xy.x, xy.y});
    return {p.x, p.y};
}

// The low four bits are the column and the rest the row: 35 gives 35 & 15 = 3 and 35 >> 4 = 2.
Vector2 Board::Sq2Loc(int sq) { return {static_cast<float>(sq & 15), static_cast<float>(sq >> 4)}; }

Rules::Loc Board::LocPos2Loc(Vector2 pos) const { return Frame().LocPos2Loc(Rules::Vec2{pos.x, pos.y}); }

Vector2 Board::ScreenPos2LocPos(Vector2 pos) const {
    Engine* engine = GetEngine();
    if (!engine || !Rect) {
        Log::Error("[Board] ScreenPos2LocPos Error");
        return {0, 0};
    }
    return Rect->WorldToLocal(engine->ScreenToWorld(pos));
}

Rules::Loc Board::ScreenPos2Loc(Vector2 pos) const { return LocPos2Loc(ScreenPos2LocPos(pos)); }

int Board::ScreenPos2Sq(Vector2 pos) const {
    Rules::Loc l = ScreenPos2Loc(pos);
    // The reverse of Sq2Loc: column 3, row 2 gives 3 + 16 * 2 = 35.
    return l.x + 16 * l.y;
}

}  // namespace ludo
