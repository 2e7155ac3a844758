/*
 * Plays whole games through test clients and checks that the dice can be proved fair. The server
 * shows a commitment when a player joins, mixes in the seeds the clients send, numbers each roll
 * over the table and reveals its own seed at the finish. The tests collect those messages, feed
 * them to the client's verifier and compare the result with the stored record. Later tests cover
 * cheats, which change the odds openly, and the statistics that judge an account's rolls. Table
 * and game numbers must be read while a game runs, because the table is gone after it.
 */
#include "ServerHarness.h"

#include "game/rules/ComputerPlayer.h"
#include "online/fair/FairDiceVerifier.h"
#include "server/core/DiceStats.h"

namespace ludo::testing {
namespace {

// An empty seed leaves the key out altogether, as a client that knows nothing of seeds would,
// instead of sending an empty text.
JObjectPtr JoinParam(int mode, int bet, std::string_view clientSeed) {
    JObjectPtr p = JObject::New();
    p->Add("mode", mode);
    p->Add("bet", bet);
    if (!clientSeed.empty()) p->Add("clientSeed", clientSeed);
    return p;
}

// Feeds everything the client received about its table's dice to the client's verifier.
std::optional<FairDice::Check> VerifyAsClient(TestClient& c, const std::string& table, int seat,
                                              const std::string& mySeed, FairDiceVerifier& v) {
    // Begin comes first because it sets the table, the seat and the seed to expect.
    v.Begin(table, seat, mySeed);
    for (auto& s : c.Pushes(Pushes::DeskOnStart)) v.OnStart(s["P"]->AsObject());
    // The rolls are fed by kind, not by time, so their numbers may arrive out of order, for
    // example 1, 5 and then 2. The verifier must go by the number in each roll.
    for (auto action : {Pushes::GameOnDice, Pushes::GameOnRobotDice})
        for (auto& d : c.Pushes(action)) v.OnRoll(d["P"]->AsObject(), d["P"]["index"]->AsInt());
    std::optional<FairDice::Check> check;
    // Without a finish push the result stays empty, which callers must tell apart from a failed
    // check.
    for (auto& f : c.Pushes(Pushes::GameOnFinish)) check = v.OnReveal(f["P"]->AsObject());
    return check;
}

// A person whose turns time out is played by a robot, so the whole table is robots' rolls; every face
// the client saw, and the stored record, check out against the seed revealed at the end.
TEST(ServerDiceTest, AWholeRobotTableVerifiesAgainstTheRevealedSeed) {
    Harness h;
    TestClient c(h);
    c.LoginGuest();
    // The capitals are deliberate: the record must hold the seed in lowercase.
    const std::string mySeed = "00C0FFEE00C0FFEE42";
    JObjectPtr joined = c.Req(Actions::DeskJoin, JoinParam(1, 50, mySeed));
    ASSERT_TRUE(TestClient::Ok(joined)) << joined->ToString();
    std::string table = joined["P"]["id"]->AsString();
    ASSERT_TRUE(TestClient::Ok(c.Ready()));
    // Just past the robot wait, the empty seats are filled and the game can start.
    h.Advance(h.config.robotWait + 0.1);
    const Table* t = h.server->TableOf(c.Account());
    ASSERT_TRUE(t && t->GetPhase() == Table::Phase::Playing);
    // The seat and game number are taken now, since t must not be used once the game has ended and
    // the table is gone.
    int seat = t->SeatOf(c.Account());
    int64_t game = t->GameNumber();
    // The client never plays, so time alone moves the game. The step count only keeps a stuck game
    // from running forever.
    for (int i = 0; i < 200000 && h.server->TableOf(c.Account()); ++i) h.Advance(0.5);
    ASSERT_EQ(h.server->TableOf(c.Account()), nullptr) << "the game ended";

    FairDiceVerifier v;
    auto check = VerifyAsClient(c, table, seat, mySeed, v);
    ASSERT_TRUE(check) << "the finish push reveals the seed";
    EXPECT_TRUE(check->ok) << "roll " << check->failedRoll << ": " << check->why;
    EXPECT_EQ(v.Record().clientSeeds.size(), 4u);
    EXPECT_EQ(v.Record().clientSeeds[size_t(seat)], "00c0ffee00c0ffee42") << "kept lowercase";
    for (int s = 0; s < 4; ++s) {
        if (s == seat) continue;
        EXPECT_EQ(v.Record().clientSeeds[size_t(s)], "") << "a robot's seat brings no seed";
    }

    // The same game is now checked from the server's side: the stored record must agree with what
    // the client collected, and verify by itself.
    auto stored = h.storage->LoadDice(game);
    ASSERT_TRUE(stored);
    FairDice::Record record = DiceRecordOf(*stored);
    EXPECT_EQ(record.rolls.size(), v.Record().rolls.size()) << "the client saw every roll";
    EXPECT_EQ(record.diceSeed, v.Record().diceSeed);
    FairDice::Check storedCheck = FairDice::Verify(record);
    EXPECT_TRUE(storedCheck.ok) << storedCheck.why;
    int64_t n = 0;
    for (const auto& r : stored->rolls) {
        EXPECT_EQ(r.roll, ++n) << "rolls are numbered over the whole table";
        // A robot rolls for the absent person, yet those rolls are still booked to the person's
        // account. The robots' own seats are booked to account 0.
        EXPECT_EQ(r.account, r.seat == seat ? c.Account() : 0);
    }

    // The third way to the same record is a request by game number, which must survive the trip
    // through JSON with its rolls unchanged.
    JObjectPtr q = JObject::New();
    q->Add("game", game);
    JObjectPtr fetched = c.Req(Actions::DeskDiceRecord, q);
    ASSERT_TRUE(TestClient::Ok(fetched));
    auto parsed = FairDice::RecordFromJson(fetched["P"]);
    ASSERT_TRUE(parsed) << parsed.Error();
    EXPECT_TRUE(FairDice::Verify(*parsed).ok);
    EXPECT_EQ(parsed->rolls, record.rolls);
}

// A client that names the face it wants on every roll gets the server's faces: they verify, and sixes
// come up about as often as any other face.
TEST(ServerDiceTest, AClientNamingItsOwnFaceGetsTheServersFace) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    const std::string seedA = "1111222233334444", seedB = "aaaabbbbccccdddd";
    JObjectPtr ja = a.Req(Actions::DeskJoin, JoinParam(0, 250, seedA));
    ASSERT_TRUE(TestClient::Ok(b.Req(Actions::DeskJoin, JoinParam(0, 250, seedB))));
    a.Ready();
    b.Ready();
    const Table* t = h.server->TableOf(a.Account());
    ASSERT_TRUE(t && t->GetPhase() == Table::Phase::Playing);
    std::string table = t->Id();
    // A player learns its own face from the answer to its request and the other's from a push, so
    // a's own rolls are kept here to complete the sequence later.
    std::map<int64_t, int> own;  // roll number -> face the answer gave
    int sixes = 0, rolls = 0;
    // The table is looked up before each step, and t is used only while that lookup still finds
    // it.
    for (int step = 0; step < 20000 && h.server->TableOf(a.Account()); ++step) {
        const auto& g = t->Game();
        TestClient& mover = t->SeatOf(a.Account()) == g.CurPlayerIndex ? a : b;
        const auto& p = g.Players[size_t(g.CurPlayerIndex)];
        if (p.State == GameState::Start) {
            JObjectPtr r = mover.Dice(6);
            ASSERT_TRUE(TestClient::Ok(r)) << r->ToString();
            int face = r["EX"]["dice"]->AsInt();
            if (&mover == &a) own[r["EX"]["roll"]->AsLong()] = face;
            sixes += face == 6;
            ++rolls;
        } else if (p.State == GameState::MyTurn) {
            // Bit i of the mask stands for piece i, and the loop takes the lowest one set. A mask
            // of binary 1010 gives piece 1.
            uint8_t mask = Rules::MovableMask(g, g.CurPlayerIndex, p.CurDice);
            int piece = 0;
            while (piece < 4 && !(mask & (1 << piece))) ++piece;
            ASSERT_TRUE(TestClient::Ok(mover.Move(piece, p.CurDice)));
        }
    }
    ASSERT_EQ(h.server->TableOf(a.Account()), nullptr) << "the game ended";
    // With too few rolls the share of sixes would say nothing.
    ASSERT_GT(rolls, 60);
    // A fair die gives about one six in six rolls. In 90 rolls that is about 15, while 30 would
    // already fail.
    EXPECT_LT(sixes, rolls / 3) << "asking for sixes does not bring them";

