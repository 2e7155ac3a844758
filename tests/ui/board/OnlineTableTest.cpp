// The table side of an online board on the headless engine: the desk pushes through a router as
// the session delivers them, the counters and buttons, and the check of the table's dice.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/Piece.h"
#include "game/play/GameFixture.h"
#include "online/fair/FairDice.h"
#include "ui/board/OnlineTable.h"

namespace ludo::testing {
namespace {

// Drives an online table without a network: server pushes go in through a router, and the outcome
// is read from the game info, the board's widgets and recorded calls. RecordingScreens takes the
// place of the surrounding screens and notes what the table asks of them, with a clock the tests
// set by hand. OpenTable builds matching player lists, the board and the table, and then attaches
// it to the router; Push hands it one message. Requests to the server are collected in services,
// where a test answers them by calling onDone. Tests that loop over cases tear down the table
// before the board.
class RecordingScreens : public TableScreens {
public:
    std::vector<std::string> toasts, events, alerts, roomUpdates;
    std::function<void()> alertConfirm;
    int64_t now = 1000;
    int backToMenu = 0, storeOpened = 0;
    bool roomOpen = false;

    void Alert(const std::string& text, std::function<void()> onConfirm) override {
        // The confirm action is kept instead of run, so a test can check the state before the
        // player's tap and then make the tap itself.
        alerts.push_back(text);
        alertConfirm = std::move(onConfirm);
    }
    void Toast(const std::string& text) override { toasts.push_back(text); }
    // Returns the key with its argument, such as "UI_GAMEBOARD_5(1)", so the checks do not depend
    // on any translation.
    std::string Text(std::string_view key, std::string_view arg0) override {
        return arg0.empty() ? std::string(key) : std::string(key) + "(" + std::string(arg0) + ")";
    }
    void BackToMainMenu() override { ++backToMenu; }
    void Event(std::string_view name) override { events.emplace_back(name); }
    int64_t NowSeconds() override { return now; }
    bool RoomDialogOpen() override { return roomOpen; }
    void UpdateRoomDialog(bool enable, const std::string& bottom) override {
        roomUpdates.push_back(std::string(enable ? "on " : "off ") + bottom);
    }
    void OpenDiamondStore() override { ++storeOpened; }
};

// Seat 1 becomes {"id":101,"name":"P1","index":1}, so names and ids still tell the players apart
// after their seats are renumbered.
std::string SeatJson(int i) {
    return R"({"id":)" + std::to_string(100 + i) + R"(,"name":"P)" + std::to_string(i) + R"(","index":)" + std::to_string(i) + "}";
}

class OnlineTableTest : public GameFixture {
protected:
    RPCRouter router;
    RecordingScreens screens;
    // Declared after the router and the screens it is given, so it is destroyed before them.
    std::unique_ptr<OnlineTable> table;
    GameInfoPtr info;

    // A table as the lobby opens it: `players` seats so far, the local player in `mySeat`.
    void OpenTable(GameMode mode, int mySeat, int players, int bet = 250) {
        info = mode == GameMode::OnlinePvp ? GameInfo::LoadOnline(mySeat, 0, bet) : GameInfo::LoadFriend(mySeat, 0, bet);
        // The dice test lists this same value as the client seed of seat 0; the two must stay
        // equal for its rolls to check out.
        info->ClientSeed = "00112233445566778899aabbccddeeff";
        std::string seats;
        // The two lists run in parallel: position i in both is seat i. The table has to keep them
        // the same length and order.
        for (int i = 0; i < players; ++i) {
            info->Players.push_back(std::make_shared<LudoPlayer>(i, i % 4, false, GameState::NotStart));
            info->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(JObject::Parse(SeatJson(i))));
            seats += (i ? "," : "") + SeatJson(i);
        }
        // The desk text carries a fixed bet of 250, which matches the default argument; the game
        // mode is taken from info.
        auto desk = std::make_shared<DeskInfo>(JObject::Parse(R"({"id":"10000001","state":0,"mode":0,"bet":250,"nowIndex":0,"myPlayer":)" +
                                                              SeatJson(mySeat) + R"(,"players":[)" + seats + "]}"));
        info->DeskInfo = desk;
        Open(info);
        table = std::make_unique<OnlineTable>(info, desk, screens);
        table->Attach(router);
        table->OnShow();
    }
    // Tests read the effects straight after the call, without running the engine in between.
    void Push(std::string action, std::string_view param) {
        router.Dispatch(RPCReq::Make(0, std::move(action), JObject::Parse(param)));
    }
    std::vector<int> Seats() const {
        std::vector<int> out;
        for (auto& d : info->DeskPlayers) out.push_back(d->Index);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& d : info->DeskPlayers) out.push_back(d->Name);
        return out;
    }
    // A panel without a robot mark counts as not showing one.
    bool BotShown(int player) { return Panel(player).goBot && Panel(player).goBot->ActiveSelf(); }
};

