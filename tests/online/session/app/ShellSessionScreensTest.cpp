// The session's screens on the real shell (the start scene on the headless engine): the wait
// indicator, and a table brought back after a relaunch.
#include <gtest/gtest.h>

#include "app/online/ShellSessionScreens.h"
#include "game/GameInfo.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "ui/dialogs/WaitTip.h"
#include "ui/support/ShellFixture.h"

namespace ludo::testing {
namespace {

// As the server sends it: the local player in seat 1 of a running two-player table.
constexpr const char* kDesk =
    R"({"id":"10000001","state":1,"mode":0,"bet":250,"nowIndex":0,"result":0,"moveList":[0,0,0,0,0,0,0,0],)"
    R"("myPlayer":{"id":42,"name":"Ann","avatar":3,"index":1,"online":true,"state":1},)"
    R"("players":[{"id":-2,"name":"Aisha","avatar":7,"index":0,"online":true,"robot":true,"state":2},)"
    R"({"id":42,"name":"Ann","avatar":3,"index":1,"online":true,"state":1}]})";

using ShellSessionScreensTest = ShellFixture;

TEST_F(ShellSessionScreensTest, TheWaitIndicatorStaysWhileAnyBlockingRequestIsOpen) {
    Start();
    auto& s = ShellSessionScreens::Ins();
    s.ShowWait();
    s.ShowWait();
    s.HideWait();
    EXPECT_TRUE(WaitTip::IsShowing());
    s.HideWait();
    EXPECT_FALSE(WaitTip::IsShowing());
    s.HideWait();  // one too many changes nothing
    s.ShowWait();
    EXPECT_TRUE(WaitTip::IsShowing());
    s.HideWait();
}

TEST_F(ShellSessionScreensTest, ATableBroughtBackAfterARelaunchOpensARankedBoardWithTheDeskPlayers) {
    Start();
    auto& s = ShellSessionScreens::Ins();
    EXPECT_FALSE(s.HasGameController());
    EXPECT_FALSE(s.BoardShowsOnlineGame());
    auto desk = std::make_shared<DeskInfo>(JObject::Parse(kDesk));
    s.RestoreTable(desk, 2, 250);
    d.Step(2);
    ASSERT_NE(Ludo::Ins(), nullptr) << d.Dump();
    const GameInfo& info = *Ludo::Info;
    // Ranked whatever the desk's own mode: a friend room comes back as a ranked table too.
    EXPECT_EQ(info.Mode, GameMode::OnlinePvp);
    EXPECT_EQ(info.MyIndex, 1);
    EXPECT_EQ(info.MyBet, 250);
    ASSERT_EQ(info.Players.size(), 2u);
    EXPECT_EQ(info.Players[0]->ColorIndex, 0);  // seat modulo 4
    EXPECT_EQ(info.Players[1]->ColorIndex, 2);  // the stored colour for the local seat
    EXPECT_EQ(info.DeskPlayers.size(), 2u);
    EXPECT_EQ(info.TempPlayers.size(), 2u);
    EXPECT_EQ(info.DeskInfo, desk);
    EXPECT_TRUE(s.HasGameController());
    EXPECT_TRUE(s.BoardShowsOnlineGame());

    s.BackToMainMenu();
    d.Step(2);
    EXPECT_FALSE(s.HasGameController());
    EXPECT_FALSE(Shown("GameBoard"));
}

}  // namespace
}  // namespace ludo::testing
