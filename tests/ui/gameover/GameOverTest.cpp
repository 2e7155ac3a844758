/*
 * Tests the end-of-game logic without its dialogs: ranking and prizes, play again, leaving, the
 * rematch invitation, the host's lobby and the dice verdict. Most tests walk a table of cases,
 * building a flow on fresh recording services, opening it with a game and its step sums, giving it
 * one click or push and comparing what was recorded, in order. Tests that wait run on a headless
 * driver, whose steps advance the game time that the flow's tasks count. The dice tests draw rolls
 * from a known seed and feed them to the client's verifier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/headless/HeadlessDriver.h"
#include "game/LudoPlayer.h"
#include "ui/gameover/GameOverFixture.h"
#include "online/fair/FairDiceVerifier.h"
#include "ui/gameover/DiceVerdict.h"
#include "ui/gameover/GameOverFlow.h"
#include "ui/gameover/RematchLobby.h"

namespace ludo {
namespace {

using testing::RecordingServices;
using Strings = std::vector<std::string>;

// Builds a record for any of the four modes. For the offline modes myIndex and bet are ignored, as
// the loaders take only the number of players.
GameInfoPtr Game(GameMode mode, int myIndex, int bet, int players) {
    GameInfoPtr g = mode == GameMode::OnlineFriend ? GameInfo::LoadFriend(myIndex, 0, bet)
                    : mode == GameMode::OnlinePvp  ? GameInfo::LoadOnline(myIndex, 0, bet)
                    : mode == GameMode::LocalPvp   ? GameInfo::LoadLocal(players)
                                                   : GameInfo::LoadAI(players, 0);
    // Online records get desk players but no Players, so tests that need step sums pass them to
    // Open by hand. The name table allows four seats at most.
    if (g->IsOnline()) {
        const char* names[] = {"Host", "Bea", "Cid", "Dot"};
        for (int seat = 0; seat < players; ++seat)
            g->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(seat, names[seat], false));
    }
    return g;
}

TEST(GameOverResult, RanksByStepSumsAndGivesThePotToTheFirstRow) {
    struct Case {
        const char* name;
        GameMode mode;
        int myIndex, bet, winIndex;
        std::vector<GameOverSeat> seats;
        // The expected seats are listed in row order, and each prize belongs to the row at the
        // same position.
        std::vector<int> rankedSeats;
        std::vector<int64_t> prizes;
        bool won;
        const char* event;
        const char* sound;
    };
    // In the first case the sums 228, 40, 130 and 95 rank the seats 0, 2, 3, 1, and the pot is 4 x
    // 500 = 2000. Sums of 60, 80, 60, 80 give 1, 3, 0, 2, so the sort must keep equal seats in
    // their order. In each case won is true exactly where myIndex equals winIndex. Offline the
    // stake is 0, so every prize is 0.
    const Case cases[] = {
        {"a four-player ranked win with a stake of 500", GameMode::OnlinePvp, 0, 500, 0,
         {{0, 228}, {1, 40}, {2, 130}, {3, 95}}, {0, 2, 3, 1}, {2000, 0, 0, 0}, true, "联机_胜利", "Audio/sfx_win"},
        {"a two-player ranked loss", GameMode::OnlinePvp, 1, 100, 0, {{0, 228}, {1, 170}}, {0, 1}, {200, 0}, false,
         "联机_失败", "Audio/sfx_lose"},
        {"a friend-room win", GameMode::OnlineFriend, 2, 50, 2, {{0, 10}, {1, 20}, {2, 228}}, {2, 1, 0}, {150, 0, 0},
         true, "好友_胜利", "Audio/sfx_win"},
        {"a friend-room loss", GameMode::OnlineFriend, 1, 50, 0, {{0, 228}, {1, 20}}, {0, 1}, {100, 0}, false,
         "好友_失败", "Audio/sfx_lose"},
        {"equal sums keep the players' order", GameMode::LocalPvp, 0, 0, 3, {{0, 60}, {1, 80}, {2, 60}, {3, 80}},
         {1, 3, 0, 2}, {0, 0, 0, 0}, false, "本地_失败", "Audio/sfx_lose"},
        {"against the computer", GameMode::LocalAi, 0, 0, 0, {{0, 228}, {1, 3}}, {0, 1}, {0, 0}, true, "单机_胜利",
         "Audio/sfx_win"},
    };
    for (const Case& c : cases) {
        GameOverResult r = GameOverResult::Of(c.mode, c.myIndex, c.bet, c.seats, c.winIndex);
        std::vector<int> seats;
        std::vector<int64_t> prizes;
        for (const auto& row : r.rows) {
            seats.push_back(row.seat);
            prizes.push_back(row.prize);
        }
        EXPECT_EQ(seats, c.rankedSeats) << c.name;
        EXPECT_EQ(prizes, c.prizes) << c.name;
        EXPECT_EQ(r.won, c.won) << c.name;
        // Both values are C strings, so the text has to be compared; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(r.ResultEvent(), c.event) << c.name;
        EXPECT_STREQ(r.Sound(), c.sound) << c.name;
    }
}

TEST(GameOverFlow, OpeningRecordsTheResultOnce) {
    struct Case {
        const char* name;
        GameMode mode;
        int myIndex, winIndex;
        bool guiding;
        Strings events, sfx, inters;
        int exp;
    };
    // Ranked games ask for no interstitial on opening; theirs comes on the way to the menu. The 10
    // experience depends on winning and not on being online, as the tutorial's case shows.
    const Case cases[] = {
        {"a ranked win: event, 10 experience, the win sound", GameMode::OnlinePvp, 0, 0, false, {"联机_胜利"},
         {"Audio/sfx_win"}, {}, 10},
        {"a ranked loss: no experience", GameMode::OnlinePvp, 1, 0, false, {"联机_失败"}, {"Audio/sfx_lose"}, {}, 0},
        {"offline: an interstitial after the game", GameMode::LocalAi, 0, 1, false, {"单机_失败"}, {"Audio/sfx_lose"},
         {"GameOver"}, 0},
        {"the tutorial's game asks for no advertisement", GameMode::LocalAi, 0, 0, true, {"单机_胜利"},
         {"Audio/sfx_win"}, {}, 10},
    };
    for (const Case& c : cases) {
        // The lists only grow, so each case needs services of its own.
        RecordingServices s;
        s.guiding = c.guiding;
        GameOverFlow flow(s);
        flow.Open(Game(c.mode, c.myIndex, 500, 4), {{0, 228}, {1, 5}, {2, 6}, {3, 7}}, c.winIndex);
        EXPECT_EQ(s.events, c.events) << c.name;
        EXPECT_EQ(s.sfx, c.sfx) << c.name;
        EXPECT_EQ(s.inters, c.inters) << c.name;
        EXPECT_EQ(s.exp, c.exp) << c.name;
        // The day is marked once per opened game, win or loss, and opening alone sends no request.
        EXPECT_EQ(s.validDays, 1) << c.name;
        EXPECT_TRUE(s.sent.empty()) << c.name;
    }
}

TEST(GameOverFlow, StepSumsComeFromThePlayersInTheirOrder) {
    std::vector<LudoPlayerPtr> players;
    players.push_back(std::make_shared<LudoPlayer>(0, 0, false, GameState::NotStart));
    players.push_back(std::make_shared<LudoPlayer>(1, 1, false, GameState::NotStart));
    // Players who have not started have a sum of 0. The seat travels with the sum, so that ranking
    // can reorder the entries without losing whose they are.
    auto sums = StepSums(players);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[1].seat, 1);
    EXPECT_EQ(sums[1].steps, 0);
}

TEST(GameOverFlow, TheTempPlayersStandInForTheSeatsWhenTheGameKeptNone) {
    RecordingServices s;
    GameOverFlow flow(s);
    GameInfoPtr g = Game(GameMode::OnlinePvp, 0, 100, 2);
    flow.Open(g, {{0, 1}, {1, 2}}, 0);
    // The record held desk players only, so Open has to fill TempPlayers from them. Entry 1 is
    // seat 1, which Game() named Bea.
    ASSERT_EQ(g->TempPlayers.size(), 2u);
    EXPECT_EQ(g->TempPlayers[1]->Name, "Bea");
}

TEST(GameOverFlow, PlayAgainInEachMode) {
    // Player 13 has no name in this answer, and the desk has three seats although the finished
    // game had two. The rematch has to open all the same.
    const char* friendDesk =
        R"({"id":"7","state":0,"mode":2,"bet":50,"nowIndex":0,"myPlayer":{"id":11,"index":0},)"
        R"("players":[{"id":11,"index":0,"name":"Host"},{"id":12,"index":1,"name":"Bea"},{"id":13,"index":2}]})";
    const char* rankedDesk =
        R"({"id":"8","state":0,"mode":0,"bet":500,"nowIndex":0,"myPlayer":{"id":11,"index":1},)"
        R"("players":[{"id":20,"index":0},{"id":11,"index":1}]})";
    struct Case {
        const char* name;
        GameMode mode;
        int myIndex;
        int64_t coin;
        bool refused;
        Strings actions, screens, events;
        bool canRestart;
    };
    // The coin check is inclusive: 500 coins pay a stake of 500, while 499 bring the offer before
    // any request goes out. The event differs by mode when the server refuses: the host's rematch
    // still records one, a refused ranked join records none. Either refusal leaves the player on
    // the menu.
    const Case cases[] = {
        {"against the computer restarts at once, nothing sent", GameMode::LocalAi, 0, 0, false, {}, {"restart"},
         {"单机_再来一局"}, true},
        {"pass-and-play restarts at once", GameMode::LocalPvp, 0, 0, false, {}, {"restart"}, {"本地_再来一局"}, true},
        {"ranked: a new table with the same stake, then ready", GameMode::OnlinePvp, 1, 500, false,
         {"Desk.Join", "Desk.ChangeReady"}, {"menu", "new board"}, {"联机_再来一局"}, true},
        {"ranked without the coins: the offer, nothing sent", GameMode::OnlinePvp, 1, 499, false, {}, {"coin offer"}, {},
         true},
        {"ranked refused: left on the menu", GameMode::OnlinePvp, 1, 500, true, {"Desk.Join"}, {"menu"}, {}, true},
        {"the host's rematch opens the lobby above the new board", GameMode::OnlineFriend, 0, 0, false,
         {"Desk.Rematch"}, {"menu", "new board", "rematch lobby"}, {"好友_再来一局"}, true},
        {"the host's rematch refused ends on the menu", GameMode::OnlineFriend, 0, 0, true, {"Desk.Rematch"},
         {"menu"}, {"好友_再来一局"}, true},
        {"a guest cannot call a rematch", GameMode::OnlineFriend, 1, 0, false, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        RecordingServices s;
        s.coin = c.coin;
        // Set to a value other than the default 0, so that the mode checked in Desk.Join below can
        // only have come from the services.
        s.onlineGameMode = 1;
        s.Answer("Desk.Rematch", friendDesk);
        s.Answer("Desk.Join", rankedDesk);
        // These replace the successful answers set just above.
        if (c.refused) {
            s.Refuse("Desk.Rematch");
            s.Refuse("Desk.Join");
        }
        GameOverFlow flow(s);
        GameInfoPtr old = Game(c.mode, c.myIndex, 500, 2);
        flow.Open(old, {{0, 10}, {1, 20}}, 0);
        // Opening has already recorded the result event; clearing it leaves only what the click
        // adds.
        s.events.clear();
        flow.OnRestartClick();
        EXPECT_EQ(s.Actions(), c.actions) << c.name;
        EXPECT_EQ(s.screens, c.screens) << c.name;
        EXPECT_EQ(s.events, c.events) << c.name;
        // Missing coins do not make this false, since the click then leads to the offer. Only the
        // friend-room guest is barred.
        EXPECT_EQ(flow.CanRestart(), c.canRestart) << c.name;
        // Every request made by playing again is a blocking one, unlike the Desk.Leave sent on the
        // way to the menu.
        for (const auto& sent : s.sent) EXPECT_TRUE(sent.block) << c.name << ": " << sent.action;
        // The new table takes its mode from the lobby's stored choice and its stake from the game
        // just finished.
        if (!c.actions.empty() && c.actions[0] == "Desk.Join") {
            EXPECT_EQ(s.sent[0].param->Get("mode")->AsInt(), 1) << c.name;
            EXPECT_EQ(s.sent[0].param->Get("bet")->AsInt(), 500) << c.name;
        }
    }
}

TEST(GameOverFlow, TheRematchRecordSeatsEveryDeskPlayer) {
    RecordingServices s;
    s.Answer("Desk.Rematch",
             R"({"id":"7","state":0,"mode":2,"bet":50,"nowIndex":0,"myPlayer":{"id":11,"index":0},)"
             R"("players":[{"id":11,"index":0},{"id":12,"index":1},{"id":13,"index":2},{"id":14,"index":3}]})");
    GameOverFlow flow(s);
    GameInfoPtr old = Game(GameMode::OnlineFriend, 0, 50, 4);
    flow.Open(old, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0);
    flow.OnRestartClick();
    ASSERT_EQ(s.boards.size(), 1u);
    GameInfoPtr g = s.boards[0];
    EXPECT_EQ(g->Mode, GameMode::OnlineFriend);
    EXPECT_EQ(g->MyBet, 50);
    ASSERT_EQ(g->Players.size(), 4u);
    ASSERT_EQ(g->DeskPlayers.size(), 4u);
    // The local player is at seat 0 here, so the colours simply follow the seats. With another own
    // seat they shift, as the accepted invitation shows, where seat 1 plays colour 0.
    std::vector<int> colors;
    for (const auto& p : g->Players) colors.push_back(p->ColorIndex);
    EXPECT_EQ(colors, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(old->Players.empty() && old->DeskPlayers.empty()) << "the old record lets its players go";
    ASSERT_TRUE(g->DeskInfo);
    EXPECT_EQ(g->DeskInfo->id, "7");
}

TEST(GameOverFlow, BackToTheMenuLeavesOnlineTablesOnly) {
    for (GameMode mode : {GameMode::OnlinePvp, GameMode::OnlineFriend, GameMode::LocalAi}) {
        RecordingServices s;
        GameOverFlow flow(s);
        flow.Open(Game(mode, 0, 10, 2), {{0, 1}, {1, 2}}, 0);
        // The offline game has already asked for its interstitial on opening. Clearing the list
        // shows what the click alone asks for: one for an online game, none for an offline one.
        s.inters.clear();
        flow.OnClickLobby();
        bool online = mode != GameMode::LocalAi;
        EXPECT_EQ(s.Actions(), online ? Strings{"Desk.Leave"} : Strings{});
        EXPECT_EQ(s.screens, Strings{"menu"});
        EXPECT_EQ(s.inters, online ? Strings{"GameOver"} : Strings{});
        if (online) {
            EXPECT_FALSE(s.sent[0].block);
        }
    }
}

// The order of the members matters. The English tables load first, so that texts are there when
// they are asked for, and flow comes after s, which it is built on and which therefore outlives
// it.
class Invitation : public ::testing::Test {
protected:
    Invitation() { d.Step(); }
    // Makes a new node under the root on each call, to own the task that is started with it.
    Node* Owner() { return d.GetEngine().Root().CreateChild("GameOver"); }
    testing::EnglishTables tables;
    HeadlessDriver d{540, 960};
    RecordingServices s;
    GameOverFlow flow{s};
};

TEST_F(Invitation, UnansweredItLeavesTheRoomAfter29SecondsOfGameTime) {
    flow.Open(Game(GameMode::OnlineFriend, 1, 50, 2), {{0, 1}, {1, 2}}, 0);
    flow.OnRematch("Host", 50);
    EXPECT_EQ(flow.txtMatch, "Host wants a rematch. Stake: 50");
    Strings tips;
    flow.StartInvitationClock(d.GetEngine().Tasks(), Owner(), [&] { tips.push_back(flow.txtMatchTip); });
    ASSERT_EQ(tips, Strings{"Expires in: 00:29"}) << "the first run is at once";
    // The count drops by one each second from 29, so after 27.5 seconds it has dropped 27 times
    // and shows 2. The odd half second keeps the checks midway between ticks, where frame rounding
    // cannot tip them.
    d.StepSeconds(27.5);
    EXPECT_EQ(tips.back(), "Expires in: 00:02");
    EXPECT_TRUE(s.sent.empty());
    EXPECT_TRUE(flow.invitationShown);
    d.StepSeconds(1.0);
    EXPECT_EQ(tips.back(), "Expires in: 00:01");
    // At 29.5 seconds the count has reached 0. That same tick sends the leave and hides the
    // invitation.
    d.StepSeconds(1.0);
    EXPECT_EQ(tips.back(), "Expires in: 00:00");
    EXPECT_EQ(s.Actions(), Strings{"Desk.Leave"});
    EXPECT_FALSE(s.sent[0].block);
    EXPECT_FALSE(flow.invitationShown);
    // If the task went on running, the list of tips would grow during the next five seconds.
    size_t runs = tips.size();
    d.StepSeconds(5);
    EXPECT_EQ(tips.size(), runs) << "the count stops once it expired";
    EXPECT_EQ(s.sent.size(), 1u);
}

TEST_F(Invitation, AcceptedItJoinsTheNewTableAndWaitsForTheHost) {
    s.Answer("Desk.Accept", R"({"id":"7","state":0,"mode":2,"bet":50,"nowIndex":0,"myPlayer":{"id":12,"index":1},)"
                            R"("players":[{"id":11,"index":0},{"id":12,"index":1}]})");
    flow.Open(Game(GameMode::OnlineFriend, 1, 50, 2), {{0, 1}, {1, 2}}, 0);
    flow.OnRematch("Host", 50);
    flow.StartInvitationClock(d.GetEngine().Tasks(), Owner(), nullptr);
    // The clock is well under way when the answer is given, so accepting has to stop a running
    // count.
    d.StepSeconds(3);
    flow.OnRematchClick(true, 50);
    EXPECT_EQ(s.Actions(), Strings{"Desk.Accept"});
    EXPECT_TRUE(s.sent[0].param->Get("ready")->AsBool());
    // The order is part of the check: the menu clears the old game's screens, the new board opens,
    // and the matching screen goes above it.
    EXPECT_EQ(s.screens, (Strings{"menu", "new board", "matching"}));
    ASSERT_EQ(s.boards.size(), 1u);
    EXPECT_EQ(s.boards[0]->MyIndex, 1);
    EXPECT_EQ(s.boards[0]->Players[1]->ColorIndex, 0) << "the own seat plays colour 0";
    // 40 seconds is longer than the whole 29-second count, so a clock still running would have
    // added a Desk.Leave by now.
    d.StepSeconds(40);
    EXPECT_EQ(s.Actions(), Strings{"Desk.Accept"}) << "an accepted invitation never expires into a leave";
}

TEST_F(Invitation, AnswersThatLeave) {
    struct Case {
        const char* name;
        bool accept;
        int64_t coin;
        bool refused;
        Strings actions, screens;
    };
    // With a stake of 50, 49 coins are one short, and nothing is sent, not even a leave. When the
    // server refuses the accept, the flow sends a leave but opens no screen.
    const Case cases[] = {
        {"declined: leave, quietly, and the menu", false, 100, false, {"Desk.Leave"}, {"menu"}},
        {"accepted without the coins: the offer, nothing sent", true, 49, false, {}, {"coin offer"}},
        {"accepted but refused: leave the room", true, 100, true, {"Desk.Accept", "Desk.Leave"}, {}},
    };
    for (const Case& c : cases) {
        // Local services and a local flow take the place of the fixture's, so that one case's
        // records do not run into the next.
        RecordingServices rs;
        rs.coin = c.coin;
        if (c.refused) rs.Refuse("Desk.Accept");
        GameOverFlow f(rs);
        f.Open(Game(GameMode::OnlineFriend, 1, 50, 2), {{0, 1}, {1, 2}}, 0);
        f.OnRematch("Host", 50);
        f.OnRematchClick(c.accept, 50);
        EXPECT_EQ(rs.Actions(), c.actions) << c.name;
        EXPECT_EQ(rs.screens, c.screens) << c.name;
    }
}

TEST_F(Invitation, TheShareWaitsForTheScreenshotFile) {
    flow.Open(Game(GameMode::OnlinePvp, 0, 50, 2), {{0, 1}, {1, 2}}, 0);
    flow.OnScreenShotClick(d.GetEngine().Tasks(), Owner());
    EXPECT_EQ(s.captures, Strings{"/data/ScreenShot.png"});
    // The capture was asked for, but its file is not there yet. The task keeps checking frame by
    // frame and must share nothing in the meantime.
    d.Step(10);
    EXPECT_TRUE(s.shares.empty());
    s.fileThere = true;
    d.Step(2);
    EXPECT_EQ(s.shares, Strings{"I just won a game of Ludo! Come and play with me! | /data/ScreenShot.png"});
    // The file still exists during these frames, so a task that went on after sharing would share
    // it again.
    d.Step(5);
    EXPECT_EQ(s.shares.size(), 1u);
}

TEST(RematchLobby, TheHostMayStartOnceAnotherPlayerAccepted) {
    std::vector<DeskPlayerInfoPtr> players;
    // IDs run from 100 to 103 while seats run from 0 to 3, so mixing up an ID and a seat would
    // show in the cases below.
    for (int seat = 0; seat < 4; ++seat) {
        auto p = std::make_shared<DeskPlayerInfo>(seat, "p", false);
        p->ID = 100 + seat;
        players.push_back(p);
    }
    struct Case {
        const char* name;
        // In these pairs status 0 is ready, 1 waiting and 2 gone.
        std::vector<std::pair<int, int>> changes;  // (id, status)
        std::vector<int> statuses;
        bool canStart;
    };
    // The host's own ready state does not count towards starting; some other seat has to be at 0.
    // The answer follows the present statuses, so it can be taken back: 101 accepting gives 0, 0,
    // 1, 1 and allows the start, and its leaving gives 0, 2, 1, 1 and forbids it again.
    const Case cases[] = {
        {"on show: the host ready, the others waiting", {}, {0, 1, 1, 1}, false},
        {"one accepted", {{101, 0}}, {0, 0, 1, 1}, true},
        {"one refused", {{102, 2}}, {0, 1, 2, 1}, false},
        {"the one who accepted left again", {{101, 0}, {101, 2}}, {0, 2, 1, 1}, false},
        {"an unknown id changes nothing", {{999, 0}}, {0, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        RematchLobby lobby;
        lobby.Fill(players);
        for (auto [id, st] : c.changes) lobby.RefreshStatas(id, st);
        std::vector<int> statuses;
        for (const auto& item : lobby.goItems) statuses.push_back(item.statas);
        EXPECT_EQ(statuses, c.statuses) << c.name;
        EXPECT_EQ(lobby.CanStart(), c.canStart) << c.name;
    }
    // Turns a seat into a player ID. Index 4 is one past the last seat and -1 lies before the
    // first, and both give -1 instead of reading outside the list.
    EXPECT_EQ(RematchLobby::IdAt(players, 2), 102);
    EXPECT_EQ(RematchLobby::IdAt(players, 4), -1) << "a push naming no seat is skipped";
    EXPECT_EQ(RematchLobby::IdAt(players, -1), -1);
}

// A table of five rolls drawn from a known seed, as the client sees it.
class DiceRecord : public ::testing::Test {
protected:
    // Plays the table's side first, drawing five faces from the seed, then gives the verifier what
    // a client receives at the start. The table id and the client seeds must be the same on both
    // sides, or honest rolls would not match.
    DiceRecord() {
        seed.fill(0x5a);
        std::vector<std::string> clientSeeds = {"0123456789abcdef", ""};
        FairDice::Drawer drawer(seed, "10000001", clientSeeds);
        for (int64_t r = 1; r <= 5; ++r)
            faces.push_back(drawer.Face(r, FairDice::Faces(FairDice::NoCheat)));
        verifier.Begin("10000001", 0, "0123456789abcdef");
        // The start message carries only the commitment to the seed. The seed itself follows in
        // Reveal, after the rolls, which is what allows a swapped seed to be noticed.
        JObjectPtr start = JObject::New();
        start->Add("diceCommit", FairDice::Commit(seed));
        JArrayPtr seeds = JArray::New();
        for (auto& cs : clientSeeds) seeds->Add(cs);
        start->Add("clientSeeds", seeds);
        verifier.OnStart(start);
    }
    // Reports one roll to the verifier. Rolls count from 1 while faces is indexed from 0, so
    // callers pass faces[r - 1]. The two seats take turns by the parity of the roll number.
    void See(int64_t roll, int face) {
        JObjectPtr p = JObject::New();
        p->Add("roll", static_cast<int32_t>(roll));
        p->Add("dice", face);
        verifier.OnRoll(p, static_cast<int>(roll % 2));
    }
    // Ends the record: the seed goes in as hex, and the verifier's result is turned into the
    // verdict that the player reads. Call it after the rolls have been seen.
    DiceVerdict Reveal(const FairDice::Seed& revealed) {
        JObjectPtr p = JObject::New();
        p->Add("diceSeed", FairDice::Hex(revealed));
        return DiceVerdict::Of(verifier.OnReveal(p));
    }
    testing::EnglishTables tables;
    FairDice::Seed seed{};
    std::vector<int> faces;
    FairDiceVerifier verifier;
};

TEST_F(DiceRecord, HonestRollsAreVerified) {
    for (int64_t r = 1; r <= 5; ++r) See(r, faces[static_cast<size_t>(r - 1)]);
    DiceVerdict v = Reveal(seed);
    EXPECT_EQ(v.kind, DiceVerdict::Kind::Verified);
    EXPECT_FALSE(v.IsWarning());
    EXPECT_EQ(v.Text(), "Dice verified: every roll of this game was fair.");
}

TEST_F(DiceRecord, AMismatchingRollIsNamedInTheWarning) {
    for (int64_t r = 1; r <= 5; ++r) {
        int face = faces[static_cast<size_t>(r - 1)];
        // The changed value is still a valid face but never the drawn one: 2 becomes 3, and 6
        // becomes 1. The other four rolls stay honest, so the verdict has to name roll 3.
        See(r, r == 3 ? face % 6 + 1 : face);
    }
    DiceVerdict v = Reveal(seed);
    EXPECT_EQ(v.kind, DiceVerdict::Kind::BadRoll);
    EXPECT_EQ(v.failedRoll, 3);
    EXPECT_TRUE(v.IsWarning());
    EXPECT_EQ(v.Text(),
              "Warning: roll 3 does not match the table's revealed dice seed. The dice of this game may have been "
              "tampered with.");
}

TEST_F(DiceRecord, ASeedOtherThanTheCommittedOneIsAWarning) {
    for (int64_t r = 1; r <= 5; ++r) See(r, faces[static_cast<size_t>(r - 1)]);
    FairDice::Seed other = seed;
    // Flipping one bit turns the first byte from 0x5a into 0x5b, which no longer fits the
    // commitment. The verdict blames the seed and names no roll, so the seed has to be judged
    // before the rolls are.
    other[0] ^= 1;
    DiceVerdict v = Reveal(other);
    EXPECT_EQ(v.kind, DiceVerdict::Kind::BadSeed);
    EXPECT_TRUE(v.IsWarning());
    EXPECT_NE(v.Text().find("does not match the one promised"), std::string::npos);
}

TEST(DiceVerdict, NoCheckSaysNothing) {
    // An absent result means that nothing was checked. It must give neither a warning nor a claim
    // that the dice were fair.
    EXPECT_EQ(DiceVerdict::Of(std::nullopt).kind, DiceVerdict::Kind::None);
    EXPECT_EQ(DiceVerdict::Of(std::nullopt).Text(), "");
}

TEST(MinutesSeconds, WritesMinutesAndSeconds) {
    EXPECT_EQ(MinutesSeconds(29), "00:29");
    EXPECT_EQ(MinutesSeconds(0), "00:00");
    // Negative times are held at zero, so a count that overshoots still shows 00:00.
    EXPECT_EQ(MinutesSeconds(-3), "00:00");
    EXPECT_EQ(MinutesSeconds(75), "01:15");
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

TEST_F(Invitation, ALaterGamesInvitationGetsItsWhole29Seconds) {
    flow.Open(Game(GameMode::OnlineFriend, 1, 50, 2), {{0, 1}, {1, 2}}, 0);
    flow.OnRematch("Host", 50);
    flow.StartInvitationClock(d.GetEngine().Tasks(), Owner(), nullptr);
    // Twenty ticks have passed, so the first invitation stands at 9 seconds when it is declined.
    d.StepSeconds(20.5);
    flow.OnRematchClick(false, 50);
    flow.Open(Game(GameMode::OnlineFriend, 1, 50, 2), {{0, 1}, {1, 2}}, 1);
    flow.OnRematch("Host", 50);
    flow.StartInvitationClock(d.GetEngine().Tasks(), Owner(), nullptr);
    // The same flow is opened again for the next game. The new clock has to start from 29 and not
    // carry on from the 9 seconds left before.
    EXPECT_EQ(flow.txtMatchTip, "Expires in: 00:29");
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The stack's return to the menu destroys the game-over dialog, and its flow with it, before the
// answer's work is done.
class MenuDestroysTheDialog : public RecordingServices {
public:
    // The services own the flow here, so that BackToMenu can destroy it in the middle of the
    // flow's own work.
    std::unique_ptr<GameOverFlow> flow;
    // Control returns from here into code started by a flow that no longer exists. Whatever
    // follows the return to the menu must therefore not touch the flow's members and has to hold
    // what it needs itself.
    void BackToMenu() override {
        RecordingServices::BackToMenu();
        flow.reset();
    }
};

TEST(GameOverFlow, AnswersCompleteAfterTheDialogIsGone) {
    const char* desk = R"({"id":"7","state":0,"mode":2,"bet":50,"nowIndex":0,"myPlayer":{"id":12,"index":1},)"
                       R"("players":[{"id":11,"index":0},{"id":12,"index":1}]})";
    for (bool accept : {false, true}) {
        MenuDestroysTheDialog s;
        s.Answer("Desk.Rematch", desk);
        s.Answer("Desk.Accept", desk);
        s.flow = std::make_unique<GameOverFlow>(s);
        // Each path needs its own seat: only a guest, seat 1, can accept, and only the host, seat
        // 0, can call the rematch.
        s.flow->Open(Game(GameMode::OnlineFriend, accept ? 1 : 0, 50, 2), {{0, 1}, {1, 2}}, 0);
        if (accept) {
            s.flow->OnRematch("Host", 50);
            s.flow->OnRematchClick(true, 50);
        } else {
            s.flow->OnRestartClick();
        }
        // Shows that the flow really was destroyed on the way; without that the two checks below
        // would prove nothing.
        EXPECT_EQ(s.flow, nullptr);
        EXPECT_EQ(s.boards.size(), 1u) << (accept ? "accept" : "rematch");
        // The board and this last screen come after the menu, so they were opened once the flow
        // was already gone.
        EXPECT_EQ(s.screens.back(), accept ? "matching" : "rematch lobby");
    }
}

}  // namespace
}  // namespace ludo
