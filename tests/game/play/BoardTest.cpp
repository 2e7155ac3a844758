#include "GameFixture.h"

namespace ludo::testing {
namespace {

class BoardTest : public GameFixture {};

TEST_F(BoardTest, CellsAndScreenPointsMapBothWays) {
    Open(GameInfo::LoadAI(4, 0));
    Board& b = *ludo->LudoBoard;
    EXPECT_EQ(b.Loc2LocPos(0, 0), Vector2(-490, -490)) << "row 0 at the bottom";
    EXPECT_EQ(b.Sq2LocPos(Defines::RoadsSq[57]), b.Loc2LocPos(7, 6));
    EXPECT_EQ(b.LocPos2Loc(b.Loc2LocPos(3, 11) + Vector2(10, 10)), (Rules::Loc{3, 11}));
    EXPECT_EQ(Board::Sq2Loc(103), Vector2(7, 6));
    EXPECT_EQ(Board::Loc2Sq(Vector2(7.9f, 6.2f)), 103);
    // A tap on the drawn cell names that cell.
    Vector2 world = b.Rect->WorldMatrix().Apply(b.Sq2LocPos(Defines::RoadsSq[20]));
    EXPECT_EQ(b.ScreenPos2Sq(driver.GetEngine().WorldToScreen(world)), Defines::RoadsSq[20]);
}

TEST_F(BoardTest, TheComputerPrefersASafeSquareOverRunningAhead) {
    Open(GameInfo::LoadAI(2, 0));
    // Player 1 sits at seat 2; its pieces on its own steps 6 and 30.
    ludo->BoardFromSteps({0, 0, 0, 0, 6, 30, 0, 0});
    ludo->AIDices = kThree;
    ludo->OnGMClickDice(3);  // nothing of player 0 can move: the computer's turn
    driver.RunFor(0.75);
    ASSERT_EQ(ludo->CurPlayerIndex, 1);
    driver.RunFor(0.75);
    EXPECT_TRUE(log.Contains("AI--------> 选择可以进安全区的棋子，走0棋子"));
    EXPECT_EQ(PieceOf(1, 0).Step, 9);
    EXPECT_EQ(PieceOf(1, 1).Step, 30);
}

}  // namespace
}  // namespace ludo::testing