    FairDiceVerifier v;
    // Player a joined first and so has seat 0. The pushes are b's rolls, given as seat 1, and a's
    // own answers follow as seat 0.
    v.Begin(table, 0, seedA);
    for (auto& s : a.Pushes(Pushes::DeskOnStart)) v.OnStart(s["P"]->AsObject());
    for (auto& d : a.Pushes(Pushes::GameOnDice)) v.OnRoll(d["P"]->AsObject(), 1);
    for (auto [roll, face] : own) {
        JObjectPtr ex = JObject::New();
        ex->Add("roll", roll);
        ex->Add("dice", face);
        v.OnRoll(ex, 0);
    }
    auto finish = a.Pushes(Pushes::GameOnFinish);
    ASSERT_EQ(finish.size(), 1u);
    auto check = v.OnReveal(finish[0]["P"]->AsObject());
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->ok) << "roll " << check->failedRoll << ": " << check->why;
    // A missing or doubled roll would show here as a different count.
    EXPECT_EQ(int(v.Record().rolls.size()), rolls) << "own answers and the other's pushes cover every roll";
    EXPECT_EQ(v.Record().clientSeeds, (std::vector<std::string>{seedA, seedB}));
}

TEST(ServerDiceTest, ClientSeedsMustBeSixteenToSixtyFourHexDigits) {
    Harness h;
    TestClient c(h);
    c.LoginGuest();
    // The first is too short, the second has 17 characters and ends in a letter that is not hex,
    // and the third has the right length but the same bad letter.
    for (std::string_view bad : {"abc", "0123456789abcdefg", "0123456789abcdeg"}) {
        EXPECT_EQ(TestClient::Error(c.Req(Actions::DeskJoin, JoinParam(0, 50, bad))), h.texts.Error(Err::BadRequest))
            << bad;
        JObjectPtr create = JObject::New();
        create->Add("bet", 50);
        create->Add("clientSeed", bad);
        EXPECT_EQ(TestClient::Error(c.Req(Actions::DeskCreate, create)), h.texts.Error(Err::BadRequest)) << bad;
    }
    JObjectPtr numeric = JoinParam(0, 50, "");
    // Written as text these 17 digits would be a valid seed. They are refused because they come as
    // a number.
    numeric->Add("clientSeed", 12345678901234567);
    EXPECT_EQ(TestClient::Error(c.Req(Actions::DeskJoin, numeric)), h.texts.Error(Err::BadRequest));
    EXPECT_EQ(h.server->TableOf(c.Account()), nullptr) << "a refused join seats nobody";
    // The longest seed allowed, in capitals. It also shows that the refusals before it did not
    // block the account from joining.
    EXPECT_TRUE(TestClient::Ok(c.Req(Actions::DeskJoin, JoinParam(0, 50, std::string(64, 'E')))));
}

