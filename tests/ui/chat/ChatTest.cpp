#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/json/Json.h"
#include "game/GameInfo.h"
#include "ui/chat/ChatMsg.h"
#include "ui/chat/ChatView.h"

namespace ludo {
namespace {

// A friend room of three: the local player sits at seat 1.
GameInfoPtr Room() {
    auto game = GameInfo::LoadFriend(1, 0, 100);
    const char* names[] = {"p0", "p1", "p2"};
    for (int seat = 0; seat < 3; ++seat)
        game->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(seat, names[seat], false));
    return game;
}

JObjectPtr Push(int type, int index, const std::string& msg) {
    JObjectPtr p = JObject::New();
    p->Add("type", type);
    p->Add("index", index);
    p->Add("msg", msg);
    return p;
}

TEST(ChatAllowance, SharedAllowanceEarnsOneMessageEveryTenSeconds) {
    struct Case {
        const char* name;
        std::vector<int64_t> sends;  // times of the messages sent before the try
        int64_t tryAt;
        bool allowed;
        int64_t wait;  // seconds to wait when refused
    };
    const Case cases[] = {
        {"a full allowance allows at once", {}, 1000, true, 0},
        {"three in a row are allowed", {1000, 1000}, 1000, true, 0},
        {"a fourth within 10 s is refused with the seconds left", {1000, 1000, 1000}, 1003, false, 7},
        {"a fourth right after the third waits the whole 10 s", {1000, 1000, 1000}, 1000, false, 10},
        {"after 10 s one more is allowed", {1000, 1000, 1000}, 1010, true, 0},
        {"progress counts from the last message only", {1000, 1000, 1000, 1010}, 1019, false, 1},
    };
    for (const Case& c : cases) {
        ChatAllowance a;
        for (int64_t t : c.sends) {
            ASSERT_FALSE(a.Check(t).has_value()) << c.name;
            a.Spend(t);
        }
        auto wait = a.Check(c.tryAt);
        EXPECT_EQ(!wait.has_value(), c.allowed) << c.name;
        if (wait) {
            EXPECT_EQ(*wait, c.wait) << c.name;
        }
    }
}

TEST(ChatAllowance, ThirtySecondsRefillsTheWholeAllowanceAndNoMore) {
    ChatAllowance a;
    for (int i = 0; i < 3; ++i) a.Spend(100);
    EXPECT_FALSE(a.Check(130).has_value());
    EXPECT_EQ(a.NowSendChatTimes, 3);
    ChatAllowance b;
    for (int i = 0; i < 3; ++i) b.Spend(100);
    b.Check(500);
    EXPECT_EQ(b.NowSendChatTimes, 3) << "capped at three however long the wait";
}

TEST(ChatHistory, ArrivalsRaiseTheRedPointAndReachTheDialogAsTheSettingSays) {
    struct Case {
        const char* name;
        int type;
        int seat;
        std::string msg;
        bool settingChat;
        bool redPoint, toDialog, fast;
        int fastIndex;
    };
    const Case cases[] = {
        {"another's text with chat on", 0, 0, "hi", true, true, true, false, -1},
        {"another's text with chat off still reaches the dialog", 0, 2, "hi", false, false, true, false, -1},
        {"an own text never raises the red point", 0, 1, "hi", true, false, true, false, -1},
        {"another's fast word with chat on", 1, 0, "3", true, false, false, true, 3},
        {"another's emoji with chat off is hidden", 2, 0, "4", false, false, false, false, 4},
        {"an own emoji shows with chat off", 2, 1, "4", false, false, false, true, 4},
        {"a fast word that is no number shows nowhere", 1, 0, "x3", true, false, false, false, -1},
        {"an unknown kind is only stored", 7, 0, "?", true, false, false, false, -1},
        {"a seat without a desk record is someone else's", 0, 3, "hi", true, true, true, false, -1},
    };
    for (const Case& c : cases) {
        auto game = Room();
        ChatHistory h;
        ChatArrival a = h.OnChatMsg(Push(c.type, c.seat, c.msg), *game, c.settingChat);
        ASSERT_TRUE(a.msg) << c.name;
        EXPECT_EQ(a.showRedPoint, c.redPoint) << c.name;
        EXPECT_EQ(a.addToDialog, c.toDialog) << c.name;
        EXPECT_EQ(a.showFastChat, c.fast) << c.name;
        EXPECT_EQ(a.fastIndex, c.fastIndex) << c.name;
        EXPECT_FALSE(a.msg->IsRead) << c.name;
        EXPECT_EQ(h.All().size(), 1u) << c.name;
    }
}

TEST(ChatHistory, MessagesKeepTheirSenderAndAreCleanedOfControls) {
    auto game = Room();
    ChatHistory h;
    auto own = h.OnChatMsg(Push(0, 1, "mine"), *game, true).msg;
    auto other = h.OnChatMsg(Push(0, 0, "hi\x1b[2J\xE2\x80\xAEthere"), *game, true).msg;
    auto stranger = h.OnChatMsg(Push(0, 5, "who"), *game, true).msg;
    EXPECT_TRUE(own->IsMe());
    EXPECT_FALSE(other->IsMe());
    EXPECT_EQ(other->Info->Name, "p0");
    EXPECT_EQ(other->Msg, "hi[2Jthere");
    EXPECT_FALSE(stranger->IsMe());
    EXPECT_EQ(stranger->Info, nullptr);
}

TEST(ChatHistory, AnUnreadablePushIsStoredNowhere) {
    auto game = Room();
    ChatHistory h;
    JObjectPtr noMsg = JObject::New();
    noMsg->Add("type", 0);
    noMsg->Add("index", 0);
    JObjectPtr wrongKind = Push(0, 0, "x");
    wrongKind->Add("index", "zero");
    EXPECT_EQ(h.OnChatMsg(noMsg, *game, true).msg, nullptr);
    EXPECT_EQ(h.OnChatMsg(wrongKind, *game, true).msg, nullptr);
    EXPECT_TRUE(h.All().empty());
}

TEST(ChatHistory, OnlyTextsAreListedForTheDialogInOrder) {
    auto game = Room();
    ChatHistory h;
    h.OnChatMsg(Push(0, 0, "a"), *game, true);
    h.OnChatMsg(Push(1, 0, "1"), *game, true);
    h.OnChatMsg(Push(0, 2, "b"), *game, true);
    auto texts = h.GetMsgsByType(0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Msg, "a");
    EXPECT_EQ(texts[1]->Msg, "b");
}

TEST(ChatView, ReopeningAddsOnlyWhatArrivedSinceAndResetStartsOver) {
    auto game = Room();
    ChatHistory h;
    ChatView v;
    h.OnChatMsg(Push(0, 0, "old"), *game, true);
    auto first = v.Open(h);
    ASSERT_EQ(first.size(), 1u);
    for (auto& m : first) v.Add(m);
    EXPECT_TRUE(first[0]->IsRead);

    h.OnChatMsg(Push(0, 0, "new1"), *game, true);
    h.OnChatMsg(Push(2, 0, "1"), *game, true);
    h.OnChatMsg(Push(0, 2, "new2"), *game, true);
    auto second = v.Open(h);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]->Msg, "new1");
    EXPECT_EQ(second[1]->Msg, "new2");
    for (auto& m : second) v.Add(m);
    EXPECT_TRUE(v.Open(h).empty()) << "nothing new: nothing added";

    v.Reset();
    EXPECT_FALSE(v.Opened());
    EXPECT_EQ(v.Open(h).size(), 3u) << "after a reset every text is handed over again";
}

TEST(ChatView, BubblesWiderThanTheLimitAreFixedAtIt) {
    struct Case {
        float fitted;
        std::optional<float> fixed;
    };
    const Case cases[] = {{120, std::nullopt}, {500, std::nullopt}, {500.5f, 500}, {1400, 500}};
    for (const Case& c : cases) EXPECT_EQ(ChatView::FixedWidth(c.fitted), c.fixed) << c.fitted;
}

}  // namespace
}  // namespace ludo
