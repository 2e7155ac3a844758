// The network session against a real ludo-server: every login kind, the resumes, kill and logout.
#include <gtest/gtest.h>

#include <optional>

#include "foundation/config/Defines.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "foundation/time/TimeSource.h"
#include "online/protocol/Actions.h"
#include "online/session/SessionHarness.h"
#include "server/core/AccountToken.h"
#include "server/e2e/ServerProcess.h"

namespace ludo::testing {
namespace {

// Used both as the type in the login data and as the provider name given to the servers that are
// to trust it.
constexpr const char* kProvider = "zuvo";
constexpr const char* kSecret = "shared-secret-of-the-provider";

// Gives each test its own directory, server process and client host. A test calls StartServer
// first, since Url reads the server's port, then app.Start, and then pumps until what it waits for
// has happened. Members are destroyed in reverse order, so the host goes before the server, and
// the server before the directory that holds its database.
class NetworkModuleTest : public ::testing::Test {
protected:
    LogCapture log;
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    SessionHost app;

    // A directory of its own starts each test with no stored device id or profile, while a Stop
    // and Start within one test keeps both.
    void SetUp() override { PlayerPrefs::SetDataDir(dir / "data"); }
    void TearDown() override {
        // The host stops while its data directory is still set and the server still runs.
        app.Stop();
        PlayerPrefs::SetDataDir("");
    }

    // Robots fill a table at once and think a while, so a game runs long enough to be resumed.
    void StartServer(std::vector<std::string> extra = {}) {
        // Options given by a test are appended after these defaults.
        std::vector<std::string> args = {"--robot-wait", "0.2", "--robot-think-ms", "300", "--turn-seconds", "15"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<ServerProcess>(dir / "ludo.db", args, dir / "server.log");
        ASSERT_GT(server->Port(), 0);
    }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(server->Port()) + "/"; }

    // Pumps the host until the login is done and returns false if it gives up first, so callers
    // put it in an ASSERT.
    bool LoggedIn() { return app.Pump([&] { return app.net->IsLogin(); }); }

    // The provider's login data for an account, signed as the server expects.
    static JObjectPtr ProviderData(const std::string& user, const std::string& secret = kSecret) {
        JObjectPtr d = JObject::New();
        d->Add("type", kProvider);
        d->Add("openid", user);
        d->Add("name", "Ann");
        // Signed for this user and valid for 3600 seconds, one hour. Passing another secret gives
        // data of the same form with a signature the server refuses.
        d->Add("token", AccountToken::Sign(secret, user, TimeSources::Unix().NowSeconds() + 3600));
        return d;
    }

