#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UI.h"
#include "foundation/json/Json.h"
#include "game/Ludo.h"
#include "ui/chat/ChatDialog.h"
#include "ui/support/ShellFixture.h"

namespace ludo {
namespace {

// The board's side as the chat dialog sees it: its history, allowance and red point.
class FakeBoard : public ChatBoard {
public:
    ChatHistory history;
    ChatAllowance allowance;
    bool redPoint = false;
    bool settingChat = true;
    int64_t now = 1000;
    std::vector<std::string> sent, events;
    bool answerOk = true;
    GameInfoPtr game;

    const ChatHistory& History() const override { return history; }
    ChatAllowance& Allowance() override { return allowance; }
    bool CheckSendChat() override { return !allowance.Check(now).has_value(); }
    void ShowChatRedPoint(bool show) override { redPoint = show; }
    GameMode Mode() const override { return game->Mode; }
    void Req(const std::string& action, JObjectPtr param, std::function<void(bool)> onDone) override {
        sent.push_back(action + ":" + param->Get("msg")->AsString());
        if (onDone) onDone(answerOk);
    }
    void Event(const std::string& id) override { events.push_back(id); }
    int64_t NowSeconds() const override { return now; }
    void SetAvatar(Node*, const DeskPlayerInfo&) override {}

    // A push from the server, routed as the board routes it.
    void Arrive(int seat, const std::string& text, int type = 0) {
        JObjectPtr p = JObject::New();
        p->Add("type", type);
        p->Add("index", seat);
        p->Add("msg", text);
        ChatDialog::Deliver(*this, history.OnChatMsg(p, *game, settingChat));
    }
};

class ChatOnStack : public testing::ShellFixture {
protected:
    void SetUp() override {
        RegisterChatBehaviours();
        Start();
        board.game = GameInfo::LoadFriend(1, 0, 100);
        board.game->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(0, "Ann", false));
        board.game->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(1, "Me", false));
    }
    void TearDown() override {
        if (ChatDialog::Existing()) ChatDialog::Existing()->ResetData();
    }
    ChatDialog* Open() {
        ChatDialog::Show(board);
        d.Step(5);
        return ChatDialog::Ins;
    }
    void Close() {
        ChatDialog::Ins->OnCloseClick();
        d.Step(2);
    }
    std::vector<std::string> Bubbles() const {
        std::vector<std::string> out;
        Node* content = ChatDialog::Existing()->transContent;
        for (size_t i = 0; i < content->ChildCount(); ++i) {
            Node* b = content->Child(i);
            if (b->IsDestroyed()) continue;
            std::string who = b->Find("Name") ? b->Find("Name")->GetComponent<Text>()->GetText() + ": " : "me: ";
            out.push_back(who + b->Find("Frame/Msg")->GetComponent<Text>()->GetText());
        }
        return out;
    }
    FakeBoard board;
};

using Strings = std::vector<std::string>;

TEST_F(ChatOnStack, ReopeningAddsExactlyTheTextsThatArrivedWhileClosed) {
    board.Arrive(0, "hello");
    ASSERT_NE(Open(), nullptr) << d.Dump();
    EXPECT_EQ(Bubbles(), Strings{"Ann: hello"});
    EXPECT_FALSE(board.redPoint) << "opening hides the red point";
    Close();
    EXPECT_EQ(ChatDialog::Ins, nullptr);
    board.Arrive(0, "one");
    board.Arrive(0, "7", 1);  // a fast word never reaches the dialog
    board.Arrive(0, "two");
    EXPECT_TRUE(board.redPoint);
    Open();
    EXPECT_EQ(Bubbles(), (Strings{"Ann: hello", "Ann: one", "Ann: two"}));
    EXPECT_FALSE(board.redPoint);
}

TEST_F(ChatOnStack, ATextWhileOpenIsAddedAtOnceAndClosingHidesTheRedPoint) {
    Open();
    board.Arrive(0, "now");
    EXPECT_EQ(Bubbles(), Strings{"Ann: now"});
    EXPECT_TRUE(board.history.All().back()->IsRead);
    Close();
    EXPECT_FALSE(board.redPoint);
}

TEST_F(ChatOnStack, OwnTextsComeBackAsOwnBubblesWithoutName) {
    Open();
    board.Arrive(1, "mine");
    EXPECT_EQ(Bubbles(), Strings{"me: mine"});
    EXPECT_FALSE(board.redPoint);
}

TEST_F(ChatOnStack, WithChatOffTextsReachTheDialogButRaiseNoRedPoint) {
    board.settingChat = false;
    board.Arrive(0, "quiet");
    EXPECT_FALSE(board.redPoint);
    Open();
    EXPECT_EQ(Bubbles(), Strings{"Ann: quiet"});
}

TEST_F(ChatOnStack, SendingUsesTheSharedAllowance) {
    ChatDialog* dialog = Open();
    dialog->inputField->SetText("");
    dialog->SendMsg();
    EXPECT_TRUE(board.sent.empty()) << "an empty input sends nothing";
    EXPECT_EQ(board.allowance.NowSendChatTimes, 3) << "and uses nothing";

    for (const char* t : {"a", "b", "c", "d"}) {
        dialog->inputField->SetText(t);
        dialog->SendMsg();
    }
    EXPECT_EQ(board.sent, (Strings{"Desk.SendChat:a", "Desk.SendChat:b", "Desk.SendChat:c"}));
    EXPECT_EQ(dialog->inputField->GetText(), "d") << "refused: the text stays in the field";
    EXPECT_EQ(board.events, (Strings{"好友_发送聊天", "好友_发送聊天", "好友_发送聊天"}));
    EXPECT_TRUE(Bubbles().empty()) << "shown only when the server sends it back";

    board.now += 10;
    board.answerOk = false;
    dialog->SendMsg();
    EXPECT_EQ(board.sent.size(), 4u);
    EXPECT_EQ(dialog->inputField->GetText(), "d") << "a failed send keeps the text";
}

TEST_F(ChatOnStack, LongTextsWrapAtTheBubbleLimit) {
    Open();
    board.Arrive(0, "short");
    board.Arrive(0, std::string(400, 'w'));
    d.Step(3);
    Node* content = ChatDialog::Existing()->transContent;
    Node* shortFrame = content->Child(0)->Find("Frame");
    Node* longFrame = content->Child(1)->Find("Frame");
    EXPECT_LT(shortFrame->Size().x, ChatView::MaxBubbleWidth);
    EXPECT_FLOAT_EQ(longFrame->Size().x, ChatView::MaxBubbleWidth);
    EXPECT_GT(longFrame->Size().y, shortFrame->Size().y) << "the long text takes more lines";
}

TEST_F(ChatOnStack, ResetEmptiesTheViewForANewGame) {
    board.Arrive(0, "old game");
    Open();
    Close();
    ChatDialog::Existing()->ResetData();
    d.Step();
    board.history.Clear();
    board.Arrive(0, "new game");
    Open();
    EXPECT_EQ(Bubbles(), Strings{"Ann: new game"});
}

}  // namespace
}  // namespace ludo
