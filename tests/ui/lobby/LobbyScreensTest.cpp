// The lobby's screens on the shell: each template opens in every language and its buttons follow the
// coins held.
#include <gtest/gtest.h>

#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/GameInfo.h"
#include "game/Ludo.h"
#include "ui/lobby/BetFriendDialog.h"
#include "ui/lobby/LobbyDialogs.h"
#include "ui/lobby/OnlineEnterDialog.h"
#include "ui/lobby/RuleDialog.h"
#include "ui/lobby/TableInfoDialog.h"
#include "ui/support/ShellFixture.h"

namespace ludo::testing {
namespace {

class LobbyScreens : public ShellFixture {
protected:
    void SetCoins(int coins) { PlayerPrefsAES::SetInt(Defines::PlayerCoins, coins); }
    // Also false when the node isn't visible or has no Graphic, so a false result alone doesn't
    // prove that the button is there; the tap that follows does.
    bool Grey(std::string_view path) {
        Node* n = Visible(path);
        auto* g = n ? n->GetComponent<Graphic>() : nullptr;
        return g && g->grey;
    }
};

TEST_F(LobbyScreens, TheRankedSettingsFollowTheCoinsAndReportTheChoice) {
    Start();
    RegisterLobbyBehaviours();
    // 600 coins cover the stakes 250 and 500 but not 1000, which puts the limit one raise away
    // from the opening stake.
    SetCoins(600);
    std::vector<std::string> done;
    // Each report becomes one string of player count, colour, stake and whether the coins suffice,
    // so a whole choice is compared at once.
    OnlineEnterDialog::Show([&](int count, int color, int stake, bool canPay) {
        done.push_back(std::to_string(count) + "/" + std::to_string(color) + "/" + std::to_string(stake) + "/" + (canPay ? "pay" : "short"));
    });
    ASSERT_TRUE(Shown("OnlineEnterDialog/Frame/BtnStart"));
    EXPECT_EQ(TextAt("OnlineEnterDialog/Frame/Bet/Text"), "250");
    EXPECT_EQ(TextAt("OnlineEnterDialog/Frame/Reward/Text"), "500");
    EXPECT_FALSE(Grey("OnlineEnterDialog/Frame/BtnAdd"));
    ASSERT_TRUE(Tap("OnlineEnterDialog/Frame/BtnAdd"));
    EXPECT_EQ(TextAt("OnlineEnterDialog/Frame/Bet/Text"), "500");
    EXPECT_TRUE(Grey("OnlineEnterDialog/Frame/BtnAdd")) << "1000 is more than 600";
    // The grey button still takes the tap; what must not change is the stake, which stays at 500.
    ASSERT_TRUE(Tap("OnlineEnterDialog/Frame/BtnAdd"));
    EXPECT_EQ(TextAt("OnlineEnterDialog/Frame/Bet/Text"), "500");
    ASSERT_TRUE(Tap("OnlineEnterDialog/Frame/Counts/Count4"));
    // The reward is the stake times the number of players: 250 x 2 = 500 at the opening, 500 x 4 =
    // 2000 here.
    EXPECT_EQ(TextAt("OnlineEnterDialog/Frame/Reward/Text"), "2000");
    ASSERT_TRUE(Tap("OnlineEnterDialog/Frame/Colors/C3"));
    ASSERT_TRUE(Tap("OnlineEnterDialog/Frame/BtnStart"));
    EXPECT_EQ(done, std::vector<std::string>{"4/3/500/pay"});
    EXPECT_FALSE(Shown("OnlineEnterDialog/Frame"));

    // Ten coins short of the opening stake, so the start button is grey from the beginning.
    SetCoins(240);
    OnlineEnterDialog::Show([&](int count, int color, int stake, bool canPay) {
        done.push_back(std::to_string(count) + "/" + std::to_string(color) + "/" + std::to_string(stake) + "/" + (canPay ? "pay" : "short"));
    });
    EXPECT_EQ(TextAt("OnlineEnterDialog/Frame/Bet/Text"), "250") << "every opening starts on 250";
    EXPECT_TRUE(Grey("OnlineEnterDialog/Frame/BtnStart"));
    ASSERT_TRUE(Tap("OnlineEnterDialog/Frame/BtnStart"));
    // Being short is reported too, not swallowed, and the count and colour are back at 2 and 0
    // after the earlier choice of 4 and 3.
    EXPECT_EQ(done.back(), "2/0/250/short");
    EXPECT_TRUE(Shown("OnlineEnterDialog/Frame")) << "the settings stay under the coin notice";
}

TEST_F(LobbyScreens, TheOtherScreensOpen) {
    Start();
    RegisterLobbyBehaviours();
    SetCoins(100);
    std::vector<std::pair<bool, int>> friendDone;
    BetFriendDialog::Show([&](bool create, int stake) { friendDone.emplace_back(create, stake); }, nullptr);
    ASSERT_TRUE(Shown("BetFriendDialog/Frame/BtnJoin"));
    ASSERT_TRUE(Tap("BetFriendDialog/Frame/BtnStart"));
    // Untouched, the dialog reports joining a room, which carries no stake.
    EXPECT_EQ(friendDone, (std::vector<std::pair<bool, int>>{{false, 0}}));
    // Lowering the stake also switches the choice from joining to creating: one step down from 250
    // gives 50, reported with create set to true.
    ASSERT_TRUE(Tap("BetFriendDialog/Frame/BtnSub"));
    ASSERT_TRUE(Tap("BetFriendDialog/Frame/BtnStart"));
    EXPECT_EQ(friendDone.back(), (std::pair<bool, int>{true, 50}));
    ASSERT_TRUE(Tap("BetFriendDialog/Frame/BtnHelp"));
    EXPECT_TRUE(Shown("RuleDialog/Frame/Item0/Body"));

    Ludo::Info = GameInfo::LoadOnline(0, 0, 250);
    // Only the number of entries matters here: four seats at 250 give a win of 1000.
    Ludo::Info->Players.resize(4);
    TableInfoDialog::Show();
    EXPECT_EQ(TextAt("TableInfoDialog/Frame/Fee/Value"), "250");
    EXPECT_EQ(TextAt("TableInfoDialog/Frame/Win/Value"), "1000");
    EXPECT_EQ(TextAt("TableInfoDialog/Frame/Players/Value"), "4 players");
    // The game info is static and would otherwise stay behind for later tests.
    Ludo::Info = nullptr;
}

}  // namespace
}  // namespace ludo::testing
