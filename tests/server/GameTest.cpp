/*
 * Plays games on the server through test clients and checks turn order, dice, moves, paid cheats,
 * robots, reconnecting and the payout. A turn is a Dice request followed by a Move when the roll
 * can be used, and the tests follow it through the answers, the pushes to the other seats and the
 * table's own state. TwoPlayerGame supplies a running two-seat game, with first as the player
 * whose turn it is. Dice are rigged before the game is set up, and coins and diamonds are read
 * back from storage at the end.
 */
#include "ServerHarness.h"

#include "foundation/log/Log.h"
#include "game/rules/ComputerPlayer.h"

namespace ludo::testing {
namespace {

TEST(ServerGameTest, RollsAndMovesAreCheckedAgainstTheTurn) {
    Harness h;
    h.RigDice({6});
    TwoPlayerGame g(h);
    EXPECT_EQ(TestClient::Error(g.second->Dice(3)), h.texts.Error(Err::NotYourTurn));
    EXPECT_EQ(TestClient::Error(g.first->Move(0, 6)), h.texts.Error(Err::NotYourTurn)) << "no roll yet";

    // Drops the pushes from the start of the game, so that the dice push counted below belongs to
    // this roll.
    g.second->ClearPushes();
    // The client names a 1; the server's face is what counts.
    JObjectPtr roll = g.first->Dice(1);
    ASSERT_TRUE(TestClient::Ok(roll));
    EXPECT_EQ(roll["P"]->AsInt(), 10) << "the answer is the diamond total";
    EXPECT_EQ(roll["EX"]["dice"]->AsInt(), 6);
    EXPECT_EQ(roll["EX"]["roll"]->AsInt(), 1);
    EXPECT_FALSE(roll["EX"]->AsObject()->ContainsKey("cheat"));
    auto dice = g.second->Pushes(Pushes::GameOnDice);
    ASSERT_EQ(dice.size(), 1u);
    EXPECT_EQ(dice[0]["P"]["dice"]->AsInt(), 6);
    EXPECT_EQ(dice[0]["P"]["roll"]->AsInt(), 1);
    EXPECT_EQ(dice[0]["P"]["index"]->AsInt(), g.table->SeatOf(g.first->Account()));
    EXPECT_TRUE(g.first->Pushes(Pushes::GameOnDice).empty()) << "the roller learns its face from the answer";
    EXPECT_EQ(TestClient::Error(g.first->Dice(6)), h.texts.Error(Err::NotYourTurn)) << "one roll per turn";

    // Pieces run from 0 to 3, so 4 and -1 are out of range, and the die 5 is not the 6 that was
    // rolled. The refusals must leave the turn as it was, because the correct move below still has
    // to succeed.
    for (auto [piece, d] : std::vector<std::pair<int, int>>{{4, 6}, {-1, 6}, {0, 5}})
        EXPECT_FALSE(TestClient::Ok(g.first->Move(piece, d))) << piece << " " << d;
    g.second->ClearPushes();
    ASSERT_TRUE(TestClient::Ok(g.first->Move(2, 6)));
    auto moves = g.second->Pushes(Pushes::GameOnMovePiece);
    ASSERT_EQ(moves.size(), 1u);
    int seat = g.table->SeatOf(g.first->Account());
    EXPECT_EQ(moves[0]["P"]["index"]->AsInt(), seat);
    EXPECT_EQ(moves[0]["P"]["piece"]->AsInt(), 2);
    // The piece lands on the first road square and not six squares on: the 6 is spent on leaving
    // the base.
    EXPECT_EQ(moves[0]["P"]["sq"]->AsInt(), Defines::RoadsSq[1]) << "out of the base onto the start square";
    // A six earns another roll: the same player's turn starts again.
    auto turns = g.second->Pushes(Pushes::GameOnTurnStart);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0]["P"]["index"]->AsInt(), seat);
}

TEST(ServerGameTest, ARollNobodyCanUseEndsTheTurn) {
    Harness h;
    // With all pieces still in the base a 3 moves nothing, so the server closes the turn by itself
    // and no Move is sent.
    h.RigDice({3});
    TwoPlayerGame g(h);
    g.first->ClearPushes();
    ASSERT_TRUE(TestClient::Ok(g.first->Dice(3)));
    // Compares the full list in order: the end of the old turn has to arrive before the start of
    // the next, with nothing in between.
    EXPECT_EQ(g.first->PushActions(), (std::vector<std::string>{std::string(Pushes::GameOnTurnEnd),
                                                                 std::string(Pushes::GameOnTurnStart)}));
    auto turns = g.first->Pushes(Pushes::GameOnTurnStart);
    EXPECT_EQ(turns[0]["P"]["index"]->AsInt(), g.table->SeatOf(g.second->Account()));
}

