/*
 * Plays an online table by handing the game the pushes and answers of a server, then checks the
 * board, the panels and the requests sent. OpenTable seats the players and starts the game, and
 * Send passes a push straight to InvokePush. Requests made by the game collect in the fixture's
 * services, where a test answers one by calling its onDone, at whatever moment it wants to try.
 * Running the driver lets rolls, moves and timers go on, so a check made right after a push sees
 * them still under way.
 */
#include "GameFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Graphic.h"
#include "game/records/DeskInfo.h"

namespace ludo::testing {
namespace {

GameReq Push(std::string action, std::string_view params) {
    return GameReq{std::move(action), JObject::Parse(params)};
}

// A four-player ranked table seen by the client in seat `myIndex`, started the way the table
// start push does it.
class PushTest : public GameFixture {
protected:
    // The player whose turn runs first is given by `first`, which need not be the local one. Each
    // player has id 100 + i, name P0, P1 and so on, and country i + 1, so that a test can tell
    // whose data a panel shows.
    void OpenTable(int myIndex, int myColor, int first, int players = 4) {
        auto info = GameInfo::LoadOnline(myIndex, myColor, 250);
        for (int i = 0; i < players; ++i) {
            info->Players.push_back(std::make_shared<LudoPlayer>(i, 0, false, GameState::NotStart));
            auto seat = std::make_shared<DeskPlayerInfo>(JObject::Parse(
                R"({"id":)" + std::to_string(100 + i) + R"(,"name":"P)" + std::to_string(i) + R"(","index":)" +
                std::to_string(i) + R"(,"country":)" + std::to_string(i + 1) + "}"));
            info->DeskPlayers.push_back(seat);
        }
        Open(info);
        EXPECT_FALSE(ludo->IsGamePlaying) << "online games wait for the table start";
        ludo->CurPlayerIndex = first;
        // The players were all made with colour 0. Their real seats and colours are worked out
        // here from the local player's, before the board and the panels are set up from them.
        ludo->SetPosAndColor();
        ludo->Res->AdaptMap(*Ludo::Info);
        ludo->Init();
        ludo->SetPlayerInfo();
        Panel(first).StartTimer();
        ludo->StartGame();
    }
    void Send(const GameReq& req) {
        // Keeps what follows the first dot, so "Game.OnDice" is looked up as "OnDice". Without a
        // dot, npos + 1 wraps to 0 and the whole name is used.
        std::string method = req.Action.substr(req.Action.find('.') + 1);
        // InvokePush returns false for a name it does not know. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(ludo->InvokePush(method, req)) << req.Action;
    }
};

// Seats count round from the local player, who has seat 0: player 0 seen by player 2 sits at (0 -
// 2 + 4) % 4 = 2. Colours count on from the local colour by seat, so that player gets (1 + 2) % 4
// = 3.
TEST_F(PushTest, SeatsAndColoursFollowTheLocalPlayer) {
    OpenTable(2, 1, 0);
    const int seats[] = {2, 3, 0, 1};
    const int colours[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Player(i).MyPosIndex, seats[i]) << i;
        EXPECT_EQ(Player(i).ColorIndex, colours[i]) << i;
        EXPECT_EQ(Panel(i).GetNode()->LocalPosition(), ludo->Res->PlayerPos[static_cast<size_t>(seats[i])]);
        std::string panel = "GameBoard/PlayerUI" + std::to_string(i);
        std::string name = std::string(1, 'P') += std::to_string(i);
        EXPECT_EQ(driver.TextOf(panel + "/Content/Name"), name);
    }
    // Player 0 was seated with country 1.
    EXPECT_EQ(driver.SpriteOf("GameBoard/PlayerUI0/Content/Flag"), "Flag:1");
    // The timer ring takes the player's colour at half alpha.
    ColorRgba c = Defines::GetPieceColor(colours[1]);
    EXPECT_EQ(Panel(1).imgTimer->color, Color(c.r, c.g, c.b, 0.5f));
}

// With two players the other one takes seat 2, not seat 1, and so colour (0 + 2) % 4 = 2.
TEST_F(PushTest, TwoPlayerTablesSitOpposite) {
    OpenTable(1, 0, 0, 2);
    EXPECT_EQ(Player(1).MyPosIndex, 0);
    EXPECT_EQ(Player(0).MyPosIndex, 2);
    EXPECT_EQ(Player(0).ColorIndex, 2);
}

TEST_F(PushTest, PushesDriveAnotherPlayersTurn) {
    OpenTable(0, 0, 1);
    EXPECT_TRUE(Panel(1).IsTimerOn());
    Send(Push("Game.OnDice", R"({"dice":6})"));
    EXPECT_EQ(Player(1).State, GameState::MyTurn);
    // The die rolls for 0.7 s, so 0.8 s takes the game past the end of the roll.
    driver.RunFor(0.8);
    EXPECT_EQ(PieceOf(1, 0).State, PieceState::Wait);
    EXPECT_EQ(PieceOf(1, 0).Step, 0) << "online, another player's move comes from the server";
    // The server names the target by seat 0's code of the new step.
    Send(Push("Game.OnMovePiece", R"({"index":1,"piece":2,"sq":22})"));
    EXPECT_EQ(PieceOf(1, 2).Step, 1);
    for (int k : {0, 1, 3}) EXPECT_EQ(PieceOf(1, k).State, PieceState::Home);
    driver.RunFor(0.5);
    // The piece is on step 1 of its own track, but the cell is that of seat 1, where player 1 sits
    // on this screen.
    EXPECT_TRUE(Near(PieceOf(1, 2).GetNode()->LocalPosition(), CellPos(1, 1)));
    EXPECT_EQ(Player(1).State, GameState::MyTurn) << "the server decides the turn";

    // Naming the same player again gives another roll without passing the turn on.
    Send(Push("Game.OnTurnStart", R"({"index":1})"));
    EXPECT_EQ(Player(1).State, GameState::Start) << "an extra turn";
    EXPECT_TRUE(Panel(1).goTip->ActiveSelf());
    Send(Push("Game.OnDice", R"({"dice":2})"));
    driver.RunFor(0.8);
    // This push names nobody: it ends the turn of the current player, 1, and the turn goes to 2.
    Send(Push("Game.OnTurnEnd", "{}"));
    EXPECT_FALSE(Panel(1).IsTimerOn());
    EXPECT_EQ(Player(1).State, GameState::End);
    EXPECT_EQ(PieceOf(1, 2).State, PieceState::Safe) << "an offer not taken is put back";
    EXPECT_EQ(ludo->CurPlayerIndex, 2);
    EXPECT_TRUE(Panel(2).IsTimerOn());
    EXPECT_EQ(Player(2).State, GameState::Start);
}

TEST_F(PushTest, TurnStartForAPlayerAlreadyRollingOnlyRestartsTheTimer) {
    OpenTable(0, 0, 1);
    // Five seconds leave 10 of the 15, so a full 15 afterwards shows that the timer was restarted.
    driver.RunFor(5);
    Send(Push("Game.OnTurnStart", R"({"index":1})"));
    EXPECT_FLOAT_EQ(Panel(1).nowTimeLeft, 15);
    EXPECT_EQ(Player(1).State, GameState::Start);
}

TEST_F(PushTest, AMoveOutOfTurnIsLoggedAndDropped) {
    OpenTable(0, 0, 1);
    Send(Push("Game.OnDice", R"({"dice":6})"));
    driver.RunFor(0.8);
    Send(Push("Game.OnMovePiece", R"({"index":3,"piece":0,"sq":22})"));
    EXPECT_TRUE(log.ContainsError("OnMovePiece Index Error ! Server:3 Local:1"));
    // Neither the player named in the push nor the player in turn may have moved.
    EXPECT_EQ(PieceOf(3, 0).Step, 0);
    EXPECT_EQ(PieceOf(1, 0).Step, 0);
    // Values the protocol does not allow are refused rather than breaking the board.
    Send(Push("Game.OnMovePiece", R"({"index":1,"piece":7,"sq":22})"));
    Send(Push("Game.OnMovePiece", R"({"index":1,"piece":0,"sq":0})"));
    Send(Push("Game.OnDice", R"({"dice":9})"));
    // Piece 7, square 0 and face 9 are each dropped, so the step stays 0 and the six rolled before
    // is still the current face.
    EXPECT_EQ(PieceOf(1, 0).Step, 0);
    EXPECT_EQ(Player(1).CurDice(), 6);
}

// A member of the wrong type counts as missing: the text "6" and null raise the same exception as
// no member at all. It passes through InvokePush and Send, so it is caught here, and its text has
// to name the member.
TEST_F(PushTest, MissingMembersRaiseTheTokenError) {
    OpenTable(0, 0, 1);
    const struct { const char* action; const char* params; const char* key; } cases[] = {
        {"Game.OnDice", "{}", "dice"},
        {"Game.OnRobotDice", R"({"dice":"6"})", "dice"},
        {"Game.OnMovePiece", R"({"index":1,"piece":0})", "sq"},
        {"Game.OnRobotMovePiece", R"({"piece":0,"sq":22})", "index"},
        {"Game.OnTurnStart", "{}", "index"},
        {"Game.OnFinish", R"({"winner":null})", "winner"},
    };
    for (const auto& c : cases) {
        try {
            Send(Push(c.action, c.params));
            // Reached only if the push was read without an exception.
            ADD_FAILURE() << c.action << " read without error";
        } catch (const JInvalidTypeException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("name=\"") + c.key + "\""), std::string::npos) << e.what();
        }
    }
    // An unknown push is reported by the return value, not by an exception.
    EXPECT_FALSE(ludo->InvokePush("OnNothing", Push("Game.OnNothing", "{}")));
}