// The commitment is shown from the join on, so a seed a client sends afterwards (with its ready) cannot
// have been known when the server chose its own.
TEST(ServerDiceTest, TheDeskCommitsBeforeClientSeedsAndTheFirstRoll) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    JObjectPtr joined = a.Req(Actions::DeskJoin, JoinParam(0, 250, "0123456789abcdef"));
    std::string commit = joined["P"]["diceCommit"]->OptString();
    EXPECT_EQ(commit.size(), 64u);
    b.Join(0, 250);  // an older client sends no seed
    // A second, different seed of 20 digits, sent after the commitment was seen. It must replace
    // the one from the join.
    JObjectPtr ready = JObject::New();
    ready->Add("ready", true);
    ready->Add("clientSeed", "99998888777766665555");
    ASSERT_TRUE(TestClient::Ok(a.Req(Actions::DeskChangeReady, ready)));
    b.Ready();
    auto start = b.Pushes(Pushes::DeskOnStart);
    ASSERT_EQ(start.size(), 1u);
    const Table* t = h.server->TableOf(a.Account());
    JObjectPtr p = start[0]["P"]->AsObject();
    EXPECT_EQ(p["diceCommit"]->AsString(), commit) << "the seed committed at the join is the one used";
    EXPECT_EQ(t->DiceCommit(), commit);
    EXPECT_EQ(p["game"]->AsLong(), t->GameNumber());
    // The seeds are listed by seat, with an empty text for b, who sent none.
    EXPECT_EQ(p["clientSeeds"]->ToString(), R"(["99998888777766665555",""])") << "the later seed counts";
    // A client that comes back mid-game finds the same in the desk record.
    JObjectPtr desk = b.Req(Actions::DeskResume, nullptr);
    ASSERT_TRUE(TestClient::Ok(desk));
    EXPECT_EQ(desk["P"]["diceCommit"]->AsString(), t->DiceCommit());
    // Nothing of a running game's dice can be fetched.
    JObjectPtr q = JObject::New();
    // The revealed seed would give away the rolls still to come, so a running game is answered as
    // if there were none.
    q->Add("game", t->GameNumber());
    EXPECT_EQ(TestClient::Error(a.Req(Actions::DeskDiceRecord, q)), h.texts.Error(Err::NoGame));
}