TEST(ServerGameTest, ThreeSixesPassTheTurn) {
    Harness h;
    // The first two sixes are played with piece 0, out of the base and then along the road. The
    // third takes the turn away before it can be moved, although piece 0 stands on the road.
    h.RigDice({6, 6, 6});
    TwoPlayerGame g(h);
    ASSERT_TRUE(TestClient::Ok(g.first->Dice(6)));
    ASSERT_TRUE(TestClient::Ok(g.first->Move(0, 6)));
    ASSERT_TRUE(TestClient::Ok(g.first->Dice(6)));
    ASSERT_TRUE(TestClient::Ok(g.first->Move(0, 6)));
    g.first->ClearPushes();
    ASSERT_TRUE(TestClient::Ok(g.first->Dice(6)));
    EXPECT_EQ(TestClient::Error(g.first->Move(0, 6)), h.texts.Error(Err::NotYourTurn));
    // The pushes were cleared before the third roll, so this single turn start is the one that
    // hands the turn to the other player.
    auto turns = g.first->Pushes(Pushes::GameOnTurnStart);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0]["P"]["index"]->AsInt(), g.table->SeatOf(g.second->Account()));
}

TEST(ServerGameTest, CheatsCostDoublingDiamondsUpToFiveAGame) {
    ServerConfig c = Harness::TestConfig();
    // Five cheats cost 1 + 2 + 4 + 8 + 16 = 31 diamonds, so 40 pays for them and leaves 9. A sixth
    // at double the price would cost 32.
    c.startDiamonds = 40;
    Harness h(c);
    TwoPlayerGame g(h);
    TestClient* p = g.first;
    int64_t expected = 40;
    // n counts cheat requests, not passes. A pass that only plays a pending move goes round again
    // without raising it.
    for (int n = 0; n < 6;) {
        // Make it p's turn again whenever the other one holds it.
        while (g.table->Game().CurPlayerIndex != g.table->SeatOf(p->Account())) {
            // The other player plays plain rolls and the best move for them, just to bring the
            // turn back. In state Start a roll is due; otherwise the face already rolled has to be
            // moved.
            TestClient* o = p == &g.a ? &g.b : &g.a;
            const auto& gp = g.table->Game().Players[size_t(g.table->Game().CurPlayerIndex)];
            if (gp.State == GameState::Start)
                o->Dice(1);
            else
                o->Move(Rules::GetBestPiece(g.table->Game(), g.table->Game().CurPlayerIndex, gp.CurDice).piece,
                        gp.CurDice);
        }
        const auto& me = g.table->Game().Players[size_t(g.table->Game().CurPlayerIndex)];
        // A cheat roll may have left a face to move. It has to be played before the next roll is
        // allowed.
        if (me.State == GameState::MyTurn) {
            p->Move(Rules::GetBestPiece(g.table->Game(), g.table->Game().CurPlayerIndex, me.CurDice).piece, me.CurDice);
            continue;
        }
        JObjectPtr r = p->Dice(1, true);
        // n is already one higher inside the branch, so the price is 1 << (n - 1): 1 for the first
        // cheat and 16 for the fifth. The sixth request goes to the else branch.
        if (n++ < 5) {
            ASSERT_TRUE(TestClient::Ok(r)) << n << r->ToString();
            expected -= int64_t(1) << (n - 1);
            int face = r["EX"]["dice"]->AsInt();
            EXPECT_EQ(face % 2, 0) << "an even cheat gives " << face;
            EXPECT_EQ(r["EX"]["cheat"]->AsInt(), 0);
            EXPECT_EQ(r["P"]->AsInt(), expected);
        } else {
            // With 9 diamonds left the sixth cheat could not be paid either, yet the answer is
            // CheatLimit, so the limit is checked before the balance.
            EXPECT_EQ(TestClient::Error(r), h.texts.Error(Err::CheatLimit));
        }
    }
    EXPECT_EQ(h.storage->Load(p->Account())->diamond, 40 - 31);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerGameTest, ACheatWithoutDiamondsIsRefusedAndChangesNothing) {
    ServerConfig c = Harness::TestConfig();
    c.startDiamonds = 0;
    Harness h(c);
    TwoPlayerGame g(h);
    EXPECT_EQ(TestClient::Error(g.first->Dice(4, true)), h.texts.Error(Err::DiamondPoor));
    // The refused cheat must not use up the roll: the state is still Start, and the plain roll
    // below goes through in the same turn.
    EXPECT_EQ(g.table->Game().Players[size_t(g.table->Game().CurPlayerIndex)].State, GameState::Start);
    EXPECT_TRUE(TestClient::Ok(g.first->Dice(4)));
}

