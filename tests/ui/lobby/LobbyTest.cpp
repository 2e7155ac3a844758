// The lobby's stake steps and its flows from the player's choice to the board, with the requests
// recorded instead of sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameServices.h"
#include "game/LudoPlayer.h"
#include "online/fair/FairDice.h"
#include "ui/lobby/Lobby.h"
#include "ui/lobby/StakeSteps.h"

namespace ludo {
namespace {

// Runs the stake ladder without a dialog. Each case starts on 250 and applies its raises in order,
// then checks the stake and both grey states. With 600 coins the first raise reaches 500 and the
// second is refused without moving the stake.
TEST(StakeSteps, TheButtonsFollowTheCoinsHeld) {
    struct Case {
        const char* name;
        int64_t coin;
        // The expected result of each raise in turn; its length is also the number of raises made.
        std::vector<StakeSteps::Raise> raises;
        int stakeAfter;
        bool startGrey, raiseGrey;
    };
    const Case cases[] = {
        {"240 coins: opens on 250 with start grey", 240, {}, 250, true, true},
        {"600 coins: 250 to 500, then the coin offer", 600, {StakeSteps::Raise::Raised, StakeSteps::Raise::TooFewCoins}, 500, false, true},
        {"plenty: up to the last step and no further", 100000,
         {StakeSteps::Raise::Raised, StakeSteps::Raise::Raised, StakeSteps::Raise::Raised, StakeSteps::Raise::AtLast}, 5000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StakeSteps s;
        EXPECT_EQ(s.Stake(), 250);
        // The coins are passed in with each call, so the steps object keeps only the position on
        // the ladder.
        for (StakeSteps::Raise want : c.raises) EXPECT_EQ(s.RaiseStep(c.coin), want);
        EXPECT_EQ(s.Stake(), c.stakeAfter);
        EXPECT_EQ(s.StartGrey(c.coin), c.startGrey);
        // Grey has two causes: the next step costs more than the coins held, or there is no next
        // step, as on 5000 with 100000 coins.
        EXPECT_EQ(s.RaiseGrey(c.coin), c.raiseGrey);
    }
    StakeSteps s;
    s.LowerStep();
    EXPECT_EQ(s.Stake(), 50);
    EXPECT_FALSE(s.CanLower());
    // Lowering on the lowest step is harmless and leaves the stake at 50.
    s.LowerStep();
    EXPECT_EQ(s.Stake(), 50);
}

// Stands in for both the request layer and the screens, so a test sees what the lobby sent and
// what it opened in one object. Nothing is answered by itself: a test plays the server by calling
// a recorded callback.
class Recording : public GameServices, public LobbyScreens {
public:
    struct Request {
        std::string action;
        JObjectPtr param;
        RespFn onDone;
    };
    std::vector<Request> requests;
    std::vector<std::string> events;
    std::vector<int> modes;
    GameInfoPtr opened;
    int roomShown = 0, waitForHost = 0, coinsShort = 0, noRoom = 0;
    // Holds the host's start until a test calls it, which separates opening the room from getting
    // ready.
    std::function<void()> roomStart;

    void Req(std::string_view action, JObjectPtr param, bool, RespFn onDone, bool) override {
        requests.push_back({std::string(action), std::move(param), std::move(onDone)});
    }
    void OpenBoard(const GameInfoPtr& info, const DeskInfoPtr&) override { opened = info; }
    void ShowRoomNumber(const DeskInfoPtr&, std::function<void()> onStart) override {
        ++roomShown;
        roomStart = std::move(onStart);
    }
    void ShowWaitForHost() override { ++waitForHost; }
    void CoinsShort() override { ++coinsShort; }
    void NoSuchRoom() override { ++noRoom; }
    void Event(std::string_view name) override { events.emplace_back(name); }
    void StoreOnlineGameMode(int mode) override { modes.push_back(mode); }
};

// Builds a successful desk answer with seats numbered from 0 and ids from 1. The stake and the own
// seat are set by the caller.
GameResp Desk(int mySeat, int seats, int bet) {
    JArrayPtr players = JArray::New();
    for (int i = 0; i < seats; ++i) {
        JObjectPtr p = JObject::New();
        p->Add("id", i + 1);
        p->Add("index", i);
        players->Add(p);
    }
    JObjectPtr me = JObject::New();
    // Id 9 is not among the listed players in these tests, so the own seat can be matched by its
    // index only.
    me->Add("id", 9);
    me->Add("index", mySeat);
    JObjectPtr desk = JObject::Parse(R"({"id":"123456","state":0,"mode":0,"nowIndex":0})");
    desk->Add("bet", bet);
    desk->Add("myPlayer", me);
    desk->Add("players", players);
    return GameResp{true, desk, nullptr};
}

class LobbyTest : public ::testing::Test {
protected:
    // Declared before the lobby, which is built on it and must be destroyed first.
    Recording r;
    Lobby lobby{r};
    LobbyTest() { GameServices::Set(&r); }
    // The services pointer is global, so it is cleared before the recorder it points to goes away.
    ~LobbyTest() override { GameServices::Set(nullptr); }
};

TEST_F(LobbyTest, RankedJoinStoresTheModeSendsTheSeedAndGetsReadyOnTheBoard) {
    lobby.OnRankedChosen(4, 2, 500, false);
    // The mode is stored even when the coins fall short: four players store 1, two players store
    // 0.
    EXPECT_EQ(r.modes, std::vector<int>{1});
    EXPECT_TRUE(r.requests.empty()) << "short of coins: nothing is sent";

    lobby.OnRankedChosen(2, 2, 500, true);
    EXPECT_EQ(r.modes, (std::vector<int>{1, 0}));
    ASSERT_EQ(r.requests.size(), 1u);
    EXPECT_EQ(r.requests[0].action, "Desk.Join");
    EXPECT_EQ((*r.requests[0].param)["mode"]->AsInt(), 0);
    EXPECT_EQ((*r.requests[0].param)["bet"]->AsInt(), 500);
    // Copied out because the same seed is compared with the board's info and the ready request
    // later on.
    const std::string seed = (*r.requests[0].param)["clientSeed"]->AsString();
    EXPECT_TRUE(FairDice::IsClientSeed(seed));

    // The server seats the player at index 1 of 2, so the chosen colour 2 must end up on that seat
    // and not on the first.
    r.requests[0].onDone(Desk(1, 2, 500));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.opened->Mode, GameMode::OnlinePvp);
    EXPECT_EQ(r.opened->MyIndex, 1);
    EXPECT_EQ(r.opened->MyBet, 500);
    EXPECT_EQ(r.opened->ClientSeed, seed);
    ASSERT_EQ(r.opened->Players.size(), 2u);
    EXPECT_EQ(r.opened->Players[1]->ColorIndex, 2) << "the chosen colour for the own seat";
    EXPECT_EQ(r.opened->Players[0]->ColorIndex, 0);
    ASSERT_EQ(r.requests.size(), 2u);
    EXPECT_EQ(r.requests[1].action, "Desk.ChangeReady");
    EXPECT_TRUE((*r.requests[1].param)["ready"]->AsBool());
    EXPECT_EQ((*r.requests[1].param)["clientSeed"]->AsString(), seed) << "the same seed once the commitment is known";
    // Both choices log the entrance, including the one that sent nothing.
    EXPECT_EQ(r.events, (std::vector<std::string>{"联机_入口", "联机_入口"}));
}

TEST_F(LobbyTest, ARefusedOrMalformedJoinOpensNothing) {
    lobby.OnRankedChosen(2, 0, 250, true);
    r.requests[0].onDone(GameResp{false, nullptr, nullptr});
    lobby.OnRankedChosen(2, 0, 250, true);
    // Marked as successful but without players or an own seat, so the lobby has to check the
    // content as well as the success mark.
    r.requests[1].onDone(GameResp{true, JObject::Parse(R"({"id":"1"})"), nullptr});
    EXPECT_FALSE(r.opened);
    // The two requests are the joins themselves.
    EXPECT_EQ(r.requests.size(), 2u) << "no ready without a board";
}

TEST_F(LobbyTest, TheHostsRoomGetsReadyFromTheRoomNumberDialog) {
    // Choosing to join sends nothing yet, as the room number isn't known at this point.
    lobby.OnFriendChosen(false, 0);
    EXPECT_TRUE(r.requests.empty());
    lobby.OnFriendChosen(true, 1000);
    ASSERT_EQ(r.requests.size(), 1u);
    EXPECT_EQ(r.requests[0].action, "Desk.Create");
    EXPECT_EQ((*r.requests[0].param)["bet"]->AsInt(), 1000);
    r.requests[0].onDone(Desk(0, 1, 1000));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.opened->Mode, GameMode::OnlineFriend);
    EXPECT_EQ(r.roomShown, 1);
    EXPECT_EQ(r.requests.size(), 1u) << "ready waits for the host's start";
    // Plays the host pressing start in the room number dialog; only then does the second request
    // go out.
    r.roomStart();
    ASSERT_EQ(r.requests.size(), 2u);
    EXPECT_EQ(r.requests[1].action, "Desk.ChangeReady");
    EXPECT_EQ(r.events, (std::vector<std::string>{"好友_入口", "好友_创建房间"}));
}

TEST_F(LobbyTest, JoiningByNumber) {
    struct Case {
        const char* name;
        // A refusal carries its reason in the third field. Two known reasons lead to a notice
        // each; a reason that is not a string, or no reason at all, must pass without a notice or
        // a crash.
        GameResp answer;
        int noRoom, coinsShort;
        bool opened;
    };
    const Case cases[] = {
        {"no such room", GameResp{false, nullptr, JObject::Parse(R"({"action":"joinDeskNull"})")}, 1, 0, false},
        {"too few coins for the room", GameResp{false, nullptr, JObject::Parse(R"({"action":"joinCoinPoor"})")}, 0, 1, false},
        {"another refusal", GameResp{false, nullptr, JObject::Parse(R"({"action":7})")}, 0, 0, false},
        {"refused without EX", GameResp{false, nullptr, nullptr}, 0, 0, false},
        {"joined seat 2", Desk(2, 3, 5000), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, not replaced by another object, because the lobby and the global
        // services keep referring to this one.
        r = Recording{};
        lobby.JoinRoom(" 12 34 ");
        ASSERT_EQ(r.requests.size(), 1u);
        EXPECT_EQ(r.requests[0].action, "Desk.JoinPrivate");
        EXPECT_EQ((*r.requests[0].param)["id"]->AsString(), " 12 34 ") << "sent as typed";
        r.requests[0].onDone(c.answer);
        EXPECT_EQ(r.noRoom, c.noRoom);
        EXPECT_EQ(r.coinsShort, c.coinsShort);
        EXPECT_EQ(static_cast<bool>(r.opened), c.opened);
        if (!c.opened) continue;
        EXPECT_EQ(r.opened->MyBet, 5000) << "the room's stake";
        // No colour was chosen on this path, so each seat gets its index modulo 4.
        for (auto& p : r.opened->Players) EXPECT_EQ(p->ColorIndex, p->MyIndex % 4);
        // A guest is shown the wait for the host and still sends ready at once, while the host's
        // own ready waits for the start.
        EXPECT_EQ(r.waitForHost, 1);
        ASSERT_EQ(r.requests.size(), 2u);
        EXPECT_EQ(r.requests[1].action, "Desk.ChangeReady");
    }
}

}  // namespace
}  // namespace ludo
