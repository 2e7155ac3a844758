/*
 * Checks the offline game records, the player panels, the quick-start options and the controls
 * tied to a game mode. The panel tests open a game through the fixture, move time on by running
 * the driver, then read the result from the game's objects or from the scene by node path. The
 * record and option tests need no scene and compare plain values with a table of cases. Ludo::Info
 * and the local player names are global, so what one test puts there can be seen by the next
 * unless it is set again.
 */
#include "GameFixture.h"

#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/Layout.h"
#include "game/QuickStart.h"

namespace ludo::testing {
namespace {

// The colours are listed by player index. LoadAI takes the local player's colour second and counts
// on from it round the board, so LoadAI(4, 2) gives 2, 3, 0, 1. Two players sit two colours apart:
// LoadAI(2, 3) gives 3 and then (3 + 2) % 4 = 1.
TEST(GameInfoTest, OfflineFactories) {
    struct Case {
        const char* what;
        GameInfoPtr info;
        std::vector<int> colours;
        std::vector<std::string> names;
        GameMode mode;
    };
    // The table below builds its records as it is initialised, so the names have to be in place
    // before it.
    Defines::LocalPlayerNames = {"Player1", "Player2", "Player3", "Player4"};
    const Case cases[] = {
        {"LoadAI(2, 3)", GameInfo::LoadAI(2, 3), {3, 1}, {"Me", "Bot1"}, GameMode::LocalAi},
        {"LoadAI(4, 2)", GameInfo::LoadAI(4, 2), {2, 3, 0, 1}, {"Me", "Bot1", "Bot2", "Bot3"}, GameMode::LocalAi},
        {"LoadAI(3, 0)", GameInfo::LoadAI(3, 0), {0, 1, 2}, {"Me", "Bot1", "Bot2"}, GameMode::LocalAi},
        {"LoadLocal(2)", GameInfo::LoadLocal(2), {0, 2}, {"Player1", "Player2"}, GameMode::LocalPvp},
        {"LoadLocal(3)", GameInfo::LoadLocal(3), {0, 1, 2}, {"Player1", "Player2", "Player3"}, GameMode::LocalPvp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameInfo& g = *c.info;
        EXPECT_EQ(g.Mode, c.mode);
        EXPECT_EQ(g.MyIndex, 0);
        EXPECT_EQ(g.MyBet, 0);
        EXPECT_EQ(g.PlayerCount, static_cast<int>(c.colours.size()));
        ASSERT_EQ(g.Players.size(), c.colours.size());
        ASSERT_EQ(g.DeskPlayers.size(), c.colours.size());
        for (size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(g.Players[i]->MyIndex, static_cast<int>(i));
            EXPECT_EQ(g.Players[i]->ColorIndex, c.colours[i]);
            // Only games against the computer have robots, and player 0 is the local person even
            // there.
            EXPECT_EQ(g.Players[i]->IsRobot, c.mode == GameMode::LocalAi && i != 0);
            EXPECT_EQ(g.Players[i]->State, GameState::NotStart);
            EXPECT_EQ(g.DeskPlayers[i]->Name, c.names[i]);
            // LocalRobot is set for each offline seat, the local person's too, so it cannot tell
            // who the computer plays. IsRobot does that.
            EXPECT_TRUE(g.DeskPlayers[i]->LocalRobot);
        }
        EXPECT_EQ(g.GetDeskPlayer(1)->Name, c.names[1]);
        // An index without a seat gives null, so a caller has to check the result before using it.
        EXPECT_EQ(g.GetDeskPlayer(7), nullptr);
    }
    // Names entered for pass-and-play are the ones used.
    Defines::LocalPlayerNames[1] = "Ann";
    EXPECT_EQ(GameInfo::LoadLocal(2)->DeskPlayers[1]->Name, "Ann");
    // The list outlives this test, so the default names go back for whatever runs next in the same
    // process.
    Defines::LocalPlayerNames = {"Player1", "Player2", "Player3", "Player4"};

    // Online records hold only the mode, the local seat, its colour and the bet. The players are
    // added later, which is why the count is 0 here and why tests that need a table fill the lists
    // themselves.
    auto online = GameInfo::LoadFriend(2, 3, 500);
    EXPECT_EQ(online->Mode, GameMode::OnlineFriend);
    EXPECT_EQ(online->MyIndex, 2);
    EXPECT_EQ(online->MyColorIndex, 3);
    EXPECT_EQ(online->MyBet, 500);
    EXPECT_EQ(online->PlayerCount, 0);
    EXPECT_TRUE(online->Players.empty());
    EXPECT_EQ(GameInfo::LoadOnline(0, 0, 50)->Mode, GameMode::OnlinePvp);
}

class PanelTest : public GameFixture {};

// With two players, player 1 takes seat 2. Its panel and pieces are therefore looked up under 2,
// while panels 2 and 3 belong to nobody and are hidden.
TEST_F(PanelTest, OfflinePanelsStandAtTheirSeatsAndPassAndPlayTurnsTheFarOnes) {
    Open(GameInfo::LoadLocal(2));
    EXPECT_EQ(Panel(1).GetNode()->LocalPosition(), ludo->Res->PlayerPos[2]) << "player 1 sits opposite";
    EXPECT_FALSE(Panel(2).GetNode()->ActiveSelf());
    EXPECT_FALSE(Panel(3).GetNode()->ActiveSelf());
    // Minus one on both axes is a half turn, not a mirror image, so the text reads upright from
    // the other side of the phone.
    EXPECT_EQ(Panel(1).goContent->LocalScale(), Vector3(-1, -1, 1));
    EXPECT_EQ(Panel(0).goContent->LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(driver.SpriteOf("GameBoard/PlayerUI1/Content/Back"), "Menu:g_headback2");
    EXPECT_EQ(driver.TextOf("GameBoard/PlayerUI1/Content/Name"), "Player2");
    EXPECT_FALSE(driver.IsShown("GameBoard/PlayerUI0/Content/Flag"));
    EXPECT_FALSE(Panel(0).IsTimerOn()) << "offline no timer runs";
    // The pieces of each seat start on their seat's base spots, in the player's colour.
    EXPECT_EQ(PieceOf(1, 0).imgBack->SpriteName(), "y1");
    // GetPieces goes by seat, not by player: player 1 is at seat 2.
    Vector3 spot = ludo->Res->GetPieces(2)[0]->Position();
    Vector3 piece = PieceOf(1, 0).GetNode()->Position();
    EXPECT_NEAR(piece.x, spot.x, 0.01);
    // The piece is drawn higher than the spot it stands on, so only x can be compared for
    // equality.
    EXPECT_GT(piece.y, spot.y);
}

// Each colour step turns the board a quarter: colour 3 gives 3 x 90 = 270 degrees. The squares
// measure 70 at each of the turns tried.
TEST_F(PanelTest, TheBoardTurnsToTheLocalColour) {
    const struct { GameMode mode; int colour; float degrees; } cases[] = {
        {GameMode::LocalAi, 0, 0}, {GameMode::LocalAi, 1, 90}, {GameMode::LocalAi, 3, 270}};
    for (const auto& c : cases) {
        Open(GameInfo::LoadAI(4, c.colour));
        EXPECT_FLOAT_EQ(ludo->LudoBoard->imgBoard->LocalRotation(), c.degrees) << c.colour;
        EXPECT_FLOAT_EQ(ludo->LudoBoard->squareSizeX, 70);
        EXPECT_FLOAT_EQ(ludo->LudoBoard->squareSizeY, 70);
        // The next pass opens another game, so this one is destroyed and a frame is run first. The
        // pointer is cleared so that nothing reaches the destroyed game through it.
        ludo->GetNode()->Destroy();
        ludo = nullptr;
        driver.Step();
    }
}

// The two samples lie on either side of the limit: at 0.69 s the die still rolls, at 0.69 + 0.02 =
// 0.71 s the value has replaced it.
TEST_F(PanelTest, DieShowsItsValueAfterSevenTenthsOfASecond) {
    Open(GameInfo::LoadAI(2, 0));
    // The face is given, not drawn, so the sprite checked at the end can be named.
    ludo->OnGMClickDice(4);
    EXPECT_TRUE(driver.IsShown("GameBoard/PlayerUI0/Content/Dice/Roll"));
    EXPECT_FALSE(driver.IsShown("GameBoard/PlayerUI0/Content/Dice/Value"));
    EXPECT_FALSE(Panel(0).goTip->ActiveSelf()) << "the turn marker goes when the die rolls";
    driver.RunFor(0.69);
    EXPECT_TRUE(driver.IsShown("GameBoard/PlayerUI0/Content/Dice/Roll"));
    driver.RunFor(0.02);
    EXPECT_FALSE(driver.IsShown("GameBoard/PlayerUI0/Content/Dice/Roll"));
    EXPECT_TRUE(driver.IsShown("GameBoard/PlayerUI0/Content/Dice/Value"));
    EXPECT_EQ(driver.SpriteOf("GameBoard/PlayerUI0/Content/Dice/Value"), "Sprites/diceValues:4");
}

TEST_F(PanelTest, TheHomeAreaOfThePlayerInTurnBlinks) {
    Open(GameInfo::LoadAI(2, 1));
    // Home areas go by colour, not by seat: the local player has colour 1 and the opponent colour
    // (1 + 2) % 4 = 3.
    Node* mine = ludo->Res->homeAreas[1];
    EXPECT_TRUE(mine->ActiveSelf());
    driver.RunFor(0.25);
    float mid = mine->GetComponent<Image>()->color.a;
    EXPECT_LT(mid, 1.0f);
    EXPECT_FALSE(ludo->Res->homeAreas[3]->ActiveSelf());
    // Stopping in the middle of a fade also puts alpha back to 1, so no half-faded value is left
    // on the hidden node.
    ludo->Res->SetHomeAlpha(1, false);
    EXPECT_EQ(mine->GetComponent<Image>()->color.a, 1.0f);
    EXPECT_FALSE(mine->ActiveSelf());
}

TEST_F(PanelTest, AResumedTimerShowsTheTimeLeft) {
    // LoadOnline leaves the player lists empty, so two players are added before the game opens.
    auto info = GameInfo::LoadOnline(0, 0, 50);
    for (int i = 0; i < 2; ++i) {
        info->Players.push_back(std::make_shared<LudoPlayer>(i, 0, false, GameState::NotStart));
        info->DeskPlayers.push_back(std::make_shared<DeskPlayerInfo>(JObject::Parse(R"({"index":)" + std::to_string(i) + "}")));
    }
    Open(info);
    // Opening an online record does not start play, so the table is set up by hand, in the order
    // the table start uses.
    ludo->Res->AdaptMap(*Ludo::Info);
    ludo->Init();
    ludo->SetPlayerInfo();
    PlayerUI& ui = Panel(1);
    ui.StartTimer();
    // The argument is the time already used, not the time left: 9 of 15 seconds leave 6. The timer
    // must therefore still run after 5.9 s and be off at 6.1 s.
    ui.AysncTimer(9);
    driver.Step();
    EXPECT_NEAR(*driver.FillOf("GameBoard/PlayerUI1/Content/Timer"), 6.0f / 15, 0.01f);
    driver.RunFor(5.9);
    EXPECT_TRUE(ui.IsTimerOn());
    driver.RunFor(0.2);
    EXPECT_FALSE(ui.IsTimerOn());
    EXPECT_NEAR(*driver.FillOf("GameBoard/PlayerUI1/Content/Timer"), 0.0f, 0.01f);
    ui.StopTimer();
    // Running out only has to come close to zero, but stopping the timer sets the ring to exactly
    // zero.
    EXPECT_EQ(*driver.FillOf("GameBoard/PlayerUI1/Content/Timer"), 0.0f);
}

TEST_F(PanelTest, SpeechBubbleShowsAPhraseOrAnEmoji) {
    Open(GameInfo::LoadAI(2, 0));
    PlayerUI& ui = Panel(0);
    // The first argument picks the kind, 2 for an emoji and 1 for a phrase, and showing one hides
    // the other.
    ui.ShowFastChat(2, 4);
    EXPECT_TRUE(ui.goFastChatFrame->ActiveSelf());
    // Emoji numbers count from 0 and sprite names from 1, so emoji 4 is sprite "5". Phrase numbers
    // go into the text key unchanged.
    EXPECT_EQ(ui.imgEmoji->SpriteName(), "5");
    EXPECT_FALSE(ui.txtWord->GetNode()->ActiveSelf());
    ui.ShowFastChat(1, 3);
    EXPECT_EQ(ui.txtWord->Key(), "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_3_Text");
    EXPECT_FALSE(ui.imgEmoji->GetNode()->ActiveSelf());
    ui.ShowFastChat(1, 12);
    EXPECT_TRUE(log.ContainsError("no quick phrase 12"));
    driver.RunFor(PlayerUI::BubbleSeconds + 0.1);
    EXPECT_FALSE(ui.goFastChatFrame->ActiveSelf()) << "the bubble goes away by itself";
}

TEST_F(PanelTest, ShakingThePhoneRolls) {
    Open(GameInfo::LoadAI(2, 0));
    driver.Shake(0.5f);
    EXPECT_EQ(Player(0).State, GameState::Start) << "0.5 g is no shake";
    // The reading rises by 1.45 - 0.5 = 0.95, which is over the limit of 0.8.
    driver.Shake(1.45f);
    EXPECT_EQ(Player(0).State, GameState::MyTurn) << "a change of more than 0.8 g rolls";
}

// Any of the game options sets requested, while a bare command line leaves it false with the
// defaults. Numbers must be whole and in range, so "3x", 5 players and colour -1 are errors, as is
// an option without its number. The screenshot option and its file name are passed over.
TEST(QuickStartTest, ParsesTheGameOptions) {
    struct Case {
        std::vector<const char*> args;
        bool ok, requested;
        GameMode mode;
        int players, color;
        bool autoplay;
    };
    const Case cases[] = {
        {{"ludo"}, true, false, GameMode::LocalAi, 2, 0, false},
        {{"ludo", "--ai", "4", "--color", "2"}, true, true, GameMode::LocalAi, 4, 2, false},
        {{"ludo", "--screenshot", "x.png", "--local", "3"}, true, true, GameMode::LocalPvp, 3, 0, false},
        {{"ludo", "--autoplay"}, true, true, GameMode::LocalAi, 2, 0, true},
        {{"ludo", "--ai", "5"}, false, false, GameMode::LocalAi, 2, 0, false},
        {{"ludo", "--color", "-1"}, false, false, GameMode::LocalAi, 2, 0, false},
        {{"ludo", "--local"}, false, false, GameMode::LocalAi, 2, 0, false},
        {{"ludo", "--ai", "3x"}, false, false, GameMode::LocalAi, 2, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // The parser takes arguments as main does, without const. These are string literals, so it
        // must not write to them.
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        Result<QuickStartOptions> parsed = ParseQuickStartArgs(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
        EXPECT_EQ(parsed.Ok(), c.ok);
        if (!parsed) {
            EXPECT_FALSE(parsed.Error().empty());
            // Where parsing fails there are no options to read, so the remaining columns of such a
            // row are only filler.
            continue;
        }
        const QuickStartOptions& o = *parsed;
        EXPECT_EQ(o.requested, c.requested);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.players, c.players);
        EXPECT_EQ(o.color, c.color);
        EXPECT_EQ(o.autoplay, c.autoplay);
    }
}

TEST(QuickStartTest, AnAutoplayedGameStartsAgainAfterTheWin) {
    HeadlessDriver d;
    LogCapture log;
    QuickStartOptions o;
    o.autoplay = true;
    o.players = 2;
    o.restartSeconds = 2;
    Ludo* ludo = StartQuickGame(d.GetEngine(), o);
    ASSERT_NE(ludo, nullptr);
    EXPECT_TRUE(ludo->Players[0]->IsRobot);
    int wins = 0, winner = -1;
    // The handler holds references to these locals, so the game is destroyed below while they
    // still exist.
    ludo->EvtGameOver.Add([&](int w) {
        ++wins;
        winner = w;
    });
    // At two frames a second each frame covers half a second, so a whole game needs few frames.
    d.SetFps(2);
    ASSERT_TRUE(d.RunUntil([&] { return wins == 1; }, 4000));
    EXPECT_TRUE(log.Contains("Player " + std::to_string(winner) + " wins"));
    auto home = [&] {
        int n = 0;
        // Step 57 is the last of the track, so a count of 4 means that the winner has brought all
        // the pieces in.
        for (Piece* piece : ludo->Players[static_cast<size_t>(winner)]->MyPieces()) n += piece->Step == 57;
        return n;
    };
    // The restart is set to 2 s: after 1 s the finished board still stands, after 2.5 s the new
    // game is under way.
    d.RunFor(1);
    EXPECT_EQ(home(), 4) << "a pause before the next game";
    d.RunFor(1.5);
    EXPECT_TRUE(ludo->IsGamePlaying);
    EXPECT_EQ(home(), 0) << "the pieces went back to their bases";
    // There is no fixture here to tidy up, so the test destroys the game and clears the globals
    // that later tests would otherwise find set.
    ludo->GetNode()->Destroy();
    d.Step();
    GameServices::Set(nullptr);
    Ludo::Info = nullptr;
}

}  // namespace
}  // namespace ludo::testing

namespace ludo::testing {
namespace {

// The modes list holds GameMode numbers, and a control is shown only if the current mode is among
// them. An empty list therefore hides it.
TEST_F(PanelTest, ModeOnlyControlsShowInTheirModes) {
    struct Case { const char* modes; GameMode mode; bool shown; };
    const Case cases[] = {
        {"[0]", GameMode::LocalAi, true}, {"[0]", GameMode::LocalPvp, false},
        {"[2, 3]", GameMode::OnlineFriend, true}, {"[]", GameMode::LocalAi, false}};
    ScreenBuilder::RegisterBehaviours();
    for (const Case& c : cases) {
        // The mode is looked at while the node is built, so the record has to be in place first.
        // LoadAI serves for pass-and-play as well, since the next line overwrites its mode.
        Ludo::Info = c.mode == GameMode::OnlineFriend ? GameInfo::LoadFriend(0, 0, 0) : GameInfo::LoadAI(2, 0);
        Ludo::Info->Mode = c.mode;
        Result<Node*> built = InstantiateText(
            driver.GetEngine(), std::string(R"({"name":"Hint","components":[{"type":"ButtonShows","modes":)") + c.modes + "}]}", "test");
        ASSERT_TRUE(built) << built.Error();
        Node* n = *built;
        EXPECT_EQ(n->ActiveSelf(), c.shown) << c.modes;
        n->Destroy();
    }
    // A number that is no game mode makes the whole build fail with a message, instead of leaving
    // a control that never shows.
    Result<Node*> bad = InstantiateText(driver.GetEngine(), R"({"components":[{"type":"ButtonShows","modes":[7]}]})", "bad");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.Error().find("game mode numbers"), std::string::npos) << bad.Error();
}

}  // namespace
}  // namespace ludo::testing