TEST(ServerGameTest, AWholeGamePaysThePotAndKeepsTheLedgerBalanced) {
    LogCapture log;
    Harness h;
    TwoPlayerGame g(h);
    // Copied now because the table is removed when its game ends, and the id is needed after that.
    std::string id = g.table->Id();
    ASSERT_TRUE(PlayOut(h, {&g.a, &g.b}));
    auto fa = g.a.Pushes(Pushes::GameOnFinish);
    auto fb = g.b.Pushes(Pushes::GameOnFinish);
    ASSERT_EQ(fa.size(), 1u);
    ASSERT_EQ(fb.size(), 1u);
    int winner = fa[0]["P"]["winner"]->AsInt();
    EXPECT_EQ(fb[0]["P"]["winner"]->AsInt(), winner);
    auto ra = h.storage->Load(g.a.Account()), rb = h.storage->Load(g.b.Account());
    // Seat order follows joining order.
    auto won = winner == 0 ? ra : rb;
    auto lost = winner == 0 ? rb : ra;
    // Both players put in 250 of their 1000 coins. The winner gets the pot of 500 and ends at
    // 1250, the loser stays at 750.
    EXPECT_EQ(won->coin, 1000 - 250 + 500);
    EXPECT_EQ(lost->coin, 750);
    EXPECT_EQ(won->stats.win, 1);
    EXPECT_EQ(won->stats.rank2Win, 1);
    // Counts the whole pot of 500 and not the net gain of 250.
    EXPECT_EQ(won->stats.totalEarn, 500);
    EXPECT_EQ(won->exp, Defines::WinExp);
    EXPECT_EQ(lost->stats.lose, 1);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
    EXPECT_EQ(h.server->TableOf(g.a.Account()), nullptr) << "a ranked table ends with its game";
    EXPECT_EQ(h.server->FindTable(id), nullptr);
    EXPECT_TRUE(log.Contains("table finished id=" + id));
    // The winner can play again at once with the new balance.
    EXPECT_TRUE(TestClient::Ok((winner == 0 ? g.a : g.b).Join(0, 1000)));
}

TEST(ServerGameTest, ATurnNotPlayedInTimeGoesToARobotUntilStopped) {
    ServerConfig c = Harness::TestConfig();
    c.robotThinkMs = 500;
    Harness h(c);
    TwoPlayerGame g(h);
    int seat = g.table->SeatOf(g.first->Account());
    // The two steps stand on either side of the 15 second turn limit: nothing has happened at
    // 14.9, and at 15.1 the robot has taken the seat.
    h.Advance(14.9);
    EXPECT_TRUE(g.second->Pushes(Pushes::DeskOnRobotStart).empty());
    h.Advance(0.2);
    auto robot = g.second->Pushes(Pushes::DeskOnRobotStart);
    ASSERT_EQ(robot.size(), 1u);
    EXPECT_EQ(robot[0]["P"]["index"]->AsInt(), seat);
    ASSERT_EQ(g.first->Pushes(Pushes::DeskOnRobotStart).size(), 1u) << "the player learns it too";
    // While the robot has the seat, the player's own requests are refused even though it is that
    // player's turn.
    EXPECT_EQ(TestClient::Error(g.first->Dice(5)), h.texts.Error(Err::RobotPlaying));
    // Just over the robot's think time of 500 ms, enough for one roll.
    h.Advance(0.6);
    auto rolls = g.first->Pushes(Pushes::GameOnRobotDice);
    ASSERT_EQ(rolls.size(), 1u) << "the robot rolls for the player, and everyone sees it";
    EXPECT_EQ(g.second->Pushes(Pushes::GameOnRobotDice).size(), 1u);

    ASSERT_TRUE(TestClient::Ok(g.first->Req(Actions::GameStopRobot)));
    auto stop = g.second->Pushes(Pushes::DeskOnPlayerStopRobot);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0]["P"]["index"]->AsInt(), seat);
    // From now on the player's turns are the player's again.
    for (int i = 0; i < 200 && g.table->Game().CurPlayerIndex != seat; ++i) {
        // The robot's roll may have passed the turn on, so the other player is played until it
        // comes back. If the turn is still at this seat the loop does not run. The bound of 200
        // keeps a stuck game from looping forever.
        const auto& gp = g.table->Game().Players[size_t(g.table->Game().CurPlayerIndex)];
        if (gp.State == GameState::Start)
            g.second->Dice(2);
        else
            g.second->Move(Rules::GetBestPiece(g.table->Game(), g.table->Game().CurPlayerIndex, gp.CurDice).piece,
                           gp.CurDice);
        h.Advance(0.6);
    }
    ASSERT_EQ(g.table->Game().CurPlayerIndex, seat);
    g.first->ClearPushes();
    // Five seconds are ten times the robot's think time but still below the 15 second turn limit,
    // so silence here means that the robot has really let go of the seat.
    h.Advance(5);
    EXPECT_TRUE(g.first->Pushes(Pushes::GameOnRobotDice).empty());
}

