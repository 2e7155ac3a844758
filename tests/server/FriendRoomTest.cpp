/*
 * Plays friend rooms end to end against an in-process server: opening a room, joining it by
 * number, starting, leaving, forfeiting and rematching. Most tests build a Harness and then a
 * Room, which seats a host and some guests through real requests. From there they drive the
 * clients and compare answers, pushes and stored coins. Time moves when a test calls Advance, so
 * idle, pacing and rematch limits are reached without waiting. The host's Ready starts the game,
 * so guests must be seated and ready before it is sent.
 */
#include "ServerHarness.h"

namespace ludo::testing {
namespace {

// Wraps one value as a request body, for example {"bet": 250} or {"id": "123456"}. The value is a
// token and not a string, so a test can also send an id of the wrong JSON type.
JObjectPtr Param(std::string_view key, JTokenPtr value) {
    JObjectPtr p = JObject::New();
    p->Add(key, value);
    return p;
}

// Seats the host first and then the guests in order, so the host has seat 0 and guestList[i] has
// seat i + 1. Guests are already ready when the constructor returns; the host is not, which leaves
// the start to the test. A failed create or join is reported with EXPECT, so construction carries
// on after it.
struct Room {
    explicit Room(Harness& h, int guests = 1, int bet = 250) : host(h) {
        host.LoginGuest();
        JObjectPtr r = host.Req(Actions::DeskCreate, Param("bet", JToken::Create(bet)));
        EXPECT_TRUE(TestClient::Ok(r)) << r->ToString();
        id = r["P"]["id"]->AsString();
        // Clients are held by pointer so that their addresses stay the same while the vector
        // grows; the tests keep references to them across the whole game.
        for (int i = 0; i < guests; ++i) {
            auto g = std::make_unique<TestClient>(h);
            g->LoginGuest();
            JObjectPtr j = g->Req(Actions::DeskJoinPrivate, Param("id", JToken::Create(id)));
            EXPECT_TRUE(TestClient::Ok(j)) << j->ToString();
            g->Ready();
            guestList.push_back(std::move(g));
        }
    }
    TestClient host;
    std::vector<std::unique_ptr<TestClient>> guestList;
    std::string id;
};

TEST(ServerFriendRoomTest, TheHostStartsWithTwoOrMore) {
    Harness h;
    // With no guests the host is alone, so its first Ready has to be refused with NeedPlayers and
    // leave the room open for the later join.
    Room room(h, 0);
    EXPECT_EQ(room.id.size(), 6u);
    EXPECT_EQ(TestClient::Error(room.host.Ready()), h.texts.Error(Err::NeedPlayers));
    TestClient g(h);
    g.LoginGuest();
    JObjectPtr j = g.Req(Actions::DeskJoinPrivate, Param("id", JToken::Create(room.id)));
    ASSERT_TRUE(TestClient::Ok(j));
    EXPECT_EQ(j["P"]["mode"]->AsInt(), int(OnlineGameMode::Friend));
    EXPECT_EQ(j["P"]["bet"]->AsInt(), 250);
    EXPECT_EQ(room.host.Pushes(Pushes::DeskOnPlayerJoin).size(), 1u);
    g.Ready();
    EXPECT_TRUE(g.Pushes(Pushes::DeskOnStart).empty()) << "a guest's ready does not start the room";
    // A minute is far more than the 5.1 seconds after which ranked tables fill up with robots
    // elsewhere in these tests, so an empty push list here means that friend rooms are left out of
    // that.
    h.Advance(60);
    EXPECT_TRUE(g.Pushes(Pushes::DeskOnPlayerJoin).empty()) << "no robots in friend rooms";
    ASSERT_TRUE(TestClient::Ok(room.host.Ready()));
    EXPECT_EQ(g.Pushes(Pushes::DeskOnStart).size(), 1u);
    // The stake is taken at the start: 1000 starting coins less the bet of 250 leaves 750.
    EXPECT_EQ(h.storage->Load(g.Account())->coin, 750);

    // The newcomer has enough coins and the room has free seats, so the refusal can come only from
    // the game having begun.
    TestClient late(h);
    late.LoginGuest();
    EXPECT_EQ(TestClient::Error(late.Req(Actions::DeskJoinPrivate, Param("id", JToken::Create(room.id)))),
              h.texts.Error(Err::RoomStarted));
}

TEST(ServerFriendRoomTest, JoinFailuresCarryTheActionTheClientShows) {
    ServerConfig c = Harness::TestConfig();
    Harness h(c);
    Room room(h, 0, 1000);
    TestClient g(h);
    g.LoginGuest();
    JObjectPtr none = g.Req(Actions::DeskJoinPrivate, Param("id", JToken::Create("000000")));
    EXPECT_EQ(none["EX"]["action"]->OptString(), "joinDeskNull");
    // An id that is an array instead of a string has to give the same answer as an unknown number,
    // not a failure of the request handling.
    JObjectPtr wrongKind = g.Req(Actions::DeskJoinPrivate, Param("id", JToken::Parse("[1]")));
    EXPECT_EQ(wrongKind["EX"]["action"]->OptString(), "joinDeskNull");
    // Spend coins so the stake is out of reach.
    ASSERT_EQ(h.storage->Change(g.Account(), -100, 0, "test"), Storage::Outcome::Ok);
    // The device name has to be the one g logged in with, so that g2 lands on the same account
    // with 1000 - 100 = 900 coins. A different account would have the full 1000 and could pay the
    // stake.
    TestClient g2(h, "device-" + std::to_string(g.Conn()));
    g2.LoginGuest();  // logs in again to refresh the balance
    JObjectPtr poor = g2.Req(Actions::DeskJoinPrivate, Param("id", JToken::Create(room.id)));
    EXPECT_EQ(poor["EX"]["action"]->OptString(), "joinCoinPoor");
    EXPECT_EQ(TestClient::Error(poor), h.texts.Error(Err::CoinPoor));
}

TEST(ServerFriendRoomTest, WrongRoomNumbersArePacedPerAccountAndPerAddress) {
    ServerConfig c = Harness::TestConfig();
    // The two limits differ so that the test can tell which one stopped a join: 3 misses for an
    // account, 5 for an address. The long idle time keeps the waiting room open past the 601
    // second jump at the end.
    c.joinFailLimit = 3;
    c.joinFailAddressLimit = 5;
    c.joinFailWindow = 600;
    c.friendRoomIdle = 3600;
    Harness h(c);
    Room room(h, 0);
    auto join = [&](TestClient& g, const std::string& id) {
        return g.Req(Actions::DeskJoinPrivate, Param("id", JToken::Create(id)));
    };
    // The room number is not known beforehand, so the wrong one is picked to differ from it.
    std::string wrong = room.id == "999999" ? "999998" : "999999";
    TestClient g(h, "guesser", "198.51.100.9:1000");
    g.LoginGuest();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(join(g, wrong)["EX"]["action"]->OptString(), "joinDeskNull") << i;
    // Over the limit even the right number is not looked up.
    JObjectPtr paced = join(g, room.id);
    EXPECT_EQ(TestClient::Error(paced), h.texts.Error(Err::TooManyTries));
    // The paced answer has no EX part, unlike a miss, so it does not tell the player whether the
    // number exists. The seat count of 1 then shows that the correct number did not seat anyone.
    EXPECT_EQ(paced->Find("EX"), nullptr);
    EXPECT_EQ(h.server->FindTable(room.id)->SeatCount(), 1);

    // More accounts from the same address share the address's allowance.
    TestClient g2(h, "guesser-2", "198.51.100.9:1001");
    g2.LoginGuest();
    // The 3 misses of g and these 2 make 5, which uses up the address. g2 has missed twice, below
    // its own limit of 3, so the next refusal comes from the address. The paced try of g is not
    // counted, or the second miss here would already be refused.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(join(g2, wrong)["EX"]["action"]->OptString(), "joinDeskNull") << i;
    EXPECT_EQ(TestClient::Error(join(g2, wrong)), h.texts.Error(Err::TooManyTries));
    TestClient elsewhere(h, "friend", "203.0.113.20:1000");
    elsewhere.LoginGuest();
    EXPECT_TRUE(TestClient::Ok(join(elsewhere, room.id))) << "other addresses are not affected";

    // One second more than the 600 second window, so the earlier misses no longer count for the
    // account or the address.
    h.Advance(601);
    EXPECT_TRUE(TestClient::Ok(join(g, room.id))) << "once the misses are old the player may try again";
}

// A host with fresh accounts that join and leave at once must not earn their starting coins.
TEST(ServerFriendRoomTest, AStakeLeftBeforePlayingAFairShareGoesBackToTheLeaver) {
    Harness h;
    // The bet equals the whole starting balance, so a stake that was not returned would leave its
    // owner with 0 coins.
    Room room(h, 3, 1000);
    ASSERT_TRUE(TestClient::Ok(room.host.Ready()));
    for (auto& g : room.guestList) ASSERT_TRUE(TestClient::Ok(g->Req(Actions::DeskLeave)));
    auto fin = room.host.Pushes(Pushes::GameOnFinish);
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0]["P"]["winner"]->AsInt(), 0);
    // The host wins as the last one seated but gets back just its own 1000. Had the three stakes
    // stayed in the pot it would hold 4000.
    EXPECT_EQ(h.storage->Load(room.host.Account())->coin, 1000);
    for (auto& g : room.guestList) {
        auto rec = h.storage->Load(g->Account());
        EXPECT_EQ(rec->coin, 1000);
        EXPECT_EQ(rec->stats.escape, 1);
        // The returned coins must also be released from the held stakes, otherwise the account
        // would look as if it were still playing for them.
        EXPECT_EQ(h.storage->HeldStakes(g->Account()), 0);
    }
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerFriendRoomTest, AStakeLeftAfterAFairShareOfRollsIsForfeited) {
    ServerConfig c = Harness::TestConfig();
    // Lowers the share of rolls after which a leaver loses the stake to 3, so the guest can reach
    // it in a short game.
    c.friendForfeitRolls = 3;
    Harness h(c);
    Room room(h, 1, 500);
    TestClient& guest = *room.guestList[0];
    ASSERT_TRUE(TestClient::Ok(room.host.Ready()));
    int guestRolls = 0;
    // Plays both seats by hand until the guest has rolled three times. The step cap stops a stuck
    // game from hanging the test, and the count is checked after the loop. The table is looked up
    // again on each pass because it could have ended in between.
    for (int step = 0; step < 2000 && guestRolls < 3; ++step) {
        const Table* t = h.server->TableOf(guest.Account());
        ASSERT_TRUE(t && t->GetPhase() == Table::Phase::Playing);
        const auto& game = t->Game();
        int cur = game.CurPlayerIndex;
        TestClient& mover = t->SeatOf(guest.Account()) == cur ? guest : room.host;
        const auto& p = game.Players[size_t(cur)];
        if (p.State == GameState::Start) {
            // Low faces keep pieces home so the game cannot end first.
            ASSERT_TRUE(TestClient::Ok(mover.Dice(1)));
            if (&mover == &guest) ++guestRolls;
        } else if (p.State == GameState::MyTurn) {
            // Bit i of the mask stands for piece i, and the loop takes the lowest bit that is set:
            // a mask of binary 0100 gives piece 2. An empty mask would give 4, which is no piece,
            // and the move would fail the assertion.
            uint8_t mask = Rules::MovableMask(game, cur, p.CurDice);
            int piece = 0;
            while (piece < 4 && !(mask & (1 << piece))) ++piece;
            ASSERT_TRUE(TestClient::Ok(mover.Move(piece, p.CurDice)));
        } else {
            // Neither a roll nor a move is due, so a little time is let pass for the server to go
            // on.
            h.Advance(0.05);
        }
    }
    ASSERT_EQ(guestRolls, 3);
    ASSERT_TRUE(TestClient::Ok(guest.Req(Actions::DeskLeave)));
    // The guest keeps 1000 - 500 = 500, and the host gets the pot of two stakes: 1000 - 500 + 1000
    // = 1500.
    EXPECT_EQ(h.storage->Load(guest.Account())->coin, 500);
    EXPECT_EQ(h.storage->Load(room.host.Account())->coin, 1500);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerFriendRoomTest, ARoomTakesFourAndTheHostLeavingClosesIt) {
    Harness h;
    // Three guests and the host fill the four seats, so the next join meets a full room and not a
    // missing one.
    Room room(h, 3);
    TestClient fifth(h);
    fifth.LoginGuest();
    EXPECT_EQ(TestClient::Error(fifth.Req(Actions::DeskJoinPrivate, Param("id", JToken::Create(room.id)))),
              h.texts.Error(Err::RoomFull));
    // The game has not started, so the host's leaving closes the room for the guests too: they are
    // told once and are no longer bound to a table.
    room.host.Req(Actions::DeskLeave);
    for (auto& g : room.guestList) {
        EXPECT_EQ(g->Pushes(Pushes::DeskOnDeskDelete).size(), 1u);
        EXPECT_EQ(h.server->TableOf(g->Account()), nullptr);
    }
    EXPECT_EQ(h.server->FindTable(room.id), nullptr);
}