// The number is the diamond balance after the roll, which the client takes over as its own. With
// an empty `extra` the answer has no Extra object, as from a server that names no face.
GameResp DiceAnswer(int diamonds, std::string_view extra) {
    GameResp r{true, JInt::New(diamonds), nullptr};
    if (!extra.empty()) r.Extra = JObject::Parse(extra);
    return r;
}

TEST_F(PushTest, TheLocalDieTumblesUntilTheServerNamesTheFaceAndSettlesOnIt) {
    OpenTable(0, 0, 0);
    // The cheat is paid for by the answer, not by the click: only then does the balance go from 3
    // to 2, the use get counted and the choice get cleared.
    services.diamond = 3;
    ludo->ChooseCheat(0);
    EXPECT_TRUE(ludo->UseCheat);
    std::vector<std::pair<int, int>> rolls;
    // The event passes on the seat and the server's own object, from which the roll number is read
    // here.
    ludo->EvtServerRoll.Add([&](int seat, const JObjectPtr& r) { rolls.emplace_back(seat, (*r)["roll"]->AsInt()); });
    ludo->OnClickDice(0);
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests[0].action, "Game.Dice");
    const std::string& sent = services.requests[0].param;
    EXPECT_NE(sent.find(R"("useCheat":true,"cheat":0)"), std::string::npos) << sent << ": names the cheat table";
    EXPECT_FALSE(services.requests[0].block);
    EXPECT_FALSE(services.requests[0].allowRetry);
    // Two seconds is well past the 0.7 s roll, so only the missing answer keeps the die tumbling.
    driver.RunFor(2.0);
    EXPECT_TRUE(Panel(0).IsTumbling()) << "no face before the answer";
    EXPECT_EQ(Player(0).CurDice(), 0);
    EXPECT_EQ(Player(0).State, GameState::MyTurn);
    // The server's face wins over whatever the client drew, even an odd one on the even table.
    services.requests[0].onDone(DiceAnswer(2, R"({"dice":5,"roll":1,"cheat":0})"));
    EXPECT_FALSE(Panel(0).IsTumbling()) << "the roll has lasted long enough: it settles at once";
    EXPECT_EQ(Player(0).CurDice(), 5);
    EXPECT_EQ(rolls, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(services.diamond, 2);
    EXPECT_EQ(ludo->CheatTimes, 1);
    EXPECT_FALSE(ludo->UseCheat);
    EXPECT_EQ(ludo->Dices.size(), 6u);
    EXPECT_EQ(services.cheatRefreshes, 1);
    EXPECT_EQ(services.diamondRefreshes, 1);
}