TEST(ServerDiceTest, AFriendRoomsRematchCommitsToANewSeed) {
    Harness h;
    TestClient host(h), guest(h);
    host.LoginGuest();
    guest.LoginGuest();
    JObjectPtr create = JObject::New();
    create->Add("bet", 50);
    JObjectPtr room = host.Req(Actions::DeskCreate, create);
    ASSERT_TRUE(TestClient::Ok(room));
    // Kept to compare twice: with the seed revealed at the finish, and with the commitment of the
    // rematch.
    std::string first = room["P"]["diceCommit"]->AsString();
    JObjectPtr join = JObject::New();
    join->Add("id", room["P"]["id"]->AsString());
    ASSERT_TRUE(TestClient::Ok(guest.Req(Actions::DeskJoinPrivate, join)));
    guest.Ready();
    ASSERT_TRUE(TestClient::Ok(host.Ready()));
    ASSERT_TRUE(PlayOut(h, {&host, &guest}));
    auto finish = guest.Pushes(Pushes::GameOnFinish);
    ASSERT_EQ(finish.size(), 1u);
    // Hashing the revealed seed must give the commitment shown when the room was made, which
    // proves the seed was not changed during the game.
    EXPECT_EQ(FairDice::Commit(*FairDice::ParseSeed(finish[0]["P"]["diceSeed"]->AsString())), first);
    JObjectPtr again = host.Req(Actions::DeskRematch);
    ASSERT_TRUE(TestClient::Ok(again)) << again->ToString();
    std::string second = again["P"]["diceCommit"]->OptString();
    EXPECT_EQ(second.size(), 64u);
    EXPECT_NE(second, first) << "a revealed seed is never used again";
}