TEST(ServerFriendRoomTest, RematchGathersWhoAcceptsAndDropsTheRest) {
    Harness h;
    Room room(h, 2);
    TestClient& g1 = *room.guestList[0];
    TestClient& g2 = *room.guestList[1];
    ASSERT_TRUE(TestClient::Ok(room.host.Ready()));
    ASSERT_TRUE(PlayOut(h, {&room.host, &g1, &g2}));
    EXPECT_EQ(g1.Pushes(Pushes::GameOnFinish).size(), 1u);
    // The room outlives its game, but asking for another round is left to the host.
    EXPECT_EQ(TestClient::Error(g1.Req(Actions::DeskRematch)), h.texts.Error(Err::NotHost));

    JObjectPtr again = room.host.Req(Actions::DeskRematch);
    ASSERT_TRUE(TestClient::Ok(again)) << again->ToString();
    EXPECT_EQ(again["P"]["state"]->AsInt(), 0);
    // The rematch starts out with the three old seats. Those who do not accept are removed later,
    // when the host starts.
    EXPECT_EQ(again["P"]["players"]->Count(), 3);
    EXPECT_EQ(g1.Pushes(Pushes::DeskOnRematch).size(), 1u);
    EXPECT_EQ(g2.Pushes(Pushes::DeskOnRematch).size(), 1u);

    // g2 accepts and g1 stays silent on purpose. Seats are still host 0, g1 1 and g2 2, hence the
    // index 2 in the push.
    JObjectPtr acc = g2.Req(Actions::DeskAccept, Param("ready", JToken::Create(true)));
    ASSERT_TRUE(TestClient::Ok(acc));
    auto accepted = room.host.Pushes(Pushes::DeskOnAccept);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]["P"]["index"]->AsInt(), 2);
    EXPECT_TRUE(accepted[0]["P"]["ready"]->AsBool());

    // Clears what the first game and the rematch offer sent, so the counts below cover the second
    // start alone.
    room.host.ClearPushes();
    g2.ClearPushes();
    ASSERT_TRUE(TestClient::Ok(room.host.Ready()));
    auto leave = room.host.Pushes(Pushes::DeskOnPlayerLeave);
    ASSERT_EQ(leave.size(), 1u) << "the one who did not accept is dropped";
    EXPECT_EQ(leave[0]["P"]["index"]->AsInt(), 1);
    EXPECT_EQ(g2.Pushes(Pushes::DeskOnStart).size(), 1u);
    const Table* t = h.server->TableOf(g2.Account());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->SeatCount(), 2);
    // The push named seat 1, the place g1 held before it was dropped. After that the seats close
    // up, and g2 moves from 2 to 1. Code that keeps a seat number across a rematch start would
    // point at the wrong player.
    EXPECT_EQ(t->SeatOf(g2.Account()), 1);
    EXPECT_EQ(h.server->TableOf(g1.Account()), nullptr);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerFriendRoomTest, AFinishedRoomWithoutRematchIsClosedQuietly) {
    Harness h;
    Room room(h, 1);
    room.host.Ready();
    ASSERT_TRUE(PlayOut(h, {&room.host, room.guestList[0].get()}));
    // One second past the time allowed for a rematch. The room is then gone, the guest gets no
    // delete push, and the host is no longer at a table.
    h.Advance(h.config.rematchSeconds + 1);
    EXPECT_EQ(h.server->FindTable(room.id), nullptr);
    EXPECT_TRUE(room.guestList[0]->Pushes(Pushes::DeskOnDeskDelete).empty());
    EXPECT_EQ(TestClient::Error(room.host.Req(Actions::DeskRematch)), h.texts.Error(Err::NotAtTable));
}

}  // namespace
}  // namespace ludo::testing