TEST_F(OnlineTableTest, ASeatEmptiedBeforeTheStartRenumbersTheRest) {
    struct Case {
        const char* name;
        const char* action;
        const char* param;
        std::vector<std::string> names;
        int myIndex;
    };
    // The local player sits in seat 2 of four. When seat 1 goes, the later seats move down and the
    // local index becomes 1; when seat 3 goes, it stays 2. A seat number that is absent or that
    // nobody holds changes nothing.
    const Case cases[] = {
        {"seat 1 leaves", "Desk.OnPlayerLeave", R"({"leave":true,"index":1})", {"P0", "P2", "P3"}, 1},
        {"seat 1 drops out", "Desk.OnPlayerDisconnect", R"({"index":1})", {"P0", "P2", "P3"}, 1},
        {"a seat after mine", "Desk.OnPlayerLeave", R"({"leave":true,"index":3})", {"P0", "P1", "P2"}, 2},
        {"a seat nobody holds", "Desk.OnPlayerLeave", R"({"leave":true,"index":7})", {"P0", "P1", "P2", "P3"}, 2},
        {"a push missing its seat", "Desk.OnPlayerLeave", R"({"leave":true})", {"P0", "P1", "P2", "P3"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenTable(GameMode::OnlinePvp, 2, 4);
        Push(c.action, c.param);
        EXPECT_EQ(Names(), c.names);
        // The expected seats are simply 0, 1, 2 and so on, whatever number was vacated.
        std::vector<int> seats(c.names.size());
        for (size_t i = 0; i < seats.size(); ++i) seats[i] = static_cast<int>(i);
        EXPECT_EQ(Seats(), seats) << "seats equal list positions";
        ASSERT_EQ(info->Players.size(), c.names.size());
        for (size_t i = 0; i < info->Players.size(); ++i) EXPECT_EQ(info->Players[i]->MyIndex, static_cast<int>(i));
        EXPECT_EQ(info->MyIndex, c.myIndex) << "the local player follows its own seat";
        EXPECT_EQ(ludo->Res->txtJoinCounts->GetText(), "UI_GAMEBOARD(" + std::to_string(c.names.size()) + ")");
        // The pot follows the players still seated: three of them at 250 show 750.
        EXPECT_EQ(ludo->Res->txtWin->GetText(), std::to_string(250 * c.names.size()));
        // The table goes first because it works on this board. The step after Destroy lets the
        // engine finish the removal before the next case opens a new board.
        table.reset();
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }
}

TEST_F(OnlineTableTest, JoinsFillTheTableAndTheHostsRoomDialog) {
    OpenTable(GameMode::OnlineFriend, 0, 1);
    screens.roomOpen = true;
    Push("Desk.OnPlayerJoin", R"({"player":)" + SeatJson(1) + "}");
    Push("Desk.OnPlayerJoin", R"({"player":)" + SeatJson(2) + "}");
    EXPECT_EQ(Names(), (std::vector<std::string>{"P0", "P1", "P2"}));
    EXPECT_EQ(info->Players[2]->ColorIndex, 2);
    // One update for each join, counting the guests without the host: two seated players give 1,
    // three give 2.
    EXPECT_EQ(screens.roomUpdates, (std::vector<std::string>{"on UI_GAMEBOARD_5(1)", "on UI_GAMEBOARD_5(2)"}));
    EXPECT_FALSE(ludo->Res->goMatching->ActiveSelf()) << "friend rooms show no matching panel";
    EXPECT_FALSE(ludo->Res->txtWin->GetNode()->Parent()->ActiveSelf()) << "nor a pot";
}

TEST_F(OnlineTableTest, TheStartTakesTheStakeOnceAndStartsTheGame) {
    OpenTable(GameMode::OnlinePvp, 1, 2);
    EXPECT_TRUE(ludo->Res->goMatching->ActiveSelf());
    EXPECT_TRUE(ludo->Res->txtWin->GetNode()->Parent()->ActiveSelf());
    Push("Desk.OnStart", R"({"index":1})");
    // The stake leaves the shown balance at the start, not when the table opens.
    EXPECT_EQ(services.coinAdded, -250);
    EXPECT_FALSE(ludo->Res->goMatching->ActiveSelf());
    EXPECT_TRUE(ludo->IsGamePlaying);
    EXPECT_EQ(ludo->CurPlayerIndex, 1);
    EXPECT_EQ(Player(1).State, GameState::Start);
    // Position on screen is relative to the local player: seat 1 is the local seat here, so it
    // gets position 0.
    EXPECT_EQ(Player(1).MyPosIndex, 0) << "the local player sits at the bottom";
}

TEST_F(OnlineTableTest, DuringAGameADropOutChangesNothingAndALeaverGoesHome) {
    OpenTable(GameMode::OnlinePvp, 0, 4);
    Push("Desk.OnStart", R"({"index":0})");
    // Before the start this same push would free the seat. Once the game runs, the player stays in
    // it.
    Push("Desk.OnPlayerDisconnect", R"({"index":2})");
    EXPECT_EQ(info->Players.size(), 4u);
    EXPECT_FALSE(Player(2).IsRemoved);
    // With "leave" false the push is not a departure, so only the next one marks the player as
    // removed.
    Push("Desk.OnPlayerLeave", R"({"leave":false,"index":3})");
    EXPECT_FALSE(Player(3).IsRemoved);
    Push("Desk.OnPlayerLeave", R"({"leave":true,"index":3})");
    EXPECT_TRUE(Player(3).IsRemoved);
    // The leaver is marked rather than erased, because later pushes address the seats by index.
    EXPECT_EQ(info->Players.size(), 4u) << "seats keep their numbers once the game runs";
}

TEST_F(OnlineTableTest, RobotMarks) {
    OpenTable(GameMode::OnlinePvp, 0, 4);
    Push("Desk.OnStart", R"({"index":1})");
    // A low value is planted so that the reset to 15 can be seen.
    Panel(1).nowTimeLeft = 3;
    Push("Desk.OnRobotStart", R"({"index":1})");
    EXPECT_TRUE(BotShown(1));
    EXPECT_EQ(Panel(1).nowTimeLeft, 15) << "the seat to move gets a fresh turn timer";
    EXPECT_FALSE(info->IsRobotPlaying);
    EXPECT_TRUE(screens.events.empty());

    Push("Desk.OnRobotStart", R"({"index":0})");
    EXPECT_TRUE(BotShown(0));
    EXPECT_TRUE(info->IsRobotPlaying);
    EXPECT_EQ(screens.events, (std::vector<std::string>{"联机_托管"}));

    Push("Desk.OnPlayerStopRobot", R"({"index":1})");
    EXPECT_FALSE(BotShown(1));
    // A stop pushed for the local seat does not clear the flag; OnStopRobotClick does, and it does
    // so without waiting for an answer to its request.
    Push("Desk.OnPlayerStopRobot", R"({"index":0})");
    EXPECT_TRUE(info->IsRobotPlaying) << "only the local stop clears the local flag";

    table->OnStopRobotClick();
    EXPECT_FALSE(info->IsRobotPlaying);
    ASSERT_FALSE(services.requests.empty());
    EXPECT_EQ(services.requests.back().action, "Game.StopRobot");

    // Seats nobody holds are logged and skipped.
    Push("Desk.OnRobotStart", R"({"index":9})");
    Push("Desk.OnPlayerStopRobot", R"({"index":-1})");
    EXPECT_TRUE(log.ContainsError("no player 9"));
}

TEST_F(OnlineTableTest, PushesForATableTheClientIsNotAt) {
    OpenTable(GameMode::OnlinePvp, 0, 2);
    // Another game has taken the screen (the player went back and opened an offline game).
    GameInfoPtr other = GameInfo::LoadAI(2, 0);
    // The table object and its router entries are still there, so it must notice by itself that
    // the current game is no longer its own.
    Ludo::Info = other;
    Push("Desk.OnStart", R"({"index":0})");
    Push("Game.OnDice", R"({"dice":6,"index":1,"roll":1})");
    EXPECT_EQ(services.coinAdded, 0) << "no stake taken for a table whose board is gone";
    EXPECT_FALSE(ludo->IsGamePlaying && Ludo::Info == info);
    // The table's own info is put back, so the pushes below can be ignored only because the table
    // itself is gone.
    Ludo::Info = info;
    // Once the table itself has gone, its router entries reach nothing.
    table.reset();
    // The router outlives the table, so its remaining entries must not touch the destroyed object.
    Push("Desk.OnStart", R"({"index":0})");
    Push("Desk.OnDeskDelete", "{}");
    EXPECT_EQ(services.coinAdded, 0);
    EXPECT_TRUE(screens.alerts.empty());
}

TEST_F(OnlineTableTest, ADeletedTableAsksThenLeaves) {
    OpenTable(GameMode::OnlineFriend, 0, 2);
    Push("Desk.OnDeskDelete", "{}");
    ASSERT_EQ(screens.alerts, (std::vector<std::string>{"UI_GAMEBOARD_6"}));
    // The alert alone does nothing further; leaving the desk and going back to the menu both wait
    // for the confirmation.
    EXPECT_EQ(screens.backToMenu, 0);
    screens.alertConfirm();
    EXPECT_EQ(screens.backToMenu, 1);
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests[0].action, "Desk.Leave");
    EXPECT_EQ(services.requests[0].param, "{}");
    EXPECT_FALSE(services.requests[0].block);
}

TEST_F(OnlineTableTest, FastChatSpendsTheSharedAllowance) {
    OpenTable(GameMode::OnlinePvp, 0, 2);
    struct Step {
        int64_t at;
        bool sent;
        const char* toast;
    };
    // The number in the toast is the seconds left until 10 s after the last send: 1003 + 10 - 1006
    // is 7, and 1013 + 10 - 1014 is 9. At 1044, 31 s after the send at 1013, all three sends are
    // available again.
    const Step steps[] = {
        {1000, true, nullptr}, {1001, true, nullptr}, {1003, true, nullptr},
        {1006, false, "UI_GAMEBOARD_4(7)"},  // three in a row, then 10 s from the last
        {1013, true, nullptr},               // one earned
        {1014, false, "UI_GAMEBOARD_4(9)"},
        {1044, true, nullptr}, {1045, true, nullptr}, {1046, true, nullptr},  // full again after 30 s
    };
    size_t sent = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        screens.now = s.at;
        screens.toasts.clear();
        table->OnSendFastWord(3);
        if (s.sent) ++sent;
        // A refused send must not produce a request, so the total grows only on steps marked as
        // sent.
        EXPECT_EQ(services.requests.size(), sent);
        if (s.toast) {
            EXPECT_EQ(screens.toasts, std::vector<std::string>{s.toast});
        }
    }
    EXPECT_EQ(services.requests[0].action, "Desk.SendChat");
    EXPECT_EQ(services.requests[0].param, R"({"type":1,"msg":"3"})");
    EXPECT_TRUE(services.requests[0].block);
    // Seven requests went out but only this one is answered, so the single event shows that it is
    // recorded on the answer, not on sending.
    services.requests[0].onDone(GameResp{true, nullptr, nullptr});
    EXPECT_EQ(screens.events, (std::vector<std::string>{"联机_发送表情"}));
    // The last three steps used up the allowance; without the reset the emoji would be refused.
    table->Allowance().Reset();
    table->OnSendEmoji(4);
    EXPECT_EQ(services.requests.back().param, R"({"type":2,"msg":"4"})");
}

