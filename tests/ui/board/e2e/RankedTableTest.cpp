// A whole ranked table through the real client: the session logs in to a ludo-server process, the
// lobby joins a table that robots fill, the board plays the local player's turns on the headless
// engine, and every face the client showed is checked against the seed the server reveals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy/player/PlayerModule.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/ScreenBuilder.h"
#include "online/fair/FairDice.h"
#include "online/session/SessionHarness.h"
#include "server/e2e/ServerProcess.h"
#include "ui/board/OnlineGameServices.h"
#include "ui/board/OnlineTable.h"
#include "ui/lobby/Lobby.h"

namespace ludo::testing {
namespace {

// Opens the board the way the shell does, without the dialog stack around it.
class BoardOnDriver : public LobbyScreens {
public:
    HeadlessDriver& driver;
    RPCRouter& router;
    TableScreens tableScreens;
    Ludo* ludo = nullptr;
    std::unique_ptr<OnlineTable> table;
    std::vector<std::string> events;

    BoardOnDriver(HeadlessDriver& d, RPCRouter& r) : driver(d), router(r) {}
    void OpenBoard(const GameInfoPtr& info, const DeskInfoPtr& desk) override {
        Ludo::Info = info;
        Result<Ludo*> opened = ScreenBuilder::OpenGameScreen(driver.GetEngine());
        ASSERT_TRUE(opened) << opened.Error();
        ludo = *opened;
        table = std::make_unique<OnlineTable>(info, desk, tableScreens);
        table->Attach(router);
        table->OnShow();
    }
    void Event(std::string_view name) override { events.emplace_back(name); }
};

class RankedTableTest : public ::testing::Test {
protected:
    LogCapture log;
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    SessionHost app;

    void SetUp() override { PlayerPrefs::SetDataDir(dir / "data"); }
    void TearDown() override {
        GameServices::Set(nullptr);
        app.Stop();
        PlayerPrefs::SetDataDir("");
        Ludo::Info = nullptr;
    }
};

TEST_F(RankedTableTest, EveryFaceTheClientShowedIsTheServersAndVerifies) {
    // Robots fill the table at once and answer at once. The board's clock runs far ahead of the
    // wall clock, so the local player's messages come faster than a person's: the server's message
    // rate is lifted to match.
    server = std::make_unique<ServerProcess>(dir / "ludo.db",
                                             std::vector<std::string>{"--robot-wait", "0.2", "--robot-think-ms", "0", "--turn-seconds", "60",
                                                                      "--rate", "100000", "--rate-burst", "100000"},
                                             dir / "server.log");
    ASSERT_GT(server->Port(), 0);
    app.Start("ws://127.0.0.1:" + std::to_string(server->Port()) + "/");
    ASSERT_TRUE(app.Pump([&] { return app.net->IsLogin(); }));
    const int coinsBefore = PlayerModule::Coin();

    HeadlessDriver driver;
    // The board's time runs many times faster than the wall clock here (the server keeps the real
    // one), so the connection's probe interval and its silence and answer limits, counted on that clock,
    // are lifted.
    app.net->Ws->Config.PingTimeout = 1'000'000;
    app.net->Ws->Config.ReqTimeout = 1'000'000;
    app.net->Ws->Config.PingInterval = 1'000'000;  // probes as often would pass the server's message rate
    OnlineGameServices& services = OnlineGameServices::Ins();
    GameServices::Set(&services);
    int winner = -1;
    services.showOnlineGameOver = [&](int w) { winner = w; };
    BoardOnDriver board(driver, app.net->Ws->Router);
    Lobby lobby(board);
    lobby.OnRankedChosen(2, 1, 50, true);
    ASSERT_TRUE(app.Pump([&] { return board.ludo != nullptr; })) << "the join answer opens the board";
    EXPECT_EQ(board.events, std::vector<std::string>{"联机_入口"});

    std::vector<std::pair<int, int>> shown;  // player, face
    board.ludo->EvtDice.Add([&](int player, int face) { shown.emplace_back(player, face); });
    const int me = Ludo::Info->MyIndex;
    ASSERT_TRUE(app.Pump([&] {
        driver.StepSeconds(0.25);
        Ludo* l = board.ludo;
        if (!l->IsGamePlaying || !l->IsValidPlayer(me) || l->CurPlayerIndex != me) return winner >= 0;
        LudoPlayer& p = l->MyPlayer();
        if (p.State == GameState::Start && !p.AwaitsServerFace()) l->OnClickDice(me);
        else if (p.State == GameState::MyTurn && !p.AwaitsServerFace() && !l->Res->PlayerUIs[static_cast<size_t>(me)]->IsTumbling())
            for (Piece* piece : p.MyPieces())
                if (piece->State == PieceState::Wait) {
                    piece->OnPointClick(nullptr);
                    break;
                }
        return winner >= 0;
    }, 180s)) << "the game ends";

    ASSERT_TRUE(board.table->DiceVerdict()) << "the server revealed its seed";
    EXPECT_TRUE(board.table->DiceVerdict()->ok) << board.table->DiceVerdict()->why;
    const FairDice::Record& record = board.table->Verifier().Record();
    ASSERT_FALSE(record.rolls.empty());
    // Every face shown came from the server: the shown sequence is the recorded one.
    std::vector<std::pair<int, int>> recorded;
    for (const FairDice::Roll& r : record.rolls) recorded.emplace_back(r.seat, r.face);
    size_t same = 0;
    while (same < shown.size() && same < recorded.size() && shown[same] == recorded[same]) ++same;
    EXPECT_EQ(same, recorded.size()) << "first difference at roll " << same + 1 << " of " << recorded.size() << ", shown " << shown.size();
    EXPECT_EQ(shown.size(), recorded.size());
    bool mine = false;
    for (const FairDice::Roll& r : record.rolls) mine = mine || r.seat == me;
    EXPECT_TRUE(mine) << "the local player rolled";
    ASSERT_EQ(record.clientSeeds.size(), 2u);
    EXPECT_EQ(record.clientSeeds[static_cast<size_t>(me)], Ludo::Info->ClientSeed) << "the server used the seed the client sent";
    // The stake went at the start; the winner's client adds the pot.
    EXPECT_EQ(PlayerModule::Coin(), coinsBefore + (winner == me ? 50 : -50));
    services.showOnlineGameOver = nullptr;
    board.table.reset();
}

}  // namespace
}  // namespace ludo::testing