    // A ranked two-player table that has started with a robot opponent.
    DeskInfoPtr SitAtRunningTable() {
        int started = 0;
        // Registered before the join is sent, so a start push that comes quickly is not missed.
        app.net->Ws->Router.Register(std::string(Pushes::DeskOnStart), [&](const RPCReqPtr&) { ++started; });
        std::optional<RPCResp> join;
        JObjectPtr p = JObject::New();
        p->Add("mode", 0);
        p->Add("bet", 50);
        app.net->Req(std::string(Actions::DeskJoin), p, true, [&](const RPCResp& r) { join = r; });
        JObjectPtr ready = JObject::New();
        ready->Add("ready", true);
        // Sent right behind the join without waiting for its answer; the wait below is for the
        // table to start.
        app.net->Req(std::string(Actions::DeskChangeReady), ready, false, nullptr);
        if (!app.Pump([&] { return started > 0; })) return nullptr;
        // The handler refers to the local counter, so it is taken off before a table is returned.
        // Its name is given here in two parts.
        app.net->Ws->Router.Remove("Desk", "OnStart");
        if (!join || !join->Success()) return nullptr;
        // Keeps colour 2 and bet 50 in the preferences, which the relaunch test expects to get
        // back.
        NetworkModule::StoreTableChoice(2, 50);
        return std::make_shared<DeskInfo>(join->Ret->AsObject());
    }
};

TEST_F(NetworkModuleTest, AGuestLogsInWithTheDeviceAloneAndTheAnswerFillsThePlayer) {
    StartServer();
    PlayerPrefsAES::SetInt(Defines::PlayerCoins, 5);  // whatever was kept, the server's total wins
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    EXPECT_TRUE(app.net->Token.has_value());
    // Set by a login that succeeded; after a refused first login it is still false.
    EXPECT_TRUE(app.net->ReConnect);
    EXPECT_EQ(app.connects, 1);
    EXPECT_EQ(app.account.logins, 0);  // no auto-login configured
    EXPECT_EQ(PlayerModule::Coin(), 1000);
    EXPECT_EQ(PlayerModule::Diamond(), 10);
    EXPECT_GT(app.player->Me().ID, 0);
    EXPECT_FALSE(app.player->Me().Name.empty());
    EXPECT_GE(app.profileSaves, 1);
    EXPECT_EQ(app.screens.menuRefreshes, 1);
    EXPECT_TRUE(app.screens.toasts.empty());
    EXPECT_TRUE(log.Contains("已登录到服务器"));
    EXPECT_FALSE(log.Contains(*app.net->Token));  // the answer is logged with its token masked
    // The profile is kept for the next start.
    JObjectPtr stored = JObject::Parse(PlayerPrefsAES::GetString(Defines::SettingPlayerInfo, ""));
    // Read from the preferences, not from memory, to show that the profile was really written.
    EXPECT_EQ(JTokenPtr(stored)["id"]->AsInt(), app.player->Me().ID);
}

TEST_F(NetworkModuleTest, RequestsWhileLoggedOutFailAtOnceWithoutAToastOrAnythingSent) {
    StartServer();
    app.Start(Url());
    // Connecting, not connected yet.
    std::optional<RPCResp> early;
    app.net->Req(std::string(Actions::DeskJoin), JObject::New(), true, [&](const RPCResp& r) { early = r; });
    // Nothing was pumped since the request, so the callback must have run before Req returned.
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->Error.value_or(""), "<MOD_NETWORK_START_4>");
    EXPECT_FALSE(early->IsNetErr);
    // The request never got a number: its ID is -1 and the client's counter still stands at 0.
    EXPECT_EQ(early->Req->ID, -1);
    EXPECT_EQ(app.screens.waitsShown, 1);
    EXPECT_EQ(app.screens.waitsHidden, 1);
    EXPECT_EQ(app.net->Ws->NowReqID(), 0);
    EXPECT_TRUE(app.screens.toasts.empty());
    // An empty callback is fine too.
    app.net->Req(std::string(Actions::DeskJoin), JObject::New(), false, nullptr);

