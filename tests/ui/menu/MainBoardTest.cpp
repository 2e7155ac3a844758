/*
 * Runs the main menu through simulated taps and stepped time, and checks what the player would
 * see: the countdown badge, the buttons, dialogs, balances, background and the game that gets
 * started. The main fixture puts a counting MenuEntries in place and marks the tutorial as done
 * before it calls Start, so that the menu stays on top. The tests then reach the live screens
 * through static pointers such as MainBoard::Ins and ModMenu::Ins, which makes Start a condition
 * for nearly everything else. A second fixture leaves the tutorial flag unset and lets each test
 * call Start, to cover the very first launch.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "economy/player/PlayerModule.h"
#include "economy/player/TimeUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/Image.h"
#include "foundation/config/ClientConfig.h"
#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/PlayerUI.h"
#include "game/rules/Defines.h"
#include "ui/FirstStartFixture.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MainBGManager.h"
#include "ui/menu/MenuReturn.h"
#include "ui/menu/MenuEntries.h"
#include "ui/menu/MoneyUI.h"
#include "ui/setup/ComputerEnterDialog.h"
#include "ui/setup/LocalEnterDialog.h"
#include "ui/setup/LocalEnterItem.h"

namespace ludo::testing {
namespace {

// Replaces the real entries and only counts, so a test can tell whether and how often the menu
// asked for the daily check or a banner.
struct CountingEntries : MenuEntries {
    int dailyChecks = 0, banners = 0, bannerHides = 0;
    void CheckDailyReward() override { ++dailyChecks; }
    void ShowBanner() override { ++banners; }
    void HideBanner() override { ++bannerHides; }
};

class MainBoardTest : public FirstStartFixture {
protected:
    CountingEntries entries;

    void SetUp() override {
        // Has to come before Start, because the menu already uses the entries when it is first
        // shown.
        MenuEntries::Set(&entries);
        // Without this flag Start goes directly into the tutorial game, as the MainBoardFirstStart
        // tests show.
        PlayerPrefsAES::SetBool(Defines::GameGuide, true);
        // The local game dialog overwrites these static names, so they are saved here and put back
        // in TearDown.
        saved_ = Defines::LocalPlayerNames;
        Start();
    }
    void TearDown() override {
        // MenuEntries holds a pointer to a member of this fixture, so it must be cleared before
        // the fixture is destroyed.
        MenuEntries::Set(nullptr);
        Defines::LocalPlayerNames = saved_;
    }
    MainBoard& Menu() { return *MainBoard::Ins; }
    Node* MenuNode(std::string_view path) { return Menu().GetNode()->Find(path); }
    // A path that matches no node returns false instead of crashing, so the test fails at its own
    // assertion.
    bool TapMenu(std::string_view path) {
        Node* n = MenuNode(path);
        return n && driver.Tap(n);
    }
    PlayerModule& Player() { return *Client::Ins->Get<PlayerModule>(ModuleSlot::Player); }
    ClientConfig& Config() { return *Client::Ins->Config; }
    // The badge is the node around the countdown text; hiding it hides the text as well.
    Node* Badge() { return Menu().txtADTime->GetNode()->Parent(); }

private:
    std::array<std::string, 4> saved_;
};

TEST_F(MainBoardTest, TheFreeDiamondCountdownRunsTwoMinutesFromTheLastVideo) {
    // With the last video set to now, the full 120 seconds are left. While they run, the button is
    // grey, the red dot is hidden and the rotation stands still.
    PlayerModule::SetLastWatchADTimeStamp(TimeUtil::Timestamp());
    Menu().ShowADTime();
    EXPECT_TRUE(Badge()->ActiveSelf());
    EXPECT_EQ(Menu().txtADTime->GetText(), "02:00");
    EXPECT_FALSE(Menu().goRedPoint->ActiveSelf());
    EXPECT_TRUE(Menu().btnAD->GetComponent<Image>()->grey);
    EXPECT_FALSE(Menu().tweenRotation->IsPlaying());

    // 120 - 119 leaves one second; the next second ends the wait, and all four signs switch over
    // without another call to ShowADTime.
    driver.RunFor(119);
    EXPECT_EQ(Menu().txtADTime->GetText(), "00:01");
    driver.RunFor(1);
    EXPECT_FALSE(Badge()->ActiveSelf());
    EXPECT_TRUE(Menu().goRedPoint->ActiveSelf());
    EXPECT_FALSE(Menu().btnAD->GetComponent<Image>()->grey);
    EXPECT_TRUE(Menu().tweenRotation->IsPlaying());
}

TEST_F(MainBoardTest, AVideoTimeInTheFutureKeepsCountingAndShowsMinutesAndSeconds) {
    struct Case {
        int64_t ahead;
        const char* label;
    };
    // The time left is 120 seconds plus the offset. 300 gives 420 seconds, or 07:00. 3600 gives
    // 3720 seconds, or 62 minutes, and the label drops the hour and shows 02:00. With -5 there are
    // 115 seconds left, and only the badge is checked.
    for (const Case& c : {Case{300, "07:00"}, Case{3600, "02:00"}, Case{-5, ""}}) {
        SCOPED_TRACE(c.ahead);
        PlayerModule::SetLastWatchADTimeStamp(TimeUtil::Timestamp() + c.ahead);
        Menu().ShowADTime();
        EXPECT_EQ(Badge()->ActiveSelf(), c.ahead > -120);
        if (*c.label) {
            EXPECT_EQ(Menu().txtADTime->GetText(), c.label);
        }
    }
}

TEST_F(MainBoardTest, TheRemoveAdsAndLikeButtonsFollowTheConfigurationAtOnce) {
    struct Case {
        bool vip, iap, pay, feedback;
        bool removeShown;
    };
    // The remove-ads button needs all three conditions: the player is not VIP, and both SupportIAP
    // and SupportPay are on. The like button depends on SupportFeedback alone.
    const Case cases[] = {
        {false, true, true, true, true},    {false, true, false, true, false}, {false, false, true, false, false},
        {true, true, true, false, false},   {false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vip) + std::to_string(c.iap) + std::to_string(c.pay) + std::to_string(c.feedback));
        Player().Me().IsVIP = c.vip;
        Config().SupportIAP = c.iap;
        Config().SupportPay = c.pay;
        Config().SupportFeedback = c.feedback;
        // The counter keeps growing over the rows, so the value before the change is remembered
        // and only an increase counts.
        int hides = entries.bannerHides;
        // Changing the fields does nothing by itself; this signal makes the menu read them again.
        // The checks follow without a driver step, so the update has to happen inside Emit.
        Config().OnChange.Emit();
        EXPECT_EQ(Menu().btnRemoveAD->GetNode()->ActiveSelf(), c.removeShown);
        EXPECT_EQ(Menu().goLike->ActiveSelf(), c.feedback);
        EXPECT_EQ(entries.bannerHides > hides, c.vip) << "a VIP player never sees a banner";
    }
}

TEST_F(MainBoardTest, WithoutANetworkEveryGatedEntryOnlySaysSo) {
    // Both switches are needed to show the remove-ads button, which is one of the gated entries
    // tapped below.
    Config().SupportIAP = Config().SupportPay = true;
    Config().OnChange.Emit();
    const char* gated[] = {"Modes/BtnOnline", "Modes/BtnFriend",     "Entries/BtnSign", "Entries/BtnLuckyTurn",
                           "Entries/BtnAD",   "Entries/BtnRemoveAD", "Top/Money/Coin",  "Top/Money/Diamond"};
    for (const char* path : gated) {
        SCOPED_TRACE(path);
        // The alert must be the only thing added. Comparing the count before and after catches a
        // dialog that opened underneath it.
        size_t groups = ModMenu::Ins->GroupCount();
        ASSERT_TRUE(TapMenu(path)) << driver.Dump();
        CommonDialog* alert = Top<CommonDialog>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->ContentText->GetText(), LocalizedUtil::T(LString::NET_DISABLE));
        EXPECT_EQ(ModMenu::Ins->GroupCount(), groups + 1) << "nothing else opens";
        // Closes the alert so that the next tap reaches the menu and the count starts from the
        // same level again.
        ModMenu::Ins->Back(true);
    }
    // The offline entries work.
    ASSERT_TRUE(TapMenu("Modes/BtnAI"));
    EXPECT_NE(Top<ComputerEnterDialog>(), nullptr);
    ModMenu::Ins->Back(true);
    ASSERT_TRUE(TapMenu("Modes/BtnLocal"));
    EXPECT_NE(Top<LocalEnterDialog>(), nullptr);
    ModMenu::Ins->Back(true);
    ASSERT_TRUE(TapMenu("Entries/BtnLike"));
    EXPECT_TRUE(log.Contains("StatEvent 点赞入口"));
    // The like entry logs its event but opens nothing, so the menu is still the top screen.
    EXPECT_EQ(Top<MainBoard>(), &Menu());
}

TEST_F(MainBoardTest, TheModeButtonsStartTheGameTheirDialogsReport) {
    ASSERT_TRUE(TapMenu("Modes/BtnAI"));
    ComputerEnterDialog* ai = Top<ComputerEnterDialog>();
    ASSERT_NE(ai, nullptr);
    // The dialog's handlers are called directly; what is tested is that the choices made there
    // arrive in Ludo::Info. The driver step after the start gives the game board time to open.
    ai->OnCountClick(4);
    ai->OnColorClick(1);
    ai->OnStartClick();
    driver.Step();
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(Ludo::Info->Mode, GameMode::LocalAi);
    EXPECT_EQ(Ludo::Info->PlayerCount, 4);
    EXPECT_EQ(Ludo::Info->Players[0]->ColorIndex, 1) << "the player takes the colour chosen";
    EXPECT_TRUE(log.Contains("StatEvent 单机_入口"));
    // The menu must be back on top before the next mode button can be tapped.
    ReturnToMenu();
    driver.Step();
    ASSERT_EQ(Top<MainBoard>(), &Menu());

    // Three players overwrite the first three remembered names and leave the fourth.
    Defines::LocalPlayerNames = {"Ann", "Bob", "Cy", "Di"};
    ASSERT_TRUE(TapMenu("Modes/BtnLocal"));
    LocalEnterDialog* local = Top<LocalEnterDialog>();
    ASSERT_NE(local, nullptr);
    local->toggle3->SetIsOn(true);
    local->items[0]->inputName->SetText("Eve");
    // An emptied name is stored as empty and not replaced by the old one. The second field is left
    // alone and still holds the remembered "Bob", so the result is Eve, Bob, an empty name and the
    // untouched Di.
    local->items[2]->inputName->SetText("");
    local->OnStartClick();
    driver.Step();
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(Ludo::Info->Mode, GameMode::LocalPvp);
    EXPECT_EQ(Ludo::Info->PlayerCount, 3);
    EXPECT_EQ(Defines::LocalPlayerNames, (std::array<std::string, 4>{"Eve", "Bob", "", "Di"}));
    EXPECT_TRUE(log.Contains("StatEvent 本地_入口"));
    ReturnToMenu();
    driver.Step();
    // The dialog shows the names entered for the last game.
    ASSERT_TRUE(TapMenu("Modes/BtnLocal"));
    // The dialog is looked up again after reopening instead of relying on the pointer from before
    // the game.
    local = Top<LocalEnterDialog>();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->items[0]->inputName->GetText(), "Eve");
}

TEST_F(MainBoardTest, AComputerGameShowsThePlayersOwnAvatarAndOtherAvatarsForTheComputers) {
    // The avatar is stored as a JSON value; number 4 is expected to appear as the sprite named "4"
    // on the player's own panel.
    Player().Me().Avatar = JToken::Create(4);
    Player().SaveMyInfo();
    ASSERT_TRUE(TapMenu("Modes/BtnAI"));
    ComputerEnterDialog* ai = Top<ComputerEnterDialog>();
    ASSERT_NE(ai, nullptr);
    ai->OnCountClick(4);
    ai->OnStartClick();
    driver.Step();
    ASSERT_NE(GameBoard::Ins, nullptr);
    ASSERT_NE(Ludo::Ins(), nullptr);
    // Gives a readable text instead of a crash when a panel or its image is missing, so the
    // failure message says what went wrong.
    auto avatarOf = [&](int panel) {
        PlayerUI* ui = Ludo::Ins()->Res->PlayerUIs[static_cast<size_t>(panel)];
        return ui && ui->imgAvatar ? ui->imgAvatar->SpriteName() : std::string("(no avatar image)");
    };
    EXPECT_EQ(avatarOf(0), "4");
    std::set<std::string> shown{avatarOf(0)};
    for (int i = 1; i < 4; ++i) {
        EXPECT_NE(avatarOf(i), "0") << "panel " << i << " shows the placeholder";
        shown.insert(avatarOf(i));
    }
    // A set keeps equal names once, so a size of 4 means that no computer shares a face with the
    // player or with another computer.
    EXPECT_EQ(shown.size(), 4u) << "every seat has its own face";
    ReturnToMenu();
}

TEST_F(MainBoardTest, TheMoneyBarShowsTheBalancesAndFollowsProfileSaves) {
    MoneyUI* money = MoneyUI::Ins;
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->txtCoin->GetText(), std::to_string(PlayerModule::Coin()));
    Player().SetCoin(1234567);
    Player().SetDiamond(42);
    // The save is what makes the bar refresh. The texts are read directly after it, with no driver
    // step in between.
    Player().SaveMyInfo();
    EXPECT_EQ(money->txtCoin->GetText(), "1234567");
    EXPECT_EQ(money->txtDiamond->GetText(), "42");
}

TEST_F(MainBoardTest, TheBackgroundDimsWhileAScreenCoversTheMenu) {
    MainBGManager* bg = MenuNode("Background")->GetComponent<MainBGManager>();
    ASSERT_NE(bg, nullptr);
    StartScreen::StartComputerGame();
    driver.Step();
    // The tolerance allows for 0.58 not being exact in floating point. Besides the dimming, the
    // nodes listed in hide are switched off while the game covers the menu, and both are undone on
    // return.
    EXPECT_NEAR(bg->flower->color.a, 0.58f, 1e-4);
    EXPECT_NEAR(bg->word->color.a, 0.58f, 1e-4);
    for (Node* n : bg->hide) EXPECT_FALSE(n->ActiveSelf());
    ReturnToMenu();
    driver.Step();
    EXPECT_FLOAT_EQ(bg->flower->color.a, 1);
    for (Node* n : bg->hide) EXPECT_TRUE(n->ActiveSelf());
}

TEST_F(MainBoardTest, TheDailyCheckRunsHalfASecondAfterEachShowOnceTheTutorialIsDone) {
    // Straight after Start the half second has not passed, so nothing may have been counted yet.
    EXPECT_EQ(entries.dailyChecks, 0) << log.All();
    driver.RunFor(0.6);
    EXPECT_EQ(entries.dailyChecks, 1);
    EXPECT_GT(entries.banners, 0) << "a player who is not VIP gets the banner";
    // Coming back from a game is a resume, not a show.
    StartScreen::StartComputerGame();
    driver.Step();
    ReturnToMenu();
    // One second is longer than the delay, so a second check would have shown up in the counter by
    // now.
    driver.RunFor(1);
    EXPECT_EQ(entries.dailyChecks, 1);
}

// Does not set the GameGuide flag and leaves Start to the tests, so that a test can prepare
// something before the launch.
class MainBoardFirstStart : public FirstStartFixture {
protected:
    CountingEntries entries;
    void SetUp() override { MenuEntries::Set(&entries); }
    void TearDown() override { MenuEntries::Set(nullptr); }
};

TEST_F(MainBoardFirstStart, OpensTheTutorialAtOnceWithoutTheDailyCheck) {
    Start();
    // The board is there as soon as Start returns, with no further step by the test.
    EXPECT_NE(GameBoard::Ins, nullptr);
    EXPECT_TRUE(GuideModule::Ins()->IsGuiding);
    // Runs past the half second after which the daily check would have come.
    driver.RunFor(1);
    EXPECT_EQ(entries.dailyChecks, 0);
}

TEST_F(MainBoardFirstStart, AGameAskedForOnTheCommandLineTakesTheTutorialsPlace) {
    // Has to be set before Start, where it is used in place of opening the tutorial, even though
    // the guide has not been played yet.
    ModMenu::SetStartAction([] { StartScreen::StartLocalGame(); });
    Start();
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(Ludo::Info->Mode, GameMode::LocalPvp);
    EXPECT_FALSE(GuideModule::Ins()->IsGuiding) << "the script plays only its own game";
    EXPECT_EQ(ModMenu::Ins->GroupCount(), 2u);
}

}  // namespace
}  // namespace ludo::testing
