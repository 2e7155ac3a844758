#include "game/rules/Track.h"

#include <cmath>
#include <limits>

#include "game/rules/Defines.h"

namespace ludo::Rules {

int StepOfSq(int sq) {
    for (int i = 0; i < TrackLength; ++i)
        if (Defines::RoadsSq[static_cast<size_t>(i)] == sq) return i;
    return -1;
}

int SeatOfPlayer(int playerCount, int myIndex, int playerIndex) {
    if (playerCount < 2 || playerCount > MaxPlayers) return -1;
    if (myIndex < 0 || myIndex >= playerCount || playerIndex < 0 || playerIndex >= playerCount) return -1;
    int k = (playerIndex - myIndex + playerCount) % playerCount;
    if (playerCount == 2) return k == 0 ? 0 : 2;
    if (playerCount == 4) return k;
    // Three players: seat by the player index itself, turned so that the local player is at 0.
    // Every client then sees the same distances between the players' start squares (and so the
    // same captures); counting seats 0, 1, 2 from each local player would not.
    return ((playerIndex - myIndex) % 4 + 4) % 4;
}

int OnlineColorOfPlayer(int playerCount, int myIndex, int myColor, int playerIndex) {
    int seat = SeatOfPlayer(playerCount, myIndex, playerIndex);
    if (seat < 0) return -1;
    return (((myColor + seat) % 4) + 4) % 4;
}

int PlayerOfPanel(int panelIndex, int playerCount) {
    return (playerCount == 2 && panelIndex == 2) ? 1 : panelIndex;
}

std::optional<float> BoardRotationDegrees(GameMode mode, int myColorIndex) {
    if (mode == GameMode::OnlineFriend) return std::nullopt;
    return static_cast<float>(myColorIndex) * 90.0f;
}

BoardFrame BoardFrame::FromMarkers(Vec2 leftBottom, Vec2 rightTop) {
    BoardFrame f;
    f.squareSizeY = (leftBottom.y - rightTop.y) / 14;
    f.squareTop = rightTop.y;
    f.squareLeft = leftBottom.x;
    f.squareSizeX = (rightTop.x - leftBottom.x) / 14;
    return f;
}

namespace {
// Truncation toward zero that stays defined for NaN, infinities and values beyond int.
int TruncToInt(float v) {
    if (!std::isfinite(v)) return -1;
    if (v >= static_cast<float>(std::numeric_limits<int>::max()) ||
        v <= static_cast<float>(std::numeric_limits<int>::min()))
        return -1;
    return static_cast<int>(v);
}
}  // namespace

Vec2 BoardFrame::Loc2LocPos(Vec2 xy) const { return Loc2LocPos(TruncToInt(xy.x), TruncToInt(xy.y)); }

Loc BoardFrame::LocPos2Loc(Vec2 pos) const {
    return Loc{TruncToInt((pos.x - squareLeft) / squareSizeX), TruncToInt((pos.y - squareTop) / squareSizeY)};
}

}  // namespace ludo::Rules