TEST_F(OnlineTableTest, QuickPhrasesShowOnTheSendersPanelUnlessChatIsOff) {
    struct Case {
        const char* name;
        bool setting;
        int sender;
        bool shown;
    };
    const Case cases[] = {
        {"another player's, chat on", true, 1, true},
        {"another player's, chat off", false, 1, false},
        {"the player's own, chat off", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenTable(GameMode::OnlinePvp, 0, 2);
        Push("Desk.OnStart", R"({"index":0})");
        services.settingChat = c.setting;
        Push("Desk.OnChatMsg", R"({"type":1,"index":)" + std::to_string(c.sender) + R"(,"msg":"2"})");
        // An emoji message whose text is no number must still be kept in the history, without
        // upsetting the panel check below.
        Push("Desk.OnChatMsg", R"({"type":2,"index":1,"msg":"not a number"})");
        EXPECT_EQ(table->Chat().All().size(), 2u) << "every message is kept";
        PlayerUI& panel = Panel(c.sender);
        // The frame pointer may be null, which counts as not shown.
        EXPECT_EQ(panel.goFastChatFrame && panel.goFastChatFrame->ActiveSelf(), c.shown);
        table.reset();
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }
}

TEST_F(OnlineTableTest, CheatDicePricesAndChoices) {
    OpenTable(GameMode::OnlinePvp, 0, 2);
    Push("Desk.OnStart", R"({"index":0})");
    // Three diamonds cover the first cheat at 1 but not the third at 4.
    services.diamond = 3;
    EXPECT_EQ(ludo->Res->txtLeftCheat->GetText(), "x5");
    EXPECT_EQ(ludo->Res->txtCheatDiamond->GetText(), "1");

    table->OnCheatClick();
    EXPECT_TRUE(ludo->Res->IsCheatShown());
    // Picking a value leaves three entries in Dices instead of six, and picking the same value
    // again brings back the six. The panel stays open through both, which is why the next
    // OnCheatClick closes it.
    table->OnCheatValueClick(2);
    EXPECT_TRUE(ludo->UseCheat);
    EXPECT_EQ(ludo->Dices.size(), 3u);
    EXPECT_EQ(screens.events, (std::vector<std::string>{"联机_使用上帝之手"}));
    table->OnCheatValueClick(2);
    EXPECT_FALSE(ludo->UseCheat) << "the chosen value again restores the normal die";
    EXPECT_EQ(ludo->Dices.size(), 6u);
    table->OnCheatClick();
    EXPECT_FALSE(ludo->Res->IsCheatShown()) << "a second tap closes the panel";

    // The prices seen in this test are 1 with no cheat used, 4 after two and 16 after four: two to
    // the power of the cheats used.
    ludo->CheatTimes = 2;  // the third cheat costs 4
    table->OnCheatClick();
    EXPECT_EQ(screens.toasts, std::vector<std::string>{"UI_GAMEBOARD_3"});
    EXPECT_EQ(screens.storeOpened, 1);

    ludo->CheatTimes = 4;
    services.diamond = 16;
    // CheatTimes and the diamonds were set directly, so the label has to be refreshed by hand.
    table->RefreshCheat();
    EXPECT_EQ(ludo->Res->txtCheatDiamond->GetText(), "16");
    // With all five cheats used, the tap opens neither the panel nor the store, so the store count
    // stays at 1.
    ludo->CheatTimes = 5;
    table->OnCheatClick();
    EXPECT_FALSE(ludo->Res->IsCheatShown()) << "five cheats a game";
    EXPECT_EQ(screens.storeOpened, 1);
}

TEST_F(OnlineTableTest, TheReconnectingNoticeStaysUntilTheNextLogin) {
    OpenTable(GameMode::OnlineFriend, 0, 2);
    Push("Desk.OnStart", R"({"index":0})");
    table->OnFrame(true);
    EXPECT_FALSE(ludo->Res->goMatching->ActiveSelf());
    // The argument tells whether the connection is up. Its loss borrows the matching panel for the
    // notice and hides the player count.
    table->OnFrame(false);
    EXPECT_TRUE(ludo->Res->goMatching->ActiveSelf());
    EXPECT_EQ(ludo->Res->txtMatch->GetText(), "Reconnecting...");
    EXPECT_FALSE(ludo->Res->txtJoinCounts->GetNode()->ActiveSelf());
    // A restored connection is not enough, since the session still has to log in; OnConnect is
    // what removes the notice.
    table->OnFrame(true);
    EXPECT_TRUE(ludo->Res->goMatching->ActiveSelf()) << "until the login answer";
    table->OnConnect();
    EXPECT_FALSE(ludo->Res->goMatching->ActiveSelf());
}

// The server's side of the table's dice, drawn as the server draws them.
struct ServerDice {
    FairDice::Seed seed{};
    std::vector<std::string> clientSeeds;
    std::unique_ptr<FairDice::Drawer> drawer;
    ServerDice(std::vector<std::string> seeds) : clientSeeds(std::move(seeds)) {
        // The seed follows a fixed pattern, starting 1, 8, 15, so every run draws the same faces.
        for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(i * 7 + 1);
        // The table id goes into the draw as well and must equal the id in OpenTable's desk text,
        // or honest rolls would fail the check.
        drawer = std::make_unique<FairDice::Drawer>(seed, "10000001", clientSeeds);
    }
    // Only the commitment to the seed is sent at the start. The seed itself follows with the
    // result, when the client can compare the two.
    std::string StartPush(int first) const {
        std::string seeds;
        for (size_t i = 0; i < clientSeeds.size(); ++i) seeds += (i ? ",\"" : "\"") + clientSeeds[i] + "\"";
        return R"({"index":)" + std::to_string(first) + R"(,"diceCommit":")" + FairDice::Commit(seed) + R"(","clientSeeds":[)" + seeds + "]}";
    }
    // Draws from the faces of a roll without a cheat, so it fits only rolls for which no cheat die
    // was chosen.
    int Face(int roll) const { return drawer->Face(roll, FairDice::Faces(FairDice::NoCheat)); }
};

TEST_F(OnlineTableTest, EveryRollSeenIsCheckedAgainstTheRevealedSeed) {
    struct Case {
        const char* name;
        int tamperRoll;  // 0: none
        bool ok;
    };
    const Case cases[] = {{"honest rolls", 0, true}, {"the second roll changed", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The services outlive a case, and the check below expects exactly one request.
        services.requests.clear();
        OpenTable(GameMode::OnlinePvp, 0, 2);
        ServerDice server({"00112233445566778899aabbccddeeff", ""});
        Push("Desk.OnStart", server.StartPush(0));
        EXPECT_EQ(table->Verifier().GetState(), FairDiceVerifier::State::Committed);
        // Roll 1: the local player's, its face from the dice answer.
        ludo->OnClickDice(0);
        ASSERT_EQ(services.requests.size(), 1u);
        const int face1 = server.Face(1);
        services.requests[0].onDone(GameResp{true, JInt::New(0), JObject::Parse(R"({"dice":)" + std::to_string(face1) + R"(,"roll":1})")});
        // Gives the roll time to play out, so that the face has settled before it is read.
        driver.RunFor(0.8);
        EXPECT_EQ(Player(0).CurDice(), face1);
        // Roll 2: the other player's, from the push.
        Push("Game.OnTurnEnd", "{}");
        int face2 = server.Face(2);
        // Yields a different face that is still valid: 3 becomes 4 and 6 becomes 1. The push
        // therefore looks normal, and only the seed can show the change.
        if (c.tamperRoll == 2) face2 = face2 % 6 + 1;
        Push("Game.OnDice", R"({"dice":)" + std::to_string(face2) + R"(,"roll":2,"index":1})");
        // No verdict is possible before the seed is revealed, even though both rolls are already
        // known.
        EXPECT_FALSE(table->DiceVerdict());
        Push("Game.OnFinish", R"({"winner":1,"diceSeed":")" + FairDice::Hex(server.seed) + "\"}");
        ASSERT_TRUE(table->DiceVerdict());
        EXPECT_EQ(table->DiceVerdict()->ok, c.ok) << table->DiceVerdict()->why;
        if (!c.ok) {
            EXPECT_EQ(table->DiceVerdict()->failedRoll, c.tamperRoll);
        }
        EXPECT_EQ(services.gameOvers, std::vector<int>{1}) << "the result opens with the verdict ready";
        services.gameOvers.clear();
        table.reset();
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }
}

TEST_F(OnlineTableTest, ATurnStartThatComesAfterTheLocalRollLeavesTheRollStanding) {
    OpenTable(GameMode::OnlinePvp, 0, 2);
    Push("Desk.OnStart", R"({"index":0})");
    ludo->OnClickDice(0);
    ASSERT_EQ(services.requests.size(), 1u);
    // The server granted this turn before the roll reached it; its push comes after the roll left.
    Push("Game.OnTurnStart", R"({"index":0})");
    // The answer arrives after the turn push, which must not have reset the roll still waiting for
    // it.
    services.requests[0].onDone(GameResp{true, JInt::New(0), JObject::Parse(R"({"dice":4,"roll":1})")});
    driver.RunFor(0.8);
    EXPECT_EQ(Player(0).CurDice(), 4) << "the face is shown";
    EXPECT_EQ(Player(0).State, GameState::MyTurn);
    // A second request here would mean that the late push had started the turn over.
    EXPECT_EQ(services.requests.size(), 1u) << "the turn is not offered again";
}

TEST_F(OnlineTableTest, TheResultWaitsForTheLastHopToLand) {
    OpenTable(GameMode::OnlinePvp, 0, 2);
    Push("Desk.OnStart", R"({"index":0})");
    ludo->OnClickDice(0);
    ASSERT_EQ(services.requests.size(), 1u);
    services.requests[0].onDone(GameResp{true, JInt::New(0), JObject::Parse(R"({"dice":6,"roll":1})")});
    driver.RunFor(0.8);
    Piece* piece = Player(0).MyPieces()[0];
    // The six lets a piece leave its start, so the piece waits for the player's choice.
    ASSERT_EQ(piece->State, PieceState::Wait);
    piece->OnPointClick(nullptr);
    ASSERT_TRUE(piece->IsMoving());
    // The result arrives in the middle of the hop and has to be held back, not dropped: it must
    // open once the piece has landed.
    Push("Game.OnFinish", R"({"winner":1})");
    EXPECT_TRUE(services.gameOvers.empty()) << "not over a piece still hopping";
    driver.RunFor(3.5);
    EXPECT_FALSE(piece->IsMoving());
    EXPECT_EQ(services.gameOvers, std::vector<int>{1});
}

TEST_F(OnlineTableTest, PushesOutOfOrderAreSkipped) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> pushes;
        int64_t coins;  // the change to the shown balance (stake 250, two players)
        size_t players;
        std::vector<int> gameOvers;
    };
    // The stake of 250 is taken at the start and the pot of 2 x 250 is paid to the winner, so a
    // won game ends at +250. Paying a repeated result twice would give 750. The early join names
    // seat 3 while the next free one is 2, so it is skipped.
    const Case cases[] = {
        {"a repeated start takes the stake once", {{"Desk.OnStart", R"({"index":0})"}, {"Desk.OnStart", R"({"index":1})"}}, -250, 2, {}},
        {"a repeated result pays the pot once",
         {{"Desk.OnStart", R"({"index":0})"}, {"Game.OnFinish", R"({"winner":0})"}, {"Game.OnFinish", R"({"winner":0})"}}, 250, 2, {0}},
        {"a result before the start is no result", {{"Game.OnFinish", R"({"winner":0})"}}, 0, 2, {}},
        {"a join takes the next seat only", {{"Desk.OnPlayerJoin", R"({"player":)" + SeatJson(3) + "}"}}, 0, 2, {}},
        {"no join once the game runs", {{"Desk.OnStart", R"({"index":0})"}, {"Desk.OnPlayerJoin", R"({"player":)" + SeatJson(2) + "}"}}, -250, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These totals live in the services, which are shared by the cases, so each case starts
        // them from zero.
        services.coinAdded = 0;
        services.gameOvers.clear();
        OpenTable(GameMode::OnlinePvp, 0, 2);
        for (const auto& [action, param] : c.pushes) Push(action, param);
        EXPECT_EQ(services.coinAdded, c.coins);
        EXPECT_EQ(info->Players.size(), c.players);
        EXPECT_EQ(services.gameOvers, c.gameOvers);
        table.reset();
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }
}