TEST(ServerGameTest, ADroppedPlayerIsPlayedByARobotAndResumesAfterReconnecting) {
    ServerConfig c = Harness::TestConfig();
    c.robotThinkMs = 1000;
    Harness h(c);
    TwoPlayerGame g(h);
    int seat = g.table->SeatOf(g.first->Account());
    int64_t account = g.first->Account();
    // The account and token are saved before the connection drops, since a new client needs both
    // to get back to the seat.
    std::string token = g.first->Token();
    g.first->Disconnect();
    auto dis = g.second->Pushes(Pushes::DeskOnPlayerDisconnect);
    ASSERT_EQ(dis.size(), 1u);
    EXPECT_EQ(dis[0]["P"]["index"]->AsInt(), seat);
    // A dropped player is replaced at once, without waiting for the turn limit to run out.
    EXPECT_EQ(g.second->Pushes(Pushes::DeskOnRobotStart).size(), 1u);
    h.Advance(1.1);
    EXPECT_EQ(g.second->Pushes(Pushes::GameOnRobotDice).size(), 1u);

    TestClient back(h);
    JObjectPtr login = back.Reconnect(account, token);
    ASSERT_TRUE(TestClient::Ok(login));
    JObjectPtr desk = login["P"]["desk"]->GetObject();
    ASSERT_TRUE(desk) << "the unfinished table comes with the login";
    EXPECT_EQ(desk["id"]->AsString(), g.table->Id());

    // Login carries just enough to know that there is an unfinished table; the full state of the
    // game comes from this request.
    JObjectPtr resume = back.Req(Actions::DeskResume, nullptr);
    ASSERT_TRUE(TestClient::Ok(resume)) << resume->ToString();
    JObjectPtr d = resume["P"]->AsObject();
    EXPECT_EQ(d["state"]->AsInt(), int(GameState::Start));
    EXPECT_EQ(d["moveList"]->Count(), 8);
    EXPECT_EQ(d["nowIndex"]->AsInt(), g.table->Game().CurPlayerIndex);
    EXPECT_EQ(d["myPlayer"]["index"]->AsInt(), seat);
    JObjectPtr cur = d["players"][d["nowIndex"]->AsInt()]->AsObject();
    // The robot's roll is random, so the turn may be waiting for a roll or for a move. The
    // expected number is taken from the live table: 2 when a roll is due, otherwise 3.
    int expectState = g.table->Game().Players[size_t(g.table->Game().CurPlayerIndex)].State == GameState::Start ? 2 : 3;
    EXPECT_EQ(cur["state"]->AsInt(), expectState);
    EXPECT_EQ(g.second->Pushes(Pushes::DeskOnPlayerStopRobot).size(), 1u) << "the robot hands the seat back";
    EXPECT_FALSE(d["players"][seat]["robot"]->AsBool());
}