    // Logged in, a refusal reaches the caller after its toast, the server's own text.
    ASSERT_TRUE(LoggedIn());
    std::optional<RPCResp> refused;
    // No table was joined, so the server refuses the resume. The null parameter shows that a
    // request may be made without any.
    app.net->Req(std::string(Actions::DeskResume), nullptr, true, [&](const RPCResp& r) { refused = r; });
    ASSERT_TRUE(app.Pump([&] { return refused.has_value(); }));
    ASSERT_FALSE(refused->Success());
    EXPECT_EQ(app.screens.toasts, std::vector<std::string>{*refused->Error});
    // The early join and this resume each showed the wait screen and hid it again. The request
    // between them passed false and showed none.
    EXPECT_EQ(app.screens.waitsShown, 2);
    EXPECT_EQ(app.screens.waitsHidden, 2);
}

TEST_F(NetworkModuleTest, AnAccountLoginIsRefusedByAServerWithoutATrustedProvider) {
    StartServer();
    app.account.data = ProviderData("open-1");
    // With auto-login allowed, the host asks the account provider for data and does not log in as
    // a guest.
    app.Start(Url(), /*canAutoLogin=*/true);
    ASSERT_TRUE(app.Pump([&] { return !app.screens.toasts.empty(); }));
    EXPECT_EQ(app.account.logins, 1);
    EXPECT_EQ(app.account.autoVisitor, std::vector<bool>{false});
    // The client's own text comes first, then the reason sent by the server.
    EXPECT_EQ(app.screens.toasts[0], "<MOD_NETWORK_LOGIN_4>: Login failed.");
    EXPECT_FALSE(app.net->IsLogin());
    EXPECT_FALSE(app.net->Token.has_value());
    // Refused data is not kept, so it cannot be sent again by a later login.
    EXPECT_FALSE(app.net->LoginData);
    EXPECT_EQ(app.connects, 0);
    EXPECT_FALSE(app.net->ReConnect);

    // Connected but not logged in.
    std::optional<RPCResp> r;
    app.net->Req(std::string(Actions::DeskJoin), JObject::New(), false, [&](const RPCResp& x) { r = x; });
    ASSERT_TRUE(r.has_value());
    // Being connected without a login gives a different error from not being connected at all,
    // which ends in 4.
    EXPECT_EQ(r->Error.value_or(""), "<MOD_NETWORK_START_3>");
}

TEST_F(NetworkModuleTest, AnAccountLoginSignedByTheTrustedProviderIsTaken) {
    StartServer({"--account-provider", kProvider, "--account-secret", kSecret});
    struct Case {
        const char* name;
        JObjectPtr data;
        bool loggedIn;
    };
    // Through the native configuration's auto-login, each start of the program a new host.
    for (const Case& c : {Case{"signed", ProviderData("open-2"), true},
                          Case{"wrong secret", ProviderData("open-3", "not-the-providers-secret"), false}}) {
        SCOPED_TRACE(c.name);
        app.account.data = c.data;
        // The wait below takes any toast as a refusal, so one left from an earlier case would end
        // it too soon.
        app.screens.toasts.clear();
        app.Start(Url(), /*canAutoLogin=*/true);
        // Ends on either outcome, so the refused case does not have to run into a time-out.
        ASSERT_TRUE(app.Pump([&] { return app.net->IsLogin() || !app.screens.toasts.empty(); }));
        EXPECT_EQ(app.net->IsLogin(), c.loggedIn);
        EXPECT_EQ(app.net->Token.has_value(), c.loggedIn);
        if (c.loggedIn) {
            EXPECT_EQ(app.player->Me().Name, "Ann");
        }
        app.Stop();
    }
}

TEST_F(NetworkModuleTest, APlayerDrivenLoginGoesThroughTheProviderAndGivesUpWhenItGivesNothing) {
    StartServer({"--account-provider", kProvider, "--account-secret", kSecret});
    app.account.data = ProviderData("open-4");
    app.account.data->Add("appid", "x");  // providers add members of their own; ignored
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());  // as a guest: no auto-login
    // Remembered to show later that the account login leads to another player.
    int guest = app.player->Me().ID;
    app.net->LoginGame(true);  // logged in already: nothing happens
    EXPECT_EQ(app.account.logins, 0);

    app.net->OnLogout();
    EXPECT_FALSE(app.net->Ws->IsConnected());
    // From here the provider returns no data, as when the player breaks off the login.
    app.account.data = nullptr;
    app.net->LoginGame(true);
    EXPECT_EQ(app.account.logins, 1);
    EXPECT_EQ(app.loginFails, 1);
    ASSERT_FALSE(app.screens.toasts.empty());
    // The text stands alone, without a server reason behind it, because nothing was sent.
    EXPECT_EQ(app.screens.toasts.back(), "<MOD_NETWORK_LOGIN_4>");

    app.account.data = ProviderData("open-4");
    app.net->LoginGame(true);
    // The argument of LoginGame reaches the provider as its visitor flag: true here, false for the
    // auto-login.
    EXPECT_EQ(app.account.autoVisitor.back(), true);
    ASSERT_TRUE(LoggedIn());
    EXPECT_NE(app.player->Me().ID, guest);
    EXPECT_EQ(app.player->Me().Name, "Ann");
    EXPECT_FALSE(app.net->LoginData);  // sent once, then dropped
}