// The answer arrives before any time has passed. The die goes on tumbling for the rest of its
// roll, but the pieces are offered at once by the server's six.
TEST_F(PushTest, AQuickAnswerStillRollsForTheWholeRollTimeAndPiecesFollowTheServersFace) {
    OpenTable(0, 0, 0);
    ludo->OnClickDice(0);
    services.requests[0].onDone(DiceAnswer(0, R"({"dice":6,"roll":1})"));
    EXPECT_TRUE(Panel(0).IsTumbling());
    EXPECT_EQ(PieceOf(0, 0).State, PieceState::Wait) << "a six offers the pieces in the base";
    driver.RunFor(0.8);
    EXPECT_FALSE(Panel(0).IsTumbling());
    // All four pieces are in the base and a six lets any of them out, so the player has to choose.
    // The request then carries the server's face, not the one drawn by the client.
    TapPiece(PieceOf(0, 0));
    ASSERT_EQ(services.requests.size(), 2u);
    EXPECT_EQ(services.requests[1].action, "Game.PieceMove");
    EXPECT_EQ(services.requests[1].param, R"({"piece":0,"dice":6})");
}

TEST_F(PushTest, ANextRollWaitsForTheLastMoveToLand) {
    OpenTable(0, 0, 0);
    ludo->OnClickDice(0);
    services.requests[0].onDone(DiceAnswer(0, R"({"dice":6,"roll":1})"));
    driver.RunFor(0.8);
    TapPiece(PieceOf(0, 0));
    ASSERT_EQ(services.requests.size(), 2u);
    // The server grants the extra roll before the piece has landed on this screen.
    Send(Push("Game.OnTurnStart", R"({"index":0})"));
    ASSERT_TRUE(PieceOf(0, 0).IsMoving());
    // The turn is already back with this player, so the piece still moving is what holds the roll
    // back. Once it has landed, the same click sends the third request.
    ludo->OnClickDice(0);
    EXPECT_EQ(services.requests.size(), 2u) << "no roll while the piece moves";
    driver.RunFor(3.0);
    EXPECT_FALSE(PieceOf(0, 0).IsMoving());
    ludo->OnClickDice(0);
    ASSERT_EQ(services.requests.size(), 3u);
    EXPECT_EQ(services.requests[2].action, "Game.Dice");
}

