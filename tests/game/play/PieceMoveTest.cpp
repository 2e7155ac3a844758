/*
 * Plays single moves offline and checks the piece's logical step, its drawn position, the sounds
 * and whose turn follows. A typical test places the pieces with BoardFromSteps, forces a roll with
 * OnGMClickDice and runs the clock: the die takes 0.7 seconds, then the piece hops every 0.2.
 * Expected times are built from those two numbers with a little slack. BoardFromSteps takes four
 * steps per player in one flat list, 0 being the base and 57 the finish. Where one piece can move
 * it goes by itself; otherwise the test taps it.
 */
#include "GameFixture.h"

namespace ludo::testing {
namespace {

// The robot sits at seat 2 but is player index 1, so its pieces are PieceOf(1, k) and take entries
// 4 to 7 of the step lists.
class PieceMoveTest : public GameFixture {
protected:
    // Two players against the computer: the local player (human) at seat 0, the robot at seat 2.
    void SetUp() override { Open(GameInfo::LoadAI(2, 0)); }
};

// With everything still in the base, a six offers all four pieces, so nothing moves until one is
// tapped.
TEST_F(PieceMoveTest, ASixBringsAPieceOutOntoItsStartSquare) {
    ludo->OnGMClickDice(6);
    driver.RunFor(0.65);
    EXPECT_FALSE(PieceOf(0, 0).goWait->ActiveSelf()) << "offered only when the die stops";
    driver.RunFor(0.1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(PieceOf(0, k).State, PieceState::Wait) << k;
        EXPECT_TRUE(PieceOf(0, k).goWait->ActiveSelf()) << k;
    }
    EXPECT_EQ(services.Count("Audio/sfx_dice_roll"), 1);

    Piece& p = PieceOf(0, 0);
    TapPiece(p);
    // The step changes as soon as the piece is tapped, well before the drawing arrives. Logic that
    // reads Step therefore sees the target while the piece is still in the air.
    EXPECT_EQ(p.Step, 1) << "out of the base onto step 1, not step 6";
    EXPECT_EQ(services.Count("Audio/sfx_token_move"), 1);
    // Leaving the base moves the node under the board, and CellPos gives positions relative to
    // that parent.
    EXPECT_EQ(p.GetNode()->Parent(), ludo->LudoBoard->Rect);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(PieceOf(0, k).State, PieceState::Home) << "offers are taken back";
    EXPECT_EQ(Player(0).State, GameState::MyTurn);

    driver.RunFor(0.1);
    EXPECT_FALSE(Near(p.GetNode()->LocalPosition(), CellPos(0, 1))) << "still in the air";
    driver.RunFor(0.15);  // the last jump starts at 0.2 s and reports at once
    EXPECT_EQ(p.State, PieceState::Safe);
    EXPECT_TRUE(log.Contains("Enter Safe"));
    EXPECT_EQ(Player(0).State, GameState::Start) << "a six used gives another roll";
    EXPECT_TRUE(Panel(0).goTip->ActiveSelf());
    driver.RunFor(0.2);
    EXPECT_TRUE(Near(p.GetNode()->LocalPosition(), CellPos(0, 1)));
    // BoardPos holds a square per piece, with player * 4 + piece as its index, and must agree with
    // the piece's own Pos after a landing.
    EXPECT_EQ(ludo->BoardPos[0], p.Pos);
    EXPECT_EQ(services.Count("Audio/sfx_token_move"), 1);
}

TEST_F(PieceMoveTest, HopsOneSquareEveryFifthOfASecond) {
    ludo->BoardFromSteps({1, 0, 0, 0, 0, 0, 0, 0});
    // The robot rolls the moment the turn passes to it. A forced three cannot bring a piece out of
    // the base, so its turn adds no move sounds to the counts below.
    ludo->AIDices = kThree;
    ludo->OnGMClickDice(5);
    // The only movable piece moves by itself when the die stops at 0.7 s: hops at 0.7, 0.9, ...
    const struct { double at; int sounds; GameState mover; } checks[] = {
        {0.6, 0, GameState::MyTurn}, {0.8, 1, GameState::MyTurn}, {1.0, 2, GameState::MyTurn},
        {1.2, 3, GameState::MyTurn}, {1.6, 5, GameState::MyTurn}, {1.8, 5, GameState::End}};
    double now = 0;
    for (const auto& c : checks) {
        driver.RunFor(c.at - now);
        now = c.at;
        EXPECT_EQ(services.Count("Audio/sfx_token_move"), c.sounds) << "at " << c.at;
        EXPECT_EQ(Player(0).State, c.mover) << "at " << c.at;
    }
    EXPECT_EQ(PieceOf(0, 0).Step, 6);
    EXPECT_EQ(PieceOf(0, 0).State, PieceState::Normal);
    EXPECT_EQ(ludo->CurPlayerIndex, 1) << "a five without capture or finish passes the turn";
    EXPECT_EQ(Player(1).State, GameState::MyTurn) << "the computer rolls at once";
    driver.RunFor(0.2);
    EXPECT_TRUE(Near(PieceOf(0, 0).GetNode()->LocalPosition(), CellPos(0, 6)));
}

// The finish must be hit exactly: 52 + 6 = 58 is past 57 and is not offered, while 52 + 5 = 57 is
// played. The extra roll then comes from finishing, as a five alone would pass the turn.
TEST_F(PieceMoveTest, ReachingTheFinishGlowsAndGivesAnotherRoll) {
    ludo->BoardFromSteps({52, 0, 0, 0, 0, 0, 0, 0});
    ludo->OnGMClickDice(6);
    driver.RunFor(0.8);
    EXPECT_NE(PieceOf(0, 0).State, PieceState::Wait) << "a 6 from step 52 would pass the finish";
    // The six is still in play after the first half, so the game is restarted before the second
    // roll.
    ludo->RestartGame();
    ludo->BoardFromSteps({52, 0, 0, 0, 0, 0, 0, 0});
    ludo->OnGMClickDice(5);
    driver.RunFor(0.7 + 5 * 0.2 + 0.1);
    Piece& p = PieceOf(0, 0);
    EXPECT_EQ(p.Step, 57);
    EXPECT_EQ(p.State, PieceState::End);
    EXPECT_TRUE(p.goEffect->ActiveSelf());
    EXPECT_EQ(services.Count("Audio/sfx_end"), 1);
    EXPECT_TRUE(log.Contains("Piece 0已经达到终点"));
    EXPECT_EQ(Player(0).State, GameState::Start);
    // On the finish it is never offered again.
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(p.UpdateState(d), PieceState::End) << d;
}

TEST_F(PieceMoveTest, ACaptureFliesHomeWithRings) {
    // Seat 2's step 39 is seat 0's ring step 13.
    ludo->BoardFromSteps({10, 0, 0, 0, 39, 0, 0, 0});
    // Player 1's first piece. Steps of opposite seats on the same square differ by 26 here: 39 -
    // 26 = 13, which is where the mover arrives with 10 + 3.
    Piece& victim = PieceOf(1, 0);
    ASSERT_EQ(victim.Pos, Board::GetPlayerPoint(Defines::RoadsSq[13], 0));
    ludo->OnGMClickDice(3);
    // Stops 0.01 seconds after the landing is reported: the capture has been decided, yet the
    // victim has hardly left the square, so the distance measured below is nearly the whole
    // flight.
    driver.RunFor(0.7 + 3 * 0.2 + 0.01);
    EXPECT_EQ(PieceOf(0, 0).Step, 13);
    EXPECT_EQ(victim.Step, 0);
    EXPECT_EQ(victim.State, PieceState::Home);
    // Entry 4 is player 1's first piece, and 0 marks a piece in its base. The list is cleared at
    // the capture, not when the flight ends.
    EXPECT_EQ(ludo->BoardPos[4], 0);
    EXPECT_EQ(victim.GetNode()->Parent(), ludo->Res->Players[1]);
    EXPECT_EQ(services.Count("Audio/sfx_in_home"), 1);
    EXPECT_EQ(services.Count("Audio/sfx_fly"), 1);
    ASSERT_EQ(services.vibrations.size(), 1u);
    EXPECT_EQ(services.vibrations[0], std::make_pair(400, 3));
    EXPECT_EQ(Player(0).State, GameState::Start) << "a capture gives another roll";

    float distance = Vector3::Distance(victim.GetNode()->LocalPosition(), victim.homePos);
    ASSERT_GT(distance, 100);
    // The victim flies at 500 units a second, so the duration depends on the distance: 600 units
    // would take 1.2 seconds and leave 300 after half of it. The tolerance of 12 units below
    // equals 0.024 seconds of flight.
    double flight = distance / 500.0;
    EXPECT_TRUE(victim.goRotate.at(0)->ActiveSelf());
    driver.RunFor(flight / 2);
    EXPECT_NEAR(Vector3::Distance(victim.GetNode()->LocalPosition(), victim.homePos), distance / 2, 12);
    EXPECT_TRUE(victim.goRotate.at(0)->ActiveSelf());
    driver.RunFor(flight / 2 + 0.05);
    EXPECT_TRUE(Near(victim.GetNode()->LocalPosition(), victim.homePos));
    EXPECT_FALSE(victim.goRotate.at(0)->ActiveSelf()) << "the rings go when it lands";
}

TEST_F(PieceMoveTest, NoVibrationWhenItIsSwitchedOff) {
    services.vibrationSetting = false;
    ludo->BoardFromSteps({10, 0, 0, 0, 39, 0, 0, 0});
    ludo->OnGMClickDice(3);
    driver.RunFor(1.5);
    // Proves that the capture took place; without it an empty vibration list would say nothing.
    EXPECT_EQ(PieceOf(1, 0).Step, 0);
    EXPECT_TRUE(services.vibrations.empty());
}

// Plays a roll of three in each of the three situations that must not capture. The stack lists the
// mover first, and its size sets the scale: 0.6 for two pieces, 0.5 for three.
TEST_F(PieceMoveTest, SharedSquaresStackInsteadOfCapturing) {
    struct Case {
        const char* what;
        std::vector<int> steps;  // 4 per player
        int dice;
        int tap;                 // piece to tap when several may move, else -1
        std::vector<std::pair<int, int>> stack;  // (player, piece) in layout order
        float scale;
    };
    // In the first row 6 + 3 = 9 meets the opponent's 35 - 26 = 9. In the second 10 + 3 = 13 meets
    // two pieces on 39 - 26 = 13. In the third both own pieces can use the three, so one has to be
    // tapped.
    const Case cases[] = {
        {"safe square with one opponent", {6, 0, 0, 0, 35, 0, 0, 0}, 3, -1, {{0, 0}, {1, 0}}, 0.6f},
        {"two opponents form a block", {10, 0, 0, 0, 39, 39, 0, 0}, 3, -1, {{0, 0}, {1, 0}, {1, 1}}, 0.5f},
        {"own piece", {10, 13, 0, 0, 0, 0, 0, 0}, 3, 0, {{0, 0}, {0, 1}}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ludo->RestartGame();
        // All rows share one screen and one recorder, so sounds of an earlier row would be counted
        // again.
        services.sounds.clear();
        ludo->BoardFromSteps(c.steps);
        driver.RunFor(0.3);
        ludo->OnGMClickDice(c.dice);
        driver.RunFor(0.75);
        if (c.tap >= 0) TapPiece(PieceOf(0, c.tap));
        driver.RunFor(c.dice * 0.2 + 0.5);
        EXPECT_EQ(services.Count("Audio/sfx_in_home"), 0) << "nobody is captured";
        for (size_t k = 0; k < c.stack.size(); ++k) {
            Piece& p = PieceOf(c.stack[k].first, c.stack[k].second);
            EXPECT_NE(p.Step, 0);
            EXPECT_NEAR(ContentScale(p), c.scale, 1e-4) << "piece " << k;
            // The offset is applied to the content inside the piece, leaving the node itself on
            // the centre of the square.
            const Offset3& o = Defines::PieceMovePos[k % 4];
            EXPECT_TRUE(Near(ContentOffset(p), Vector3(o.x, o.y, 0))) << "piece " << k;
            EXPECT_TRUE(p.isSmall);
        }
    }
}

// A roll that led to this position would capture; placing the pieces directly must not. isSmall is
// set at once, while the scale takes a moment to reach 0.6.
TEST_F(PieceMoveTest, RebuildingAPositionStacksAtOnceWithoutCapture) {
    ludo->BoardFromSteps({13, 0, 0, 0, 39, 0, 0, 0});
    EXPECT_EQ(PieceOf(0, 0).Step, 13);
    EXPECT_EQ(PieceOf(1, 0).Step, 39);
    EXPECT_EQ(PieceOf(0, 0).State, PieceState::Normal);
    EXPECT_TRUE(PieceOf(0, 0).isSmall);
    driver.RunFor(0.25);
    EXPECT_NEAR(ContentScale(PieceOf(0, 0)), 0.6f, 1e-4);
    EXPECT_NEAR(ContentScale(PieceOf(1, 0)), 0.6f, 1e-4);
    EXPECT_TRUE(Near(PieceOf(0, 0).GetNode()->LocalPosition(), CellPos(0, 13)));
    EXPECT_EQ(services.Count("Audio/sfx_in_home"), 0);
    // Moving one of them away gives the one left behind its full size back.
    ludo->OnGMClickDice(2);
    // Die, two hops and half a second for both pieces to grow back to full size.
    driver.RunFor(0.7 + 0.4 + 0.5);
    EXPECT_EQ(PieceOf(0, 0).Step, 15);
    EXPECT_NEAR(ContentScale(PieceOf(1, 0)), 1.0f, 1e-4);
    EXPECT_NEAR(ContentScale(PieceOf(0, 0)), 1.0f, 1e-4);
}

// 55 + 4 = 59 lies past 57, so the move is refused as a whole instead of stopping at the finish.
// The callback still runs, and before any frame, so a caller waiting for the end of the move is
// not left hanging.
TEST_F(PieceMoveTest, AMoveThatWouldPassTheFinishIsRefused) {
    ludo->BoardFromSteps({55, 0, 0, 0, 0, 0, 0, 0});
    Piece& p = PieceOf(0, 0);
    bool done = false;
    p.MoveStep(4, [&] { done = true; });
    EXPECT_TRUE(log.ContainsError("Step Overflow"));
    EXPECT_TRUE(done);
    EXPECT_EQ(p.Step, 55);
}

}  // namespace
}  // namespace ludo::testing