TEST_F(NetworkModuleTest, AfterALostConnectionTheTokenLogsInAgainAndTheTableIsResumed) {
    StartServer();
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    int id = app.player->Me().ID;
    std::string token = *app.net->Token;
    DeskInfoPtr desk = SitAtRunningTable();
    ASSERT_TRUE(desk);

    // Tells the session that a game is on screen; without it the reconnection does not ask for the
    // table, as the next test shows.
    app.screens.controller = true;
    app.net->Ws->Close();  // the connection is gone; the client connects again
    EXPECT_EQ(app.disconnects, 1);
    EXPECT_FALSE(app.net->IsLogin());
    // A lost connection keeps the token, where a logout or a kill drops it. The second login
    // depends on it.
    EXPECT_EQ(app.net->Token, token);
    // Connects by hand, so the test need not wait for the reconnection interval.
    app.net->Ws->Connect();
    ASSERT_TRUE(app.Pump([&] { return !app.screens.resumed.empty(); }));
    EXPECT_EQ(app.net->Token, token);  // "User.Reconnect" keeps the session
    EXPECT_EQ(app.player->Me().ID, id);
    EXPECT_EQ(app.connects, 2);
    // A resume in place fades the screen once; a table rebuilt after a relaunch does not fade.
    EXPECT_EQ(app.screens.fades, 1);
    EXPECT_EQ(app.screens.resumed[0]->id, desk->id);
    EXPECT_EQ(app.screens.resumed[0]->myPlayer->Index, desk->myPlayer->Index);
    // Whatever number of wait screens the resume showed, none may be left open.
    EXPECT_EQ(app.screens.waitsShown, app.screens.waitsHidden);
    EXPECT_TRUE(app.screens.restored.empty());
    EXPECT_EQ(app.screens.menuReturns, 0);
}

TEST_F(NetworkModuleTest, WithoutAGameControllerAReconnectionDoesNotAskForTheTable) {
    StartServer();
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(SitAtRunningTable());
    // The request counter before the loss; the difference afterwards tells how many requests the
    // reconnection made.
    int sent = app.net->Ws->NowReqID();
    app.net->Ws->Close();
    app.net->Ws->Connect();
    ASSERT_TRUE(app.Pump([&] { return app.connects == 2; }));
    // Time for a second request to go out, if there were one.
    app.PumpFor(200ms);
    EXPECT_EQ(app.net->Ws->NowReqID(), sent + 1);  // the login alone
    EXPECT_TRUE(app.screens.resumed.empty());
}

TEST_F(NetworkModuleTest, AnAnswerWithoutATableTakesAnOnlineBoardBackToTheMenu) {
    StartServer();
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    // The screen claims an online game although no table was joined, so the login answer has none
    // to offer.
    app.screens.onlineBoard = true;
    app.net->Ws->Close();
    app.net->Ws->Connect();
    ASSERT_TRUE(app.Pump([&] { return app.connects == 2; }));
    EXPECT_EQ(app.screens.menuReturns, 1);
}

TEST_F(NetworkModuleTest, AfterARelaunchTheFirstLoginRebuildsTheUnfinishedTable) {
    StartServer();
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    DeskInfoPtr desk = SitAtRunningTable();
    ASSERT_TRUE(desk);
    // Only the host ends. The server keeps the table running, and the data directory keeps the
    // device id that makes the next login the same guest.
    app.Stop();  // the program ends during the game

    app.Start(Url());  // and starts again: no token, the same device
    ASSERT_TRUE(app.Pump([&] { return !app.screens.restored.empty(); }));
    EXPECT_TRUE(app.net->ReConnect);
    const auto& r = app.screens.restored[0];
    EXPECT_EQ(r.desk->id, desk->id);
    EXPECT_EQ(r.desk->myPlayer->Index, desk->myPlayer->Index);
    EXPECT_EQ(r.colorIndex, 2);  // as stored when the table was joined
    EXPECT_EQ(r.bet, 50);
    // The two ways back are separate: a running game is resumed in place, while a new start has no
    // board and has one restored from the desk, colour and bet.
    EXPECT_TRUE(app.screens.resumed.empty());
    EXPECT_EQ(app.screens.fades, 0);
}

