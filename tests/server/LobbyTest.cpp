/*
 * Covers the ranked lobby up to the start of a game: finding a seat by mode and stake, filling
 * free seats with robots, leaving, and being sent away. Clients join, then report ready, and the
 * table starts when its seats are filled and the people at it are ready. Mode 0 is a two-seat
 * table and mode 1 a four-seat one, and new accounts hold 1000 coins. Nothing is paid until the
 * start, so the tests look at storage as well as at pushes.
 */
#include "ServerHarness.h"

namespace ludo::testing {
namespace {

TEST(ServerLobbyTest, TwoPeopleFillATwoSeatTableAndTheStakesAreTaken) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    JObjectPtr da = a.Join(0, 250);
    ASSERT_TRUE(TestClient::Ok(da)) << da->ToString();
    // A single join already seats the player, at index 0 of a table in state 0, which is still
    // waiting.
    EXPECT_EQ(da["P"]["state"]->AsInt(), 0);
    EXPECT_EQ(da["P"]["myPlayer"]["index"]->AsInt(), 0);
    EXPECT_EQ(da["P"]["players"]->Count(), 1);
    JObjectPtr db = b.Join(0, 250);
    ASSERT_TRUE(TestClient::Ok(db));
    EXPECT_EQ(db["P"]["id"]->AsString(), da["P"]["id"]->AsString());
    EXPECT_EQ(db["P"]["myPlayer"]["index"]->AsInt(), 1);
    auto joins = a.Pushes(Pushes::DeskOnPlayerJoin);
    ASSERT_EQ(joins.size(), 1u);
    // Those already seated are told who came and where. The newcomer learns the same from its own
    // answer.
    EXPECT_EQ(joins[0]["P"]["player"]["id"]->AsLong(), b.Account());
    EXPECT_EQ(joins[0]["P"]["player"]["index"]->AsInt(), 1);

    a.Ready();
    EXPECT_TRUE(a.Pushes(Pushes::DeskOnStart).empty()) << "waits for every person to be ready";
    b.Ready();
    auto starts = b.Pushes(Pushes::DeskOnStart);
    ASSERT_EQ(starts.size(), 1u);
    int first = starts[0]["P"]["index"]->AsInt();
    auto turns = a.Pushes(Pushes::GameOnTurnStart);
    ASSERT_EQ(turns.size(), 1u);
    // The start push and the first turn push have to name the same seat, whichever seat was chosen
    // to begin.
    EXPECT_EQ(turns[0]["P"]["index"]->AsInt(), first);
    EXPECT_EQ(h.storage->Load(a.Account())->coin, 750);
    EXPECT_EQ(h.storage->Load(b.Account())->coin, 750);
}

TEST(ServerLobbyTest, RobotsFillAFourSeatTableAfterTheWait) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    ASSERT_TRUE(TestClient::Ok(a.Join(1, 50)));
    a.Ready();
    // 4.9 seconds is just short of the robots' wait and the next step takes the clock to 5.1, so
    // the joins must fall in between.
    h.Advance(4.9);
    EXPECT_TRUE(a.Pushes(Pushes::DeskOnPlayerJoin).empty());
    h.Advance(0.2);
    auto joins = a.Pushes(Pushes::DeskOnPlayerJoin);
    ASSERT_EQ(joins.size(), 3u);
    for (size_t i = 0; i < joins.size(); ++i) {
        JObjectPtr pl = joins[i]["P"]["player"]->AsObject();
        EXPECT_EQ(pl["index"]->AsInt(), int(i) + 1);
        EXPECT_TRUE(pl["robot"]->AsBool());
        // Robot ids are negative, which keeps them apart from the accounts of people. Seats run
        // from 1 to 3, after the person in seat 0.
        EXPECT_LT(pl["id"]->AsLong(), 0);
        EXPECT_FALSE(pl["name"]->AsString().empty());
    }
    EXPECT_EQ(a.Pushes(Pushes::DeskOnStart).size(), 1u);
    const Table* t = h.server->TableOf(a.Account());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetPhase(), Table::Phase::Playing);
    EXPECT_EQ(h.storage->Load(a.Account())->coin, 950) << "robots put in no coins of anybody";
}