TEST(ServerDiceTest, ACheatNamesItsTableAndOnlyANamedOneCosts) {
    Harness h;
    TwoPlayerGame game(h);
    TestClient &a = game.a, &b = game.b, &first = *game.first, &other = *game.second;
    const Table* t = game.table;
    auto dice = [&](JObjectPtr p) { return first.Req(Actions::GameDice, p); };

    // A choice of 7 is out of range, and the next one is the text "2" instead of a number. Both
    // must be refused before anything is paid.
    JObjectPtr badChoice = JToken::Parse(R"({"dice":6,"useCheat":true,"cheat":7})")->AsObject();
    EXPECT_EQ(TestClient::Error(dice(badChoice)), h.texts.Error(Err::BadRequest));
    JObjectPtr textChoice = JToken::Parse(R"({"dice":6,"useCheat":true,"cheat":"2"})")->AsObject();
    EXPECT_EQ(TestClient::Error(dice(textChoice)), h.texts.Error(Err::BadRequest));
    EXPECT_EQ(h.storage->Load(first.Account())->diamond, 10) << "refused cheats cost nothing";

    // Drops what the start of the game sent, so that exactly one dice push can be expected after
    // the roll.
    other.ClearPushes();
    JObjectPtr r = dice(JToken::Parse(R"({"dice":1,"useCheat":true,"cheat":2})")->AsObject());
    ASSERT_TRUE(TestClient::Ok(r)) << r->ToString();
    // The answer carries the new balance: 10 diamonds less 1 for the cheat leaves 9.
    EXPECT_EQ(r["P"]->AsInt(), 9);
    int face = r["EX"]["dice"]->AsInt();
    // The request named a 1, so this also shows that the named face is ignored and the chosen
    // table decides.
    EXPECT_GE(face, 4) << "the high table gives 4, 5 or 6";
    EXPECT_EQ(r["EX"]["cheat"]->AsInt(), 2);
    auto seen = other.Pushes(Pushes::GameOnDice);
    ASSERT_EQ(seen.size(), 1u);
    // The opponent is told which cheat was used as well as the face, so a cheat cannot pass for an
    // ordinary roll.
    EXPECT_EQ(seen[0]["P"]["cheat"]->AsInt(), 2);
    EXPECT_EQ(seen[0]["P"]["dice"]->AsInt(), face);
    ASSERT_EQ(t->Rolls().size(), 1u);
    EXPECT_EQ(t->Rolls()[0].cheat, 2);
    // "useCheat" without a choice is an ordinary roll, and free.
    while (h.server->TableOf(a.Account()) && t->Game().Players[size_t(t->Game().CurPlayerIndex)].State != GameState::Start) {
        const auto& g = t->Game();
        const auto& p = g.Players[size_t(g.CurPlayerIndex)];
        TestClient& mover = t->SeatOf(a.Account()) == g.CurPlayerIndex ? a : b;
        mover.Move(Rules::GetBestPiece(g, g.CurPlayerIndex, p.CurDice).piece, p.CurDice);
    }
    // Either player may be next, so the balance to compare with is read from whoever it is.
    TestClient& next = t->SeatOf(a.Account()) == t->Game().CurPlayerIndex ? a : b;
    int64_t before = h.storage->Load(next.Account())->diamond;
    JObjectPtr plain = next.Req(Actions::GameDice, JToken::Parse(R"({"dice":6,"useCheat":true})")->AsObject());
    ASSERT_TRUE(TestClient::Ok(plain));
    EXPECT_EQ(plain["P"]->AsLong(), before);
    // The key must be absent, not zero, because 0 is a real cheat table.
    EXPECT_FALSE(plain["EX"]->AsObject()->ContainsKey("cheat"));
    EXPECT_EQ(h.storage->Load(next.Account())->diamond, before);
}

TEST(ServerDiceTest, DiceStatsCountTheAccountsRollsAtFinishedTables) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    JObjectPtr none = a.Req(Actions::UserDiceStats);
    ASSERT_TRUE(TestClient::Ok(none));
    // An account without finished games gets zeros and a verdict, not an error.
    EXPECT_EQ(none["P"]["rolls"]->AsInt(), 0);
    EXPECT_EQ(none["P"]["verdict"]->AsInt(), int(DiceStats::Verdict::TooFew));

    a.Join(0, 250);
    b.Join(0, 250);
    a.Ready();
    b.Ready();
    // Read before the game is played out, as it is the only key to the stored record afterwards.
    int64_t game = h.server->TableOf(a.Account())->GameNumber();
    ASSERT_TRUE(PlayOut(h, {&a, &b}));
    auto stored = h.storage->LoadDice(game);
    ASSERT_TRUE(stored);
    // Counts a's faces by hand from the stored rolls, with face 1 at index 0, as a second opinion
    // on the server's figures.
    std::array<int64_t, 6> mine{};
    int64_t count = 0;
    for (const auto& r : stored->rolls)
        if (r.account == a.Account()) {
            ++mine[size_t(r.face - 1)];
            ++count;
        }
    JObjectPtr stats = a.Req(Actions::UserDiceStats);
    ASSERT_TRUE(TestClient::Ok(stats));
    JObjectPtr s = stats["P"]->AsObject();
    EXPECT_EQ(s["rolls"]->AsLong(), count);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(s["counts"][f]->AsLong(), mine[size_t(f)]) << "face " << f + 1;
        // No cheats were used, so each face is expected in a sixth of the rolls.
        EXPECT_NEAR(s["expected"][f]->AsDouble(), 1.0 / 6, 1e-6);
    }
    // One game may hold too few rolls for a verdict, so both Fair and TooFew are accepted.
    EXPECT_NE(s["verdict"]->AsInt(), int(DiceStats::Verdict::Unfair));
    EXPECT_EQ(s["df"]->AsInt(), 5);
}