// A refusal leaves everything as it was before the click: 3 diamonds, no use counted and the cheat
// still chosen. An accepted answer is charged even if its face is missing or off the die, and then
// the client's own draw is played.
TEST_F(PushTest, ARefusedOrFacelessDiceAnswer) {
    struct Case {
        const char* name;
        GameResp answer;
        GameState after;
        int diamond, cheatTimes;
        bool useCheat;
    };
    const Case cases[] = {
        {"refused: the player may roll again, nothing is charged", GameResp{false, nullptr, nullptr}, GameState::Start, 3, 0, true},
        {"no face (an old server): the local draw stands", DiceAnswer(2, ""), GameState::MyTurn, 2, 1, false},
        {"a face off the die: the local draw stands", DiceAnswer(2, R"({"dice":9,"roll":1})"), GameState::MyTurn, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The services outlive each game, so requests from the case before would spoil the count.
        services.requests.clear();
        OpenTable(0, 0, 0);
        services.diamond = 3;
        ludo->ChooseCheat(2);
        ludo->OnClickDice(0);
        ASSERT_EQ(services.requests.size(), 1u);
        services.requests[0].onDone(c.answer);
        driver.RunFor(0.8);
        EXPECT_FALSE(Panel(0).IsTumbling());
        // The face drawn by the client is not known here, so only being back at Start or not is
        // compared, and below only that the face is valid.
        EXPECT_EQ(Player(0).State == GameState::Start, c.after == GameState::Start);
        EXPECT_EQ(services.diamond, c.diamond);
        EXPECT_EQ(ludo->CheatTimes, c.cheatTimes);
        EXPECT_EQ(ludo->UseCheat, c.useCheat);
        if (c.after == GameState::MyTurn) {
            EXPECT_TRUE(Rules::IsValidDice(Player(0).CurDice()));
        }
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }
}

// The turn ends between the click and its answer. The late six must not offer pieces to a player
// whose turn is over, but the die still has to stop.
TEST_F(PushTest, AnAnswerAfterTheTurnEndedPlaysNothing) {
    OpenTable(0, 0, 0);
    ludo->OnClickDice(0);
    Send(Push("Game.OnTurnEnd", "{}"));
    services.requests[0].onDone(DiceAnswer(0, R"({"dice":6,"roll":1})"));
    driver.RunFor(0.8);
    EXPECT_FALSE(Panel(0).IsTumbling());
    for (int k = 0; k < 4; ++k) EXPECT_NE(PieceOf(0, k).State, PieceState::Wait);
    EXPECT_EQ(ludo->CurPlayerIndex, 1);
}

TEST_F(PushTest, NoRollWithoutALoginOrOutOfTurn) {
    OpenTable(0, 0, 1);
    // Player 0 is the local one but not in turn, and player 1 is in turn but not the local one.
    // Neither click may send a request.
    ludo->OnClickDice(0);
    ludo->OnClickDice(1);
    EXPECT_TRUE(services.requests.empty());
    EXPECT_EQ(Player(1).State, GameState::Start);
}

TEST_F(PushTest, TheThirdSixWaitsForTheServer) {
    OpenTable(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
        // Puts the player back to rolling by hand, in place of a turn start push, so that three
        // sixes follow one another in a single turn.
        Player(1).State = GameState::Start;
        Send(Push("Game.OnDice", R"({"dice":6})"));
        driver.RunFor(0.8);
    }
    // After the third six no piece is offered, yet the client does not pass the turn on by itself.
    // That is left to a push.
    EXPECT_EQ(Player(1).State, GameState::MyTurn);
    EXPECT_EQ(ludo->CurPlayerIndex, 1);
    for (int k = 0; k < 4; ++k) EXPECT_NE(PieceOf(1, k).State, PieceState::Wait);
}

// The bet is 250 and four players put it in, so a win by the local player 0 adds 4 x 250 = 1000. A
// win by anybody else adds nothing.
TEST_F(PushTest, FinishPaysTheWinnerAndOpensTheResult) {
    struct Case { int winner; int64_t coins; };
    for (const Case c : {Case{0, 1000}, Case{2, 0}}) {
        services.coinAdded = 0;
        services.gameOvers.clear();
        // The table is opened only once, and the second finish is sent to the same game. The
        // counters are therefore cleared on each pass.
        if (!ludo) OpenTable(0, 0, 1);
        Send(Push("Game.OnFinish", R"({"winner":)" + std::to_string(c.winner) + "}"));
        EXPECT_EQ(services.coinAdded, c.coins) << c.winner;
        ASSERT_EQ(services.gameOvers.size(), 1u);
        EXPECT_EQ(services.gameOvers[0], c.winner);
    }
    EXPECT_TRUE(log.Contains("On Game Over"));
}

TEST_F(PushTest, TheTimerRingEmptiesOverTheTurnOnline) {
    OpenTable(0, 0, 1);
    // Half of the 15 seconds leaves half the ring. The 8 seconds after that make 15.5, just past
    // the end of the turn.
    driver.RunFor(7.5);
    EXPECT_NEAR(*driver.FillOf("GameBoard/PlayerUI1/Content/Timer"), 0.5f, 0.01f);
    driver.RunFor(8);
    EXPECT_FALSE(Panel(1).IsTimerOn()) << "nothing happens at zero but the ring stopping";
    EXPECT_EQ(Player(1).State, GameState::Start);
}

TEST_F(PushTest, ResumeRebuildsTheBoardAndOffersTheRollInPlay) {
    OpenTable(0, 0, 1);
    // The move list holds four steps for each player in order, so its entries 4 to 7 are player
    // 1's and the 20 at entry 12 is player 3's first piece. Player 0 has three pieces finished on
    // 57 and a six already rolled, which leaves the one in the base to move.
    DeskInfo desk(JObject::Parse(R"({"id":"9","state":1,"mode":1,"nowIndex":0,"myPlayer":{"index":0},
        "players":[{"index":0,"state":3,"nowDice":6,"stepUsed":9},{"index":1,"state":1},{"index":2,"state":1},{"index":3,"state":1}],
        "moveList":[0,57,57,57, 5,5,0,0, 0,0,0,0, 20,0,0,0]})"));
    ludo->OnResume(desk, false);
    EXPECT_TRUE(log.Contains("OnResume Start ===============>"));
    EXPECT_TRUE(log.Contains("On Resume Done <================="));
    EXPECT_EQ(ludo->CurPlayerIndex, 0);
    EXPECT_EQ(Player(1).State, GameState::End);
    EXPECT_FALSE(Panel(1).IsTimerOn());
    EXPECT_NEAR(Panel(0).nowTimeLeft, 6, 1e-4) << "9 of 15 seconds were used";
    EXPECT_EQ(PieceOf(1, 0).Step, 5);
    EXPECT_TRUE(PieceOf(1, 0).isSmall) << "two on one square stack at once";
    EXPECT_EQ(PieceOf(3, 0).Step, 20);
    EXPECT_EQ(PieceOf(0, 1).State, PieceState::End);
    EXPECT_EQ(PieceOf(1, 0).State, PieceState::Normal) << "rebuilt pieces keep their board state";
    // The only movable piece, the one in the base, goes out by itself and is reported.
    EXPECT_EQ(PieceOf(0, 0).Step, 1);
    ASSERT_FALSE(services.requests.empty());
    EXPECT_EQ(services.requests.back().action, "Game.PieceMove");
    driver.RunFor(1);
    EXPECT_EQ(PieceOf(0, 0).State, PieceState::Safe);
}

TEST_F(PushTest, StopRobotPlayingAsksTheServerOnlyWhenItPlays) {
    OpenTable(0, 0, 1);
    // While the server is not playing for this player there is nothing to stop, so no request goes
    // out.
    ludo->StopRobotPlaying();
    EXPECT_TRUE(services.requests.empty());
    Ludo::Info->IsRobotPlaying = true;
    Panel(0).goBot->SetActive(true);
    ludo->OnClickDice(0);
    // The flag and the bot mark are cleared at once, without waiting for an answer: this test
    // never calls onDone. The click before it added no request of its own.
    ludo->StopRobotPlaying();
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests[0].action, "Game.StopRobot");
    EXPECT_EQ(services.requests[0].param, "{}");
    EXPECT_TRUE(services.requests[0].block);
    EXPECT_FALSE(Ludo::Info->IsRobotPlaying);
    EXPECT_FALSE(Panel(0).goBot->ActiveSelf());
}