TEST(ServerLobbyTest, JoiningChecksTheStakeAndTheCoins) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    struct Case {
        int mode, bet;
        std::string_view err;
    };
    // 100 is refused as a stake although the player could pay it, so only set amounts count. 5000
    // is one of them, since it fails on coins and not as a bad stake.
    for (const Case& c : std::vector<Case>{{0, 100, Err::BadStake},
                                           {0, 0, Err::BadStake},
                                           {0, -50, Err::BadStake},
                                           {2, 50, Err::BadRequest},
                                           {7, 50, Err::BadRequest},
                                           {0, 5000, Err::CoinPoor}}) {
        JObjectPtr r = a.Join(c.mode, c.bet);
        EXPECT_EQ(TestClient::Error(r), h.texts.Error(c.err)) << c.mode << " " << c.bet;
    }
    EXPECT_EQ(h.server->TableOf(a.Account()), nullptr);
    JObjectPtr p = JObject::New();
    p->Add("mode", "0");
    p->Add("bet", 50);
    EXPECT_FALSE(TestClient::Ok(a.Req(Actions::DeskJoin, p))) << "a mode written as text is not a mode";
}

TEST(ServerLobbyTest, LeavingBeforeTheStartRenumbersTheSeats) {
    Harness h;
    TestClient a(h), b(h), c(h);
    for (auto* x : {&a, &b, &c}) {
        x->LoginGuest();
        ASSERT_TRUE(TestClient::Ok(x->Join(1, 50)));
    }
    a.ClearPushes();
    c.ClearPushes();
    // b held seat 1. The push names that old seat, then c closes up from seat 2 to seat 1, so a
    // client has to renumber its own list in the same way.
    ASSERT_TRUE(TestClient::Ok(b.Req(Actions::DeskLeave)));
    auto leaves = a.Pushes(Pushes::DeskOnPlayerLeave);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]["P"]["index"]->AsInt(), 1);
    EXPECT_TRUE(leaves[0]["P"]["leave"]->AsBool());
    const Table* t = h.server->TableOf(c.Account());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->SeatOf(c.Account()), 1);
    EXPECT_EQ(h.server->TableOf(b.Account()), nullptr);
    EXPECT_TRUE(TestClient::Ok(b.Req(Actions::DeskLeave))) << "leaving twice is harmless";
    // Nobody paid anything.
    EXPECT_EQ(h.storage->Load(b.Account())->coin, 1000);
}

TEST(ServerLobbyTest, APlayerNeverReadyIsSentBackAndTheTableGoesOn) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    a.Join(0, 50);
    b.Join(0, 50);
    a.Ready();
    // a is ready and b is not, so once the timeout has passed only b is sent away.
    h.Advance(h.config.readyTimeout + 0.1);
    EXPECT_EQ(b.Pushes(Pushes::DeskOnDeskDelete).size(), 1u);
    EXPECT_EQ(h.server->TableOf(b.Account()), nullptr);
    // The wait is over, so a robot takes the free seat and the game starts.
    EXPECT_EQ(a.Pushes(Pushes::DeskOnStart).size(), 1u);
}

TEST(ServerLobbyTest, JoiningAgainWhilePlayingIsRefused) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    a.Join(0, 50);
    a.Ready();
    // Six seconds covers the wait for a robot, so the game is running before the second join is
    // tried. Creating a private room is refused for the same reason.
    h.Advance(6);
    ASSERT_EQ(h.server->TableOf(a.Account())->GetPhase(), Table::Phase::Playing);
    EXPECT_EQ(TestClient::Error(a.Join(0, 50)), h.texts.Error(Err::AlreadyPlaying));
    JObjectPtr p = JObject::New();
    p->Add("bet", 50);
    EXPECT_EQ(TestClient::Error(a.Req(Actions::DeskCreate, p)), h.texts.Error(Err::AlreadyPlaying));
}

TEST(ServerLobbyTest, JoiningAgainKeepsTheSeatOrMovesToTheNewStake) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    JObjectPtr first = a.Join(1, 50);
    // Asking again for the same mode and stake gives back the seat already held; the count of 1
    // shows the player was not seated twice.
    JObjectPtr same = a.Join(1, 50);
    EXPECT_EQ(same["P"]["id"]->AsString(), first["P"]["id"]->AsString());
    EXPECT_EQ(same["P"]["players"]->Count(), 1);
    // A different stake gives up the old seat first, and a waiting table left with nobody in it is
    // removed.
    JObjectPtr other = a.Join(1, 250);
    EXPECT_NE(other["P"]["id"]->AsString(), first["P"]["id"]->AsString());
    EXPECT_EQ(h.server->FindTable(first["P"]["id"]->AsString()), nullptr) << "the empty table is gone";
}

}  // namespace
}  // namespace ludo::testing
