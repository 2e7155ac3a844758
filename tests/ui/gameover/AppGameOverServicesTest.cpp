// The program's own services of the game-over screens, on the real start-up.
#include <gtest/gtest.h>

#include "foundation/prefs/PlayerPrefsAES.h"
#include "ui/gameover/GameOverServices.h"
#include "ui/support/ShellFixture.h"

namespace ludo {
namespace {

class AppGameOverServicesTest : public testing::ShellFixture {};

// Play again joins a table of the count last chosen in the lobby, which keeps it encrypted.
TEST_F(AppGameOverServicesTest, PlayAgainReadsTheCountTheLobbyStored) {
    Start();
    EXPECT_EQ(AppGameOverServices().OnlineGameMode(), 0);
    for (int mode : {1, 0}) {
        PlayerPrefsAES::SetInt("OnlineGameMode", mode);
        EXPECT_EQ(AppGameOverServices().OnlineGameMode(), mode);
    }
}

}  // namespace
}  // namespace ludo
