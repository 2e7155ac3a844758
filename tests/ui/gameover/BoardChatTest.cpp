/*
 * Drives the shell's real board and chat dialog through a friend-room game and checks what the
 * player would see. A two-seat desk is built from JSON and put on show through GameBoard::Show.
 * Chat pushes then enter by the table's own handler, so the whole path from a push to the red dot
 * and the chat row is exercised. The installs done before each test change static state, which has
 * to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "foundation/json/Json.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "online/protocol/RPCMessage.h"
#include "ui/board/OnlineBoard.h"
#include "ui/chat/ChatDialog.h"
#include "ui/gameover/OnlineRuleDialog.h"
#include "ui/gameover/TableDialogs.h"
#include "ui/menu/MenuReturn.h"
#include "ui/start/ShellGameServices.h"
#include "ui/support/ShellFixture.h"

namespace ludo {
namespace {

// Seat 1 gives {"id":201,"index":1,"name":"Me"}. Only 0 and 1 are valid, since the name table has
// two entries.
std::string Seat(int i) {
    const char* names[] = {"Ann", "Me"};
    return R"({"id":)" + std::to_string(200 + i) + R"(,"index":)" + std::to_string(i) + R"(,"name":")" + names[i] + R"("})";
}

// A friend room of two on the real board, the local player at seat 1.
class BoardChat : public testing::ShellFixture {
protected:
    void SetUp() override {
        RegisterGameOverBehaviours();
        Start();
        OnlineBoard::Install();
        InstallTableDialogs();
        GameInfoPtr info = GameInfo::LoadFriend(1, 0, 100);
        for (int i = 0; i < 2; ++i) {
            info->Players.push_back(std::make_shared<LudoPlayer>(i, i, false, GameState::NotStart));
            info->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(JObject::Parse(Seat(i))));
        }
        // Seat 1 appears twice, as myPlayer and in the players list. Its index and the bet of 100
        // have to agree with the values given to LoadFriend above.
        auto desk = std::make_shared<DeskInfo>(JObject::Parse(R"({"id":"10000001","state":0,"mode":2,"bet":100,)"
                                                              R"("nowIndex":0,"myPlayer":)" +
                                                              Seat(1) + R"(,"players":[)" + Seat(0) + "," + Seat(1) + "]}"));
        info->DeskInfo = desk;
        GameBoard::Show(info, desk);
        d.Step(5);
    }
    void TearDown() override {
        if (ChatDialog::Existing()) ChatDialog::Existing()->ResetData();
        // Both hooks are static, so leaving them set would carry this fixture's board into
        // whichever test runs next.
        ShellGameServices::Use(nullptr);
        GameBoard::MakeTable = nullptr;
    }
    // Needs a board on show, because Current() is dereferenced unchecked. The step after the push
    // lets the screen catch up before the caller reads it.
    void Push(const std::string& param) {
        OnlineBoard::Current()->Table().OnChatMsg(RPCReq::Make(0, "Desk.OnChatMsg", JObject::Parse(param)));
        d.Step();
    }
};

TEST_F(BoardChat, TheBoardsChatButtonOpensTheTablesConversation) {
    ASSERT_NE(OnlineBoard::Current(), nullptr) << d.Dump();
    Push(R"({"type":0,"index":0,"msg":"hello\u202e there"})");
    EXPECT_TRUE(Shown("GameBoard/Chat/RedPoint"));
    ASSERT_TRUE(Tap("GameBoard/Chat"));
    d.Step(5);
    ASSERT_NE(ChatDialog::Ins, nullptr) << d.Dump();
    EXPECT_FALSE(Shown("GameBoard/Chat/RedPoint"));
    EXPECT_EQ(TextAt("Content/OtherChatItem/Frame/Msg"), "hello there");
    EXPECT_EQ(TextAt("Content/OtherChatItem/Name"), "Ann");
    // Index 1 is the local seat, so this line becomes a MyChatItem. It arrives while the dialog is
    // open, which is why no red dot may remain after closing.
    Push(R"({"type":0,"index":1,"msg":"mine"})");
    EXPECT_EQ(TextAt("Content/MyChatItem/Frame/Msg"), "mine");
    ASSERT_TRUE(Tap("ChatDialog/Frame/BtnClose"));
    d.Step(2);
    EXPECT_EQ(ChatDialog::Ins, nullptr);
    EXPECT_FALSE(Shown("GameBoard/Chat/RedPoint"));
}

TEST_F(BoardChat, ABoardFromThePoolShowsTheControlsOfItsNewMode) {
    // The same board object serves a game against the computer (the tutorial's, say) and then an
    // online table: each showing has its own mode's controls.
    const GameInfoPtr online = Ludo::Info;
    // Record and desk are held here so that the same pair can be shown again, whatever Ludo::Info
    // points to by then.
    const DeskInfoPtr desk = online->DeskInfo;
    // The second round starts from a board that has already been through both modes, so controls
    // left over from either would show up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ReturnToMenu();
        d.Step(5);
        ASSERT_TRUE(PlayComputer());
        d.Step(5);
        EXPECT_TRUE(Shown("GameBoard/HandsOfGod"));
        EXPECT_FALSE(Shown("GameBoard/Chat"));
        ReturnToMenu();
        d.Step(5);
        GameBoard::Show(online, desk);
        d.Step(5);
        EXPECT_TRUE(Shown("GameBoard/Chat")) << d.Dump();
        EXPECT_TRUE(Shown("GameBoard/Emoji"));
        EXPECT_FALSE(Shown("GameBoard/HandsOfGod"));
    }
}

TEST_F(BoardChat, TheOnlineRulesOpenAboveTheBoard) {
    OnlineRuleDialog::Show();
    d.Step(2);
    EXPECT_TRUE(Shown("OnlineRuleDialog/Frame/Content/Pages/Page1/Text"));
}

}  // namespace
}  // namespace ludo