TEST_F(NetworkModuleTest, AKillDropsTheTokenReturnsToTheMenuAndStaysOffline) {
    StartServer();
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(SitAtRunningTable());

    // The same device logs in from somewhere else.
    auto other = WsClient::Create();
    other->URL = Url();
    bool open = false;
    other->OnConnected.Add([&] { open = true; });
    other->Connect();
    std::optional<RPCResp> login;
    // app.Pump drives only the host's own client, so the second client is updated inside the
    // condition, before the result is tested.
    auto pumpBoth = [&](const std::function<bool()>& done) {
        return app.Pump([&] {
            other->Update();
            return done();
        });
    };
    ASSERT_TRUE(pumpBoth([&] { return open; }));
    JObjectPtr p = JObject::New();
    p->Add("pkgType", "desktop");
    // The device id is read from the host's preferences, so the server sees the same guest log in
    // twice and kills the first session.
    p->Add("udid", PlayerPrefsAES::GetString(Defines::SettingUDID, ""));
    other->ReqNow(std::string(Actions::UserOnline), p, [&](const RPCResp& r) { login = r; });
    ASSERT_TRUE(pumpBoth([&] { return !app.screens.alerts.empty(); }));
    // The alert shows that the first client was told; this shows that the second login was
    // accepted.
    ASSERT_TRUE(login && login->Success());

    EXPECT_FALSE(app.net->Token.has_value());
    EXPECT_FALSE(app.net->IsLogin());
    EXPECT_EQ(app.screens.menuReturns, 1);
    EXPECT_FALSE(app.screens.alerts[0].empty());
    app.PumpFor(1500ms);  // longer than the reconnection interval
    EXPECT_FALSE(app.net->Ws->IsConnected());
    // No reconnection is even planned, which is stronger than not having seen one yet.
    EXPECT_FALSE(app.net->Ws->ReconnectDue().has_value());
    other->Close();
}

TEST_F(NetworkModuleTest, ALogoutClosesForGood) {
    StartServer();
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    app.net->OnLogout();
    EXPECT_FALSE(app.net->Token.has_value());
    EXPECT_FALSE(app.net->IsLogin());
    EXPECT_EQ(app.disconnects, 1);
    EXPECT_EQ(app.screens.menuReturns, 1);
    app.PumpFor(1500ms);
    EXPECT_FALSE(app.net->Ws->IsConnected());
    // No login was added during the wait, which is again longer than the reconnection interval.
    EXPECT_EQ(app.connects, 1);

    // The next login is the player's, through the provider; one that gives nothing stays offline.
    app.net->LoginGame(false);
    // No account data was set in this test, so the provider has nothing to give and the login
    // fails at once, without a pump.
    EXPECT_EQ(app.loginFails, 1);
    app.PumpFor(200ms);
    EXPECT_FALSE(app.net->Ws->IsConnected());
}

TEST_F(NetworkModuleTest, WithoutAnAccountProviderThePlayersLoginIsTheGuestLoginAgain) {
    StartServer();
    // With no provider to ask, LoginGame has to connect and log in with the device id alone.
    app.account.provider = false;
    app.Start(Url());
    ASSERT_TRUE(LoggedIn());
    int guest = app.player->Me().ID;
    app.net->OnLogout();
    ASSERT_FALSE(app.net->Ws->IsConnected());
    app.net->LoginGame(false);
    ASSERT_TRUE(LoggedIn());
    // The provider was not called, and its absence does not count as a failed login.
    EXPECT_EQ(app.account.logins, 0);
    EXPECT_EQ(app.loginFails, 0);
    EXPECT_EQ(app.player->Me().ID, guest);  // the same device is the same guest
}

}  // namespace
}  // namespace ludo::testing
