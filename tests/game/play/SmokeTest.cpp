/*
 * Opens a two-player game against the computer, forces a six and checks that player 0's first
 * piece is then offered.
 */
#include "GameFixture.h"

namespace ludo::testing {
namespace {

class SmokeTest : public GameFixture {};

TEST_F(SmokeTest, OpensAndRolls) {
    Open(GameInfo::LoadAI(2, 0));
    EXPECT_TRUE(ludo->IsGamePlaying);
    EXPECT_EQ(Player(0).State, GameState::Start);
    ludo->OnGMClickDice(6);
    driver.RunFor(0.8);
    EXPECT_EQ(PieceOf(0, 0).State, PieceState::Wait);
}

}  // namespace
}  // namespace ludo::testing
