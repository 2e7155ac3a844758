/*
 * Checks the board geometry the game rules rest on: how a square number turns between seats, which
 * squares a piece passes, and which seat, colour and panel a player gets. Squares are plain ints
 * holding x in the low four bits and y above them, on a 15 by 15 grid. The early tests pin the
 * turn and the road seen from seat 0; the later ones build on both, comparing every seat with seat
 * 0. The last tests cover the mapping between cells and positions on the drawn board, and the
 * wrapping colour lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/rules/Defines.h"
#include "game/rules/Track.h"

namespace ludo::Rules {
namespace {

int Cell(int x, int y) { return Loc2Sq(x, y); }

TEST(Track, GetPlayerPointKnownSquares) {
    struct Case { int sq, index, players, expected; };
    // A quarter turn takes (x, y) to (y, 14 - x), so 22, which is (6, 1), becomes (1, 8). With two
    // players index 1 means a half turn, (14 - x, 14 - y), giving (8, 13). Square 103 is (7, 6),
    // one step from the centre, and turns to 118, (6, 7).
    const Case cases[] = {
        {22, 0, 4, Cell(6, 1)},  {22, 1, 4, Cell(1, 8)},   {22, 1, 2, Cell(8, 13)},
        {22, 2, 4, Cell(8, 13)}, {22, 3, 4, Cell(13, 6)},  {22, 2, 2, Cell(8, 13)},
        {103, 1, 4, 118},        {103, 2, 4, 135},         {103, 3, 4, 120},
        {103, 1, 3, 118},        {103, 1, 2, 135},         {103, 0, 2, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sq " << c.sq << " index " << c.index << " players " << c.players);
        EXPECT_EQ(GetPlayerPoint(c.sq, c.index, c.players), c.expected);
    }
}

// The rotation as written with single-precision trigonometry; the exact form must agree on the grid.
int FloatRotation(int sq, int index, int players) {
    // Only index 1 of a two-player game is special; the other indexes keep their quarter turns, so
    // there indexes 1 and 2 land on the same cell.
    float a = (players == 2 && index == 1) ? 3.14159265f : static_cast<float>(index) * 90.0f * 3.14159265f / 180.0f;
    float x = static_cast<float>(sq & 15), y = static_cast<float>(sq >> 4);
    // Rounding is needed because the float cosine of 90 degrees is tiny but not zero; a plain cast
    // could turn 7.9999995 into 7 and miss the cell.
    int nx = static_cast<int>(std::lround(std::cos(a) * (x - 7) + std::sin(a) * (y - 7) + 7));
    int ny = static_cast<int>(std::lround(std::sin(a) * (7 - x) + std::cos(a) * (y - 7) + 7));
    return nx + 16 * ny;
}

TEST(Track, GetPlayerPointMatchesTheRotationFormulaOnEveryCell) {
    for (int players = 2; players <= 4; ++players)
        for (int index = 0; index < 4; ++index)
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 15; ++x)
                    ASSERT_EQ(GetPlayerPoint(Cell(x, y), index, players), FloatRotation(Cell(x, y), index, players))
                        << "cell " << x << "," << y << " index " << index << " players " << players;
}

TEST(Track, RoadIsAConnectedPathOfDistinctCellsOnTheCross) {
    std::set<int> seen;
    for (int i = 0; i < TrackLength; ++i) {
        Loc c = Sq2Loc(Defines::RoadsSq[static_cast<size_t>(i)]);
        bool onCross = (c.x >= 6 && c.x <= 8) || (c.y >= 6 && c.y <= 8);
        EXPECT_TRUE(onCross && c.x <= 14 && c.y <= 14) << "step " << i;
        EXPECT_TRUE(seen.insert(Defines::RoadsSq[static_cast<size_t>(i)]).second) << "step " << i << " repeats a cell";
        if (i > 0) {
            Loc p = Sq2Loc(Defines::RoadsSq[static_cast<size_t>(i - 1)]);
            // The larger of the two axis distances must be 1, so diagonal steps count as
            // connected. The road needs them: from (6, 0) at step 0 to (0, 8) at step 13 is 6 + 8
            // = 14 cells along the axes, covered in 13 steps.
            EXPECT_EQ(std::max(std::abs(c.x - p.x), std::abs(c.y - p.y)), 1) << "gap before step " << i;
        }
    }
}

TEST(Track, SeatTracksFollowTheQuarterTurns) {
    struct Case { int seat; Loc start, base, homeFirst, homeLast, finish; };
    // Each row is seat 0's row turned by quarter turns, for example homeLast (7, 5) becomes (5,
    // 7), then (7, 9), then (9, 7).
    const Case cases[] = {
        {0, {6, 1}, {6, 0}, {7, 1}, {7, 5}, {7, 6}},
        {1, {1, 8}, {0, 8}, {1, 7}, {5, 7}, {6, 7}},
        {2, {8, 13}, {8, 14}, {7, 13}, {7, 9}, {7, 8}},
        {3, {13, 6}, {14, 6}, {13, 7}, {9, 7}, {8, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seat " << c.seat);
        EXPECT_EQ(PieceSquare(1, c.seat, 4), Loc2Sq(c.start));
        EXPECT_EQ(PieceSquare(0, c.seat, 4), Loc2Sq(c.base));
        EXPECT_EQ(PieceSquare(52, c.seat, 4), Loc2Sq(c.homeFirst));
        EXPECT_EQ(PieceSquare(56, c.seat, 4), Loc2Sq(c.homeLast));
        EXPECT_EQ(PieceSquare(57, c.seat, 4), Loc2Sq(c.finish));
        // The ring is shared: ring step i of this seat is ring step i + 13 * seat of seat 0.
        for (int i = 0; i < RingLength; ++i)
            EXPECT_EQ(PieceSquare(i, c.seat, 4), PieceSquare((i + 13 * c.seat) % RingLength, 0, 4)) << "ring step " << i;
    }
}

TEST(Track, HomeColumnsAndFinishesNeverTouchTheRingOrEachOther) {
    std::set<int> ring;
    // Seat 0 alone supplies the ring because the seats share its cells and differ only in where
    // they enter it.
    for (int i = 0; i < RingLength; ++i) ring.insert(PieceSquare(i, 0, 4));
    std::set<int> homes;
    for (int seat = 0; seat < 4; ++seat)
        for (int step = RingLength; step < TrackLength; ++step) {
            int sq = PieceSquare(step, seat, 4);
            EXPECT_EQ(ring.count(sq), 0u) << "seat " << seat << " step " << step;
            // The set is kept across seats, so a failed insert reveals a clash inside one home
            // column as well as between two seats.
            EXPECT_TRUE(homes.insert(sq).second) << "seat " << seat << " step " << step;
        }
}

TEST(Track, SafeSquaresAreTheSameEightCellsForEverySeat) {
    // Two groups of four, each closed under quarter turns: (6, 1), (1, 8), (8, 13), (13, 6) and
    // (2, 6), (6, 12), (12, 8), (8, 2). That is why the seat and the player count cannot change
    // the set.
    const std::set<int> expected = {Cell(6, 1), Cell(1, 8), Cell(8, 13), Cell(13, 6),
                                    Cell(2, 6), Cell(6, 12), Cell(12, 8), Cell(8, 2)};
    for (int players = 2; players <= 4; ++players)
        for (int seat = 0; seat < 4; ++seat) {
            std::set<int> cells;
            for (int step : Defines::SafeArea) cells.insert(PieceSquare(step, seat, players));
            EXPECT_EQ(cells, expected) << "seat " << seat << " players " << players;
            // And a ring step is safe exactly when its cell is one of them.
            for (int step = 0; step < RingLength; ++step)
                EXPECT_EQ(IsSafeStep(step), expected.count(PieceSquare(step, seat, players)) == 1)
                    << "seat " << seat << " step " << step;
        }
}

TEST(Track, StepOfSqAndStateOfStep) {
    for (int i = 0; i < TrackLength; ++i) EXPECT_EQ(StepOfSq(Defines::RoadsSq[static_cast<size_t>(i)]), i);
    // In order: a corner off the cross, the centre (7, 7), (15, 15) beyond the grid, and two
    // values that are no square at all.
    for (int off : {0, 7 + 16 * 7, 255, -1, 1000}) EXPECT_EQ(StepOfSq(off), -1) << off;

    struct Case { int step; PieceState state; };
    // Step 56, the last of the home column, is Normal rather than Safe; only step 57 counts as
    // End.
    const Case cases[] = {{0, PieceState::Home},  {1, PieceState::Safe},   {2, PieceState::Normal},
                          {48, PieceState::Safe}, {51, PieceState::Normal}, {56, PieceState::Normal},
                          {57, PieceState::End}};
    for (const Case& c : cases) EXPECT_EQ(StateOfStep(c.step), c.state) << "step " << c.step;
}

TEST(Track, SeatsPutTheLocalPlayerAtSeatZero) {
    struct Case { int players, myIndex; std::array<int, 4> seats; };
    // Seats count on from the local player modulo 4, even with three players: for local player 2,
    // player 0 sits at (0 - 2 + 4) % 4 = 2. Two players sit opposite, at 0 and 2. Entries past the
    // player count are -1.
    const Case cases[] = {
        {4, 0, {0, 1, 2, 3}}, {4, 2, {2, 3, 0, 1}}, {4, 3, {1, 2, 3, 0}},
        {2, 0, {0, 2, -1, -1}}, {2, 1, {2, 0, -1, -1}},
        {3, 0, {0, 1, 2, -1}},
        // Three players keep the gap of the empty seat where the server has it, so that every
        // client sees the same distances between the players' start squares.
        {3, 1, {3, 0, 1, -1}}, {3, 2, {2, 3, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, local " << c.myIndex);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(SeatOfPlayer(c.players, c.myIndex, p), c.seats[static_cast<size_t>(p)]) << "player " << p;
    }
    // A player count outside 2 to 4, or a local index not below the count, gives -1 instead of a
    // seat.
    EXPECT_EQ(SeatOfPlayer(1, 0, 0), -1);
    EXPECT_EQ(SeatOfPlayer(5, 0, 0), -1);
    EXPECT_EQ(SeatOfPlayer(4, 4, 0), -1);
}

TEST(Track, EveryClientSeesTheSameRelativePositions) {
    // The cell of a step must be the same for all clients up to the turn of their own board.
    for (int players = 2; players <= 4; ++players)
        for (int me = 0; me < players; ++me)
            for (int p = 0; p < players; ++p)
                for (int q = 0; q < players; ++q) {
                    // Taking differences cancels the turn of each client's board, and adding 4
                    // keeps the remainder from going negative. With three players and client 1,
                    // players 0 and 2 sit at 3 and 1: (1 - 3 + 4) % 4 = 2, the same as from seat 0
                    // to seat 2.
                    int dServer = (SeatOfPlayer(players, 0, q) - SeatOfPlayer(players, 0, p) + 4) % 4;
                    int dClient = (SeatOfPlayer(players, me, q) - SeatOfPlayer(players, me, p) + 4) % 4;
                    EXPECT_EQ(dServer, dClient) << players << " players, client " << me << ", " << p << " -> " << q;
                }
}

TEST(Track, OnlineColoursFollowTheSeats) {
    // The colour is the local player's colour plus the other player's seat, modulo 4: here 1 + 2 =
    // 3.
    EXPECT_EQ(OnlineColorOfPlayer(2, 0, 1, 1), 3);  // the opponent takes the opposite colour
    EXPECT_EQ(OnlineColorOfPlayer(2, 1, 3, 0), 1);
    EXPECT_EQ(OnlineColorOfPlayer(4, 2, 1, 3), 2);
    EXPECT_EQ(OnlineColorOfPlayer(4, 2, 1, 0), 3);
    EXPECT_EQ(OnlineColorOfPlayer(4, 2, 1, 1), 0);
    EXPECT_EQ(OnlineColorOfPlayer(4, 0, 0, 4), -1);
}

TEST(Track, PanelsAndBoardRotation) {
    // With two players the second one sits at seat 2, so panel 2 belongs to player 1; with four,
    // panel and player numbers agree.
    EXPECT_EQ(PlayerOfPanel(2, 2), 1);
    EXPECT_EQ(PlayerOfPanel(2, 4), 2);
    EXPECT_EQ(PlayerOfPanel(1, 2), 1);
    EXPECT_EQ(BoardRotationDegrees(GameMode::LocalAi, 2), 180.0f);
    EXPECT_EQ(BoardRotationDegrees(GameMode::OnlinePvp, 3), 270.0f);
    // No value differs from an angle of 0: this mode yields no rotation at all.
    EXPECT_EQ(BoardRotationDegrees(GameMode::OnlineFriend, 3), std::nullopt);
}

TEST(BoardFrameTest, CellsAndPositionsRoundTrip) {
    // Rows grow downward: the left-bottom marker lies below the right-top one.
    BoardFrame f = BoardFrame::FromMarkers({-280, -280}, {280, 280});
    // The markers are the centres of corner cells, so 560 units span 14 gaps, not 15 cells: 560 /
    // 14 = 40. The y size is negative because rows run down while y runs up.
    EXPECT_FLOAT_EQ(f.squareSizeX, 40);
    EXPECT_FLOAT_EQ(f.squareSizeY, -40);
    EXPECT_FLOAT_EQ(f.squareLeft, -280);
    EXPECT_FLOAT_EQ(f.squareTop, 280);
    EXPECT_EQ(f.Sq2LocPos(Cell(0, 14)), (Vec2{-280, -280}));
    // Fractions are dropped, not rounded: (7.9, 3.2) means cell (7, 3).
    EXPECT_EQ(f.Loc2LocPos(Vec2{7.9f, 3.2f}), f.Loc2LocPos(7, 3));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            Vec2 centre = f.Loc2LocPos(x, y);
            ASSERT_EQ(f.LocPos2Loc(centre), (Loc{x, y}));
            // A cell reaches 20 units each way from its centre, so an offset of 19 must still find
            // the same cell.
            ASSERT_EQ(f.LocPos2Loc({centre.x + 19, centre.y - 19}), (Loc{x, y}));
            ASSERT_EQ(f.LocPos2Sq(centre), Cell(x, y));
        }
    // Not clamped; truncation goes toward zero.
    EXPECT_EQ(f.LocPos2Loc({-300, 300}), (Loc{0, 0}));
    // 50 units before column 0's centre is one and a quarter cells out, giving -1, while the 20
    // units above still gave 0.
    EXPECT_EQ(f.LocPos2Loc({-330, 330}), (Loc{-1, -1}));
    EXPECT_EQ(f.LocPos2Loc({400, -400}), (Loc{17, 17}));
}

TEST(BoardFrameTest, DegenerateFrameGivesNoCell) {
    // Coinciding markers make the cell size zero, so no division can give a cell; even the marker
    // point itself must yield (-1, -1).
    BoardFrame f = BoardFrame::FromMarkers({10, 10}, {10, 10});
    EXPECT_EQ(f.LocPos2Loc({12, 3}), (Loc{-1, -1}));
    EXPECT_EQ(f.LocPos2Loc({10, 10}), (Loc{-1, -1}));
}

TEST(DefinesTest, PieceColourLookupWraps) {
    EXPECT_EQ(Defines::GetPieceColor(2), Defines::PieceColors4[2]);
    EXPECT_EQ(Defines::GetPieceColor(5), Defines::PieceColors4[1]);
    // In C++ -1 % 4 is -1, so a bare remainder would index before the table; the lookup must wrap
    // to 3.
    EXPECT_EQ(Defines::GetPieceColor(-1), Defines::PieceColors4[3]);
}

}  // namespace
}  // namespace ludo::Rules