TEST(ServerDiceTest, TheVerdictFollowsPearsonsTestOverTheTablesInForce) {
    struct Case {
        const char* name;
        std::vector<DiceCount> counts;
        DiceStats::Verdict verdict;
        int degrees;
    };
    // Builds n ordinary rolls of each face, so even(100) is 600 rolls.
    auto even = [](int64_t n) {
        std::vector<DiceCount> v;
        for (int f = 1; f <= 6; ++f) v.push_back({FairDice::NoCheat, f, n});
        return v;
    };
    std::vector<DiceCount> sixes = even(100);
    sixes[5].count = 200;
    std::vector<DiceCount> cheats = even(50);
    // Adds 300 rolls of cheat table 0, which gives only 2, 4 and 6, to the 300 ordinary ones.
    for (int f : {2, 4, 6}) cheats.push_back({0, f, 100});
    // Degrees of freedom are the possible faces less one: 5 for an ordinary die, 2 when only the
    // even cheat was rolled. Twice the sixes means 700 rolls with 116.7 expected per face, and a
    // chi-square of about 71, far beyond chance. The same extra even faces are fair when cheats
    // explain them.
    const Case cases[] = {
        {"no rolls", {}, DiceStats::Verdict::TooFew, 0},
        {"too few per face", even(4), DiceStats::Verdict::TooFew, 5},
        {"even counts", even(100), DiceStats::Verdict::Fair, 5},
        {"twice the sixes", sixes, DiceStats::Verdict::Unfair, 5},
        {"even cheats expect more even faces", cheats, DiceStats::Verdict::Fair, 5},
        {"only the even cheat", {{0, 2, 40}, {0, 4, 41}, {0, 6, 39}}, DiceStats::Verdict::Fair, 2},
        {"only sixes from the even cheat", {{0, 6, 120}}, DiceStats::Verdict::Unfair, 2},
    };
    for (const Case& c : cases) {
        DiceStats s = DiceStats::Of(c.counts);
        EXPECT_EQ(s.verdict, c.verdict) << c.name << " p=" << s.p;
        EXPECT_EQ(s.degrees, c.degrees) << c.name;
        // Without rolls there are no shares to add up.
        if (s.rolls > 0) {
            double sum = 0;
            for (double e : s.expected) sum += e;
            EXPECT_NEAR(sum, 1, 1e-12) << c.name;
        }
    }
    // 300 normal rolls and 300 even cheats: a 2 is expected 50 + 100 times.
    EXPECT_NEAR(DiceStats::Of(cheats).expected[1], 150.0 / 600, 1e-12);
    EXPECT_NEAR(DiceStats::Of(cheats).expected[0], 50.0 / 600, 1e-12);
}

TEST(ServerDiceTest, ChiSquareTailsMatchTables) {
    struct Case {
        double x;
        int df;
        double p;
    };
    // The first four are common critical values. With 2 degrees the tail is exp(-x/2), so 1.0
    // gives 0.6065. The last two are the ends: no deviation gives 1, a huge one practically 0.
    const Case cases[] = {{20.515, 5, 0.001}, {11.0705, 5, 0.05}, {13.816, 2, 0.001}, {3.841, 1, 0.05},
                          {1.0, 2, 0.60653066}, {0, 5, 1}, {200, 5, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(ChiSquareUpperTail(c.x, c.df), c.p, std::max(1e-6, c.p * 1e-3)) << c.x << " " << c.df;
}

}  // namespace
}  // namespace ludo::testing