// Whatever a server sends, in any order, is logged and skipped or applied; the board never breaks:
// every push with each kind of bad member, then a long seeded run of good and bad pushes mixed.
TEST_F(OnlineTableTest, HostilePushesNeverBreakTheBoard) {
    // The last two names belong to no known push, so dispatching an unhandled action is covered as
    // well.
    const std::vector<std::string> actions = {
        "Desk.OnPlayerJoin", "Desk.OnStart", "Desk.OnPlayerLeave", "Desk.OnPlayerDisconnect", "Desk.OnRematch",
        "Desk.OnAccept", "Desk.OnRobotStart", "Desk.OnPlayerStopRobot", "Desk.OnChatMsg", "Desk.OnDeskDelete",
        "Game.OnDice", "Game.OnRobotDice", "Game.OnMovePiece", "Game.OnRobotMovePiece", "Game.OnTurnStart",
        "Game.OnRobotTurnStart", "Game.OnTurnEnd", "Game.OnFinish", "Desk.OnNoSuchPush", "Game.OnNoSuchPush"};
    // The second entry is well formed. The others are empty, negative, far out of range, of the
    // wrong type, null, nested or fractional, or carry odd text.
    const std::vector<std::string> params = {
        "{}",
        R"({"index":1,"dice":6,"roll":1,"piece":0,"sq":1,"winner":0,"leave":true,"ready":true,"player":)" + SeatJson(3) + "}",
        R"({"index":-1,"dice":0,"piece":-1,"sq":-1,"winner":-1})",
        R"({"index":2147483647,"dice":7,"piece":99,"sq":99999,"winner":99})",
        R"({"index":"1","dice":"6","piece":"0","sq":"x","winner":"0","leave":"yes","player":"P9"})",
        R"({"index":null,"dice":null,"player":null,"msg":null,"type":null,"id":null})",
        R"({"index":[1],"dice":{"a":1},"player":[],"msg":[1,2],"id":{}})",
        R"({"index":1.5,"dice":6.5,"sq":1e300,"winner":-1e300})",
        R"({"player":{"index":-5,"id":"x","name":7},"msg":"\u202eevil\u0000","type":3,"id":101})",
        R"({"player":{"index":1000000,"name":""},"diceSeed":"zz","game":-1,"diceCommit":5})",
    };
    // The rules that must hold after every push: both player lists are equally long and each
    // player's index is its position. A failed ASSERT leaves only this lambda, so the remaining
    // pushes still run.
    auto checkBoard = [&] {
        ASSERT_EQ(info->Players.size(), info->DeskPlayers.size());
        for (size_t i = 0; i < info->Players.size(); ++i) EXPECT_EQ(info->Players[i]->MyIndex, static_cast<int>(i));
        driver.RunFor(0.3);
    };
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "during a game" : "before the start");
        OpenTable(GameMode::OnlineFriend, 0, 3);
        if (started) Push("Desk.OnStart", R"({"index":0})");
        // 20 actions with 10 parameter sets make 200 pushes on one board. The board is not
        // reopened between them, so each push meets whatever the earlier ones left.
        for (const std::string& action : actions)
            for (const std::string& param : params) {
                SCOPED_TRACE(action + " " + param);
                Push(action, param);
                checkBoard();
            }
        table.reset();
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }

    // The fixed seed lets a failing run be repeated with the same build.
    std::mt19937 random(7);
    OpenTable(GameMode::OnlinePvp, 1, 4);
    Push("Desk.OnStart", R"({"index":0})");
    for (int i = 0; i < 3000; ++i) {
        // The action is drawn independently of its parameters, so a well-formed move can also
        // arrive under an unrelated name.
        const std::string& action = actions[random() % actions.size()];
        // Mostly pushes that make sense now (a roll, a move of the seat to play, a turn's end).
        std::string param;
        // Values 2 and 3 both take the default, so about half of the pushes use the list above, a
        // quarter look like a roll and a quarter like a move.
        switch (random() % 4) {
            case 0: param = R"({"index":)" + std::to_string(ludo->CurPlayerIndex) + R"(,"dice":)" + std::to_string(1 + random() % 6) + "}"; break;
            case 1: param = R"({"index":)" + std::to_string(ludo->CurPlayerIndex) + R"(,"piece":)" + std::to_string(random() % 4) +
                            R"(,"sq":)" + std::to_string(random() % 60) + "}"; break;
            default: param = params[random() % params.size()];
        }
        SCOPED_TRACE(std::to_string(i) + ": " + action + " " + param);
        Push(action, param);
        // Time advances only after every tenth push, so the pushes between arrive while earlier
        // animations are still running.
        if (i % 10 == 0) driver.RunFor(0.2);
        // Stops at the first mismatch, and the trace above names the push that caused it.
        ASSERT_EQ(info->Players.size(), info->DeskPlayers.size());
    }
}

}  // namespace
}  // namespace ludo::testing
