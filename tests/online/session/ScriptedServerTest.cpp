// The session against a scripted server, for the answers a real one never gives: logins without a
// token or unreadable, refused and malformed table records, kills and lost login answers.
#include <gtest/gtest.h>

#include "foundation/log/Log.h"
#include "online/TestWsServer.h"
#include "online/protocol/Envelope.h"
#include "online/session/SessionHarness.h"

namespace ludo::testing {
namespace {

// The id 42 and seat 1 of myPlayer agree with the id in LoginResult and with the Index checked
// after a resume. The bet of 250 differs from the stake stored in the relaunch test, so a restored
// table shows which of the two was used.
constexpr const char* kDesk =
    R"({"id":"123456","bet":250,"mode":0,"state":2,"nowIndex":0,"myPlayer":{"id":42,"index":1},)"
    R"("players":[{"id":7,"index":0},{"id":42,"index":1}]})";

// One server serves the whole test, while a test may stop and start the host several times on it.
// The data folder is set before the session starts and given up only after it has stopped. dir is
// declared before app, so the folder also outlives the host when the fixture is destroyed.
class ScriptedServerTest : public ::testing::Test {
protected:
    LogCapture log;
    TempDir dir;
    test::TestWsServer server;
    SessionHost app;

    void SetUp() override {
        PlayerPrefs::SetDataDir(dir / "data");
        // Only pings are answered here, with the P of their own body. For anything else the lambda
        // returns nullopt, so the answer is left to the test's script.
        server.SetAutoReply([](const std::string& text) -> std::optional<std::string> {
            auto m = Envelope::Parse(text);
            if (m && m->Kind == "Ping") return Envelope::Pong(JTokenPtr(m->Body)["P"]);
            return std::nullopt;
        });
        app.Start(server.Url());
    }
    void TearDown() override {
        app.Stop();
        PlayerPrefs::SetDataDir("");
    }