TEST_F(PushTest, APlayerWhoLeavesGoesHomeAndIsSkipped) {
    OpenTable(0, 0, 1);
    // Four steps for each player in order: entry 8 puts player 2's first piece on step 12, so that
    // there is something to send home.
    ludo->BoardFromSteps({0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0});
    ludo->RemoveOnlinePlayer(2);
    // Leaving twice must show the tip only once.
    ludo->RemoveOnlinePlayer(2);
    ASSERT_EQ(services.tips.size(), 1u) << "once";
    EXPECT_EQ(services.tips[0], "PLAYER_LEAVE(P2)");
    EXPECT_EQ(PieceOf(2, 0).Step, 0);
    EXPECT_FALSE(Panel(2).GetNode()->ActiveSelf());
    Send(Push("Game.OnTurnEnd", "{}"));
    // The turn passes from 1 straight to 3, because 2 has left.
    EXPECT_EQ(ludo->CurPlayerIndex, 3);
}

}  // namespace
}  // namespace ludo::testing

namespace ludo::testing {
namespace {

// Whatever the server sends, every piece stays on its track and the occupancy list agrees.
TEST_F(PushTest, RandomPushesNeverTakeAPieceOffItsTrack) {
    OpenTable(0, 0, 1);
    int moves = 0;
    ludo->EvtPieceMoved.Add([&](const Piece&) { ++moves; });
    // The fixed seed makes each run send the same pushes, so a failure can be repeated.
    SeededRandom rnd(99);
    const char* actions[] = {"Game.OnDice", "Game.OnRobotDice", "Game.OnMovePiece", "Game.OnRobotMovePiece",
                             "Game.OnTurnStart", "Game.OnRobotTurnStart", "Game.OnTurnEnd"};
    for (int i = 0; i < 1500; ++i) {
        // The upper bound of Range is not included: 0 to 7 picks one of the seven actions, and 0
        // to 58 below picks a step from 0 to 57.
        std::string action = actions[rnd.Range(0, 7)];
        int sq = rnd.Range(0, 3) == 0 ? rnd.Range(-5, 300) : Defines::RoadsSq[static_cast<size_t>(rnd.Range(0, 58))];
        // Mostly the player in turn, sometimes anybody or nobody.
        int index = rnd.Range(0, 3) == 0 ? rnd.Range(-1, 5) : ludo->CurPlayerIndex;
        // The faces run from -1 to 8 and the pieces from -1 to 4, so both sides of the allowed
        // values are tried.
        std::string params = "{\"dice\":" + std::to_string(rnd.Range(-1, 9)) + ",\"index\":" + std::to_string(index) +
                             ",\"piece\":" + std::to_string(rnd.Range(-1, 5)) + ",\"sq\":" + std::to_string(sq) + "}";
        // The server also moves pieces of the player whose turn it is.
        if (rnd.Range(0, 2) == 0) Player(ludo->CurPlayerIndex).State = GameState::MyTurn;
        Send(Push(action, params));
        // Waits between 0 and 0.9 s, so some pushes arrive while a die or a piece is still moving.
        driver.RunFor(rnd.Range(0, 10) * 0.1);
        for (int pl = 0; pl < 4; ++pl) {
            for (int k = 0; k < 4; ++k) {
                Piece& p = PieceOf(pl, k);
                ASSERT_GE(p.Step, 0);
                ASSERT_LE(p.Step, 57);
                // On step 0 the piece is in its base and has no square, so only the occupancy
                // entry is checked, which must then be 0.
                if (p.Step > 0) {
                    // The road table holds seat 0's codes, so the code for the step is turned to
                    // the player's own seat before comparing.
                    ASSERT_EQ(p.Pos, Board::GetPlayerPoint(Defines::RoadsSq[static_cast<size_t>(p.Step)], Player(pl).MyPosIndex))
                        << action << " " << params;
                }
                ASSERT_EQ(ludo->BoardPos[static_cast<size_t>(p.BoardIndex())], p.Step > 0 ? p.Pos : 0) << action << " " << params;
            }
        }
    }
    // Guards against a run that passes only because nearly all the pushes were refused.
    EXPECT_GT(moves, 100) << "the pushes did move pieces";
}

}  // namespace
}  // namespace ludo::testing