TEST(ServerGameTest, LeavingDuringTheGameForfeitsTheStakeAndTheOtherWins) {
    Harness h;
    TwoPlayerGame g(h);
    TestClient* leaver = g.first;
    TestClient* stayer = g.second;
    int seat = g.table->SeatOf(leaver->Account());
    stayer->ClearPushes();
    // Nobody has rolled yet, but on this table that makes no difference: the stake of 250 is lost
    // at once, leaving 750 for the leaver and 1250 for the other player. The early leavers of a
    // friend room get theirs back.
    ASSERT_TRUE(TestClient::Ok(leaver->Req(Actions::DeskLeave)));
    auto leave = stayer->Pushes(Pushes::DeskOnPlayerLeave);
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0]["P"]["index"]->AsInt(), seat);
    EXPECT_TRUE(leave[0]["P"]["leave"]->AsBool());
    auto fin = stayer->Pushes(Pushes::GameOnFinish);
    ASSERT_EQ(fin.size(), 1u);
    // With two seats, 1 - seat is the other one.
    EXPECT_EQ(fin[0]["P"]["winner"]->AsInt(), 1 - seat);
    auto lr = h.storage->Load(leaver->Account()), sr = h.storage->Load(stayer->Account());
    EXPECT_EQ(lr->coin, 750);
    EXPECT_EQ(sr->coin, 1250);
    EXPECT_EQ(lr->stats.escape, 1);
    // Leaving counts as an escape and not as a loss as well, so the same game is not counted
    // twice.
    EXPECT_EQ(lr->stats.lose, 0);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerGameTest, RobotsPlayAFourSeatTableToTheEnd) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    a.Join(1, 500);
    a.Ready();
    // Just past the wait after which robots fill the three free seats and the game starts.
    h.Advance(5.1);
    const Table* t = h.server->TableOf(a.Account());
    ASSERT_TRUE(t);
    ASSERT_TRUE(PlayOut(h, {&a}));
    EXPECT_EQ(a.Pushes(Pushes::GameOnFinish).size(), 1u);
    auto r = h.storage->Load(a.Account());
    // The result is left to chance. A loss leaves 1000 - 500 = 500, and a win adds the pot of four
    // stakes: 500 + 2000 = 2500.
    EXPECT_TRUE(r->coin == 500 || r->coin == 2500) << r->coin;
    EXPECT_EQ(r->stats.win + r->stats.lose, 1);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerGameTest, AResumedSeatLearnsWhoLeftWhileItWasAway) {
    ServerConfig c = Harness::TestConfig();
    c.robotThinkMs = 1000;
    Harness h(c);
    TestClient a(h), b(h), d(h);
    for (auto* x : {&a, &b, &d}) {
        x->LoginGuest();
        x->Join(1, 50);
        x->Ready();
    }
    h.Advance(5.1);  // a robot takes the fourth seat
    const Table* t = h.server->TableOf(a.Account());
    ASSERT_TRUE(t && t->GetPhase() == Table::Phase::Playing);
    int64_t account = d.Account();
    std::string token = d.Token();
    d.Disconnect();
    // The seat has to be read before the leave request, because afterwards the account is no
    // longer at the table.
    int leaverSeat = t->SeatOf(b.Account());
    b.Req(Actions::DeskLeave);

    TestClient back(h);
    ASSERT_TRUE(TestClient::Ok(back.Reconnect(account, token)));
    JObjectPtr r = back.Req(Actions::DeskResume, nullptr);
    ASSERT_TRUE(TestClient::Ok(r));
    // This connection did not exist when the player left, so the push in its list must have been
    // sent to it on the way back in. Without it the returning client would still show that seat as
    // taken.
    auto leaves = back.Pushes(Pushes::DeskOnPlayerLeave);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]["P"]["index"]->AsInt(), leaverSeat);
    EXPECT_TRUE(leaves[0]["P"]["leave"]->AsBool());
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

TEST(ServerGameTest, LoggingInElsewhereKeepsARunningSeatButNotAWaitingOne) {
    Harness h;
    TestClient a(h, "phone-a"), b(h, "phone-b");
    a.LoginGuest();
    b.LoginGuest();
    a.Join(0, 50);
    // The same device name means the same account, so this login pushes out the first screen. The
    // first one had joined without a second player, so its seat was still waiting and is given up.
    TestClient a2(h, "phone-a");
    JObjectPtr waiting = a2.LoginGuest();
    EXPECT_FALSE(waiting["P"]->AsObject()->ContainsKey("desk"));
    EXPECT_EQ(h.server->TableOf(a2.Account()), nullptr) << "the old screen's waiting seat is gone";

    a2.Join(0, 50);
    b.Join(0, 50);
    a2.Ready();
    b.Ready();
    ASSERT_EQ(h.server->TableOf(b.Account())->GetPhase(), Table::Phase::Playing);
    // The same step during a running game: the seat stays with the account, the login answer
    // brings the table along, and the new screen can resume it.
    TestClient b2(h, "phone-b");
    JObjectPtr playing = b2.LoginGuest();
    ASSERT_TRUE(playing["P"]["desk"]->GetObject());
    EXPECT_TRUE(a2.Pushes(Pushes::DeskOnPlayerDisconnect).empty()) << "the seat never went offline";
    EXPECT_TRUE(TestClient::Ok(b2.Req(Actions::DeskResume, nullptr)));
}

}  // namespace
}  // namespace ludo::testing