    // The next message the client sends, its frames run meanwhile.
    JTokenPtr Next() {
        std::optional<test::TestWsServer::Received> got;
        // Pump asks this condition before every frame, so short waits on the server alternate with
        // client updates. Without the frames the client would not get to send what is being waited
        // for.
        app.Pump([&] { return (got = server.Next(0.002)).has_value(); }, 5s);
        // Running out of time or receiving unreadable text gives a null token, not a failure here.
        // The caller's check of "A" has to catch it.
        if (!got) return JToken::Create(nullptr);
        auto m = Envelope::Parse(got->text);
        return m ? JTokenPtr(m->Body) : JToken::Create(nullptr);
    }
    void Answer(const JTokenPtr& req, const std::optional<std::string>& error, const JTokenPtr& ret) {
        // The number of handshakes so far doubles as the number of the newest connection, so after
        // a reconnection the answer goes to the new socket. The request's own ID is sent back to
        // match the answer to its callback.
        server.Send(server.Handshakes(), Envelope::Resp(req["ID"]->AsInt(), error, ret));
        // The checks that follow look at once, so the client first gets some frames to receive the
        // answer and act on it.
        app.PumpFor(30ms);
    }
    // A missing token or desk is left out of the object altogether, not sent as null. The desk is
    // parsed from text and nested as JSON.
    static JObjectPtr LoginResult(bool withToken, const char* desk = nullptr) {
        JObjectPtr r = JObject::New();
        if (withToken) r->Add("token", "t-1");
        r->Add("coin", 500);
        r->Add("diamond", 4);
        r->Add("id", 42);
        r->Add("name", "Ann");
        r->Add("avatar", 3);
        r->Add("exp", 0);
        if (desk) r->Add("desk", JToken::Parse(desk));
        return r;
    }
    // The first login of the run, answered with a token.
    void LogIn() {
        JTokenPtr req = Next();
        ASSERT_EQ(req["A"]->AsString(), "User.Online");
        Answer(req, std::nullopt, LoginResult(true));
        ASSERT_TRUE(app.net->IsLogin());
    }
    // Here the client itself closes and connects again, unlike server.Drop, after which the client
    // must notice the loss and reconnect by itself.
    void Reconnect() {
        app.net->Ws->Close();
        app.net->Ws->Connect();
    }
};

TEST_F(ScriptedServerTest, ALoginAnswerWithoutATokenStillConnectsButLogsNobodyIn) {
    JTokenPtr req = Next();
    EXPECT_EQ(req["A"]->AsString(), "User.Online");
    // Only the package type and the device go with a guest login.
    EXPECT_EQ(req["P"]->Count(), 2);
    EXPECT_FALSE(req["P"]["udid"]->AsString().empty());
    Answer(req, std::nullopt, LoginResult(false));
    EXPECT_FALSE(app.net->IsLogin());
    EXPECT_FALSE(app.net->Token);
    EXPECT_EQ(app.connects, 1);
    EXPECT_EQ(PlayerModule::Coin(), 0);  // the player is left alone
    EXPECT_EQ(app.player->Me().ID, -1);
    std::optional<RPCResp> r;
    app.net->Req("Desk.Join", JObject::New(), false, [&](const RPCResp& x) { r = x; });
    // No frame runs between the request and this check, so the refusal has to reach the callback
    // inside Req. The text is the key in angle brackets because RecordingScreens::Text spells
    // every key that way.
    EXPECT_EQ(r->Error.value_or(""), "<MOD_NETWORK_START_3>");
    // A callback that fails is logged, as it would be for an answer from the server.
    EXPECT_NO_THROW(app.net->Req("Desk.Join", JObject::New(), true, [](const RPCResp&) { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(log.ContainsError("boom"));
    // The request above was a blocking one with a throwing callback; equal counts show that no
    // wait indicator is left standing.
    EXPECT_EQ(app.screens.waitsShown, app.screens.waitsHidden);
}

TEST_F(ScriptedServerTest, AnUnreadableLoginAnswerChangesNothing) {
    JTokenPtr req = Next();
    JObjectPtr bad = LoginResult(true);
    // Only the coin is spoilt and the token is readable. The checks below therefore show that a
    // good token is not kept when another field of the answer cannot be read.
    bad->Set("coin", "lots");
    Answer(req, std::nullopt, bad);
    EXPECT_FALSE(app.net->IsLogin());
    EXPECT_FALSE(app.net->Token);
    EXPECT_EQ(app.connects, 0);
    EXPECT_EQ(app.player->Me().ID, -1);
    EXPECT_TRUE(log.ContainsError("登录回复格式异常"));
}

TEST_F(ScriptedServerTest, ALoginAnswerLostWithTheConnectionIsTriedAgainSilently) {
    Next();  // the login, never answered
    // The first connection is cut while its login is still open. Next then has up to five seconds
    // to see the login sent over the new one.
    server.Drop(1);
    JTokenPtr again = Next();  // the client's own reconnection logs in again
    EXPECT_EQ(again["A"]->AsString(), "User.Online");
    EXPECT_TRUE(app.screens.toasts.empty());
    EXPECT_GE(app.disconnects, 1);
}

TEST_F(ScriptedServerTest, AResumeAfterAReconnectionThatCannotBeShownLeavesTheTable) {
    struct Case {
        const char* name;
        std::optional<std::string> error;
        const char* desk;  // the answer's record
        bool resumed;
    };
    for (const Case& c : {
             Case{"resumed", std::nullopt, kDesk, true},
             Case{"refused", std::string("gone"), nullptr, false},
             Case{"malformed record", std::nullopt, R"({"players":"none"})", false},
             Case{"not an object", std::nullopt, "17", false},
         }) {
        SCOPED_TRACE(c.name);
        app.Stop();
        // The exact counts below must belong to this case alone, so the recorder starts again from
        // zero. The server does not: its handshakes keep adding up, with connections 1 and 2 in
        // the first case and 3 and 4 in the second, which is why Answer asks for the count.
        app.screens = RecordingScreens();
        // With a game controller present the table goes to ResumeTable, and a failure returns to
        // the menu. The relaunch test below leaves this false and gets RestoreTable, or nothing at
        // all.
        app.screens.controller = true;
        app.Start(server.Url());
        LogIn();
        Reconnect();
        JTokenPtr login = Next();
        ASSERT_EQ(login["A"]->AsString(), "User.Reconnect");
        EXPECT_EQ(login["P"]["token"]->AsString(), "t-1");
        EXPECT_EQ(login["P"]["id"]->AsInt(), 42);
        Answer(login, std::nullopt, LoginResult(true, kDesk));
        JTokenPtr resume = Next();
        ASSERT_EQ(resume["A"]->AsString(), "Desk.Resume");
        EXPECT_TRUE(resume["P"]->IsNone());  // sent without parameters
        Answer(resume, c.error, c.desk ? JToken::Parse(c.desk) : nullptr);
        EXPECT_EQ(app.screens.resumed.size(), c.resumed ? 1u : 0u);
        EXPECT_EQ(app.screens.fades, c.resumed ? 1 : 0);
        EXPECT_EQ(app.screens.menuReturns, c.resumed ? 0 : 1);
        EXPECT_EQ(app.screens.waitsShown, app.screens.waitsHidden);
        if (!c.resumed) {
            // Reading the leave also takes it out of the way; otherwise LogIn in the next case
            // would meet it where it expects User.Online.
            JTokenPtr leave = Next();
            EXPECT_EQ(leave["A"]->AsString(), "Desk.Leave");
            EXPECT_EQ(leave["P"]->Count(), 0);
        } else {
            EXPECT_EQ(app.screens.resumed[0]->myPlayer->Index, 1);
        }
    }
}

TEST_F(ScriptedServerTest, AResumeAfterARelaunchThatIsRefusedDoesNothing) {
    JTokenPtr login = Next();
    Answer(login, std::nullopt, LoginResult(true, kDesk));
    JTokenPtr resume = Next();
    ASSERT_EQ(resume["A"]->AsString(), "Desk.Resume");
    Answer(resume, std::string("gone"), nullptr);
    EXPECT_TRUE(app.screens.restored.empty());
    EXPECT_EQ(app.screens.menuReturns, 0);
    EXPECT_TRUE(server.Quiet(0.1));  // no leave either

    // Accepted, the table comes back with the colour stored at the join and the record's stake, or
    // the stored stake when the record has none.
    NetworkModule::StoreTableChoice(3, 1000);
    JObjectPtr noBet = JObject::Parse(kDesk);
    noBet->Remove("bet");
    struct Case {
        const char* name;
        JObjectPtr desk;
        int bet;
    };
    for (const Case& c : {Case{"with its stake", JObject::Parse(kDesk), 250}, Case{"without", noBet, 1000}}) {
        SCOPED_TRACE(c.name);
        app.Stop();
        app.screens = RecordingScreens();
        app.Start(server.Url());
        login = Next();
        // The login answer carries the full record in both rounds, and only the Desk.Resume answer
        // lacks the bet. A result of 1000 thus shows that the stake is taken from the resume
        // answer, not from the login.
        Answer(login, std::nullopt, LoginResult(true, kDesk));
        resume = Next();
        Answer(resume, std::nullopt, c.desk);
        ASSERT_EQ(app.screens.restored.size(), 1u);
        EXPECT_EQ(app.screens.restored[0].colorIndex, 3);
        EXPECT_EQ(app.screens.restored[0].bet, c.bet);
    }
    EXPECT_TRUE(log.Contains("重新打开APP恢复上个未结束对局"));
}

TEST_F(ScriptedServerTest, AWaitShownForARequestThatNeverEndsGoesWithTheSession) {
    LogIn();
    bool called = false;
    app.net->Req("Desk.Join", JObject::New(), true, [&](const RPCResp&) { called = true; });
    EXPECT_EQ(Next()["A"]->AsString(), "Desk.Join");
    EXPECT_EQ(app.screens.waitsShown, 1);
    EXPECT_EQ(app.screens.waitsHidden, 0);
    app.Stop();  // the program ends before the answer
    // Stop destroys the host, and that alone must take down the open wait. The request's callback
    // is not run for it, as the check on called shows.
    EXPECT_EQ(app.screens.waitsHidden, 1);
    EXPECT_FALSE(called);
}

TEST_F(ScriptedServerTest, AKillLeavesTheTableShowsTheReasonAndStaysClosed) {
    LogIn();
    server.Send(1, Envelope::Kill("Logged in elsewhere"));
    JTokenPtr leave = Next();
    EXPECT_EQ(leave["A"]->AsString(), "Desk.Leave");
    EXPECT_EQ(app.screens.alerts, std::vector<std::string>{"Logged in elsewhere"});
    EXPECT_EQ(app.screens.menuReturns, 1);
    EXPECT_FALSE(app.net->Token);
    EXPECT_FALSE(app.net->IsLogin());
    // A reconnection in this time would raise the handshake count to 2. The connection test above
    // shows that a plain loss, in contrast, does lead to a new login.
    app.PumpFor(1500ms);
    EXPECT_EQ(server.Handshakes(), 1);  // no reconnection
}

}  // namespace
}  // namespace ludo::testing
