// The desktop program's own game server: when it starts, and that the session plays on it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "app/online/EmbeddedServer.h"
#include "foundation/log/Log.h"
#include "online/protocol/Actions.h"
#include "online/session/SessionHarness.h"
#include "server/e2e/ServerProcess.h"

namespace ludo::testing {
namespace {

// A loopback port nobody listens on (taken and given back at once).
int FreePort() {
    // The zeroed address asks for port 0, which lets the system choose a free one, and getsockname
    // then reads back the choice. After the close nothing reserves the number; it is only free at
    // that moment.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it is printed
    // into a URL.
    return ntohs(addr.sin_port);
}

std::string UrlOf(int port) { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }

// Servers are locals of the tests, so they are gone before TearDown stops the session. A test that
// needs the session to end first calls app.Stop itself.
class EmbeddedServerTest : public ::testing::Test {
protected:
    LogCapture log;
    TempDir dir;
    SessionHost app;
    void SetUp() override { PlayerPrefs::SetDataDir(dir / "data"); }
    void TearDown() override {
        app.Stop();
        PlayerPrefs::SetDataDir("");
    }
};

TEST_F(EmbeddedServerTest, OnlyTheLocalDefaultAddressIsOurs) {
    const std::string def = "ws://127.0.0.1:10020/";
    struct Case {
        const char* url;
        bool ours;
    };
    // The scheme is compared without regard to case and localhost counts as the loopback address,
    // but port and path must match exactly. Another port, another host, an extra path, another
    // scheme or an empty address each make it someone else's server.
    for (const Case& c : {
             Case{"ws://127.0.0.1:10020/", true},
             Case{"ws://localhost:10020/", true},
             Case{"WS://127.0.0.1:10020/", true},
             Case{"ws://127.0.0.1:10021/", false},
             Case{"ws://192.168.1.20:10020/", false},
             Case{"ws://example.org:10020/", false},
             Case{"ws://127.0.0.1:10020/other", false},
             Case{"http://127.0.0.1:10020/", false},
             Case{"", false},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(EmbeddedServer::IsLocalDefault(c.url, def), c.ours);
    }
    EXPECT_TRUE(EmbeddedServer::IsLocalDefault(EmbeddedServer::DefaultURL()));
}

TEST_F(EmbeddedServerTest, NotStartedWhenAServerAlreadyListensOrTheAddressIsAnotherMachine) {
    ServerProcess other(dir / "other.db", {}, dir / "other.log");
    ASSERT_GT(other.Port(), 0);
    EXPECT_TRUE(EmbeddedServer::SomeoneListens(other.Port()));
    // The last argument makes this URL the default address, so the address cannot be the reason
    // for the refusal; only the running server can. In the next call it is the address itself,
    // which is not on this machine.
    EXPECT_FALSE(EmbeddedServer::StartIfNeeded(UrlOf(other.Port()), dir.Path(), false, UrlOf(other.Port())));
    EXPECT_FALSE(EmbeddedServer::StartIfNeeded("ws://192.0.2.1:10020/", dir.Path()));
    // Neither refused call may leave a database behind. The other server's file has its own name
    // in the same folder and does not disturb this check.
    EXPECT_FALSE(std::filesystem::exists(EmbeddedServer::DatabasePath(dir.Path())));

    // The session then plays on the server that was there.
    app.Start(UrlOf(other.Port()));
    ASSERT_TRUE(app.Pump([&] { return app.net->IsLogin(); }));
}

TEST_F(EmbeddedServerTest, StartedWhenNothingListensAndStoppedWithTheProgram) {
    int port = FreePort();
    ASSERT_FALSE(EmbeddedServer::SomeoneListens(port));
    // Passing the same URL as address and default lets the test use a free port in place of the
    // fixed one, which might be taken on the machine running it.
    auto server = EmbeddedServer::StartIfNeeded(UrlOf(port), dir.Path(), false, UrlOf(port));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Port(), port);
    EXPECT_TRUE(EmbeddedServer::SomeoneListens(port));
    EXPECT_TRUE(std::filesystem::exists(EmbeddedServer::DatabasePath(dir.Path())));
    // A second program on this machine finds it and starts none of its own.
    EXPECT_FALSE(EmbeddedServer::StartIfNeeded(UrlOf(port), dir / "second", false, UrlOf(port)));

    app.Start(UrlOf(port));
    ASSERT_TRUE(app.Pump([&] { return app.net->IsLogin(); }));
    // The database was just created, so this is the balance a new guest starts with.
    EXPECT_EQ(PlayerModule::Coin(), 1000);
    // New profiles on this machine (each a new device id) are never turned away.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto c = WsClient::Create();
        c->URL = UrlOf(port);
        bool open = false;
        c->OnConnected.Add([&] { open = true; });
        c->Connect();
        ASSERT_TRUE(app.Pump([&] {
            // This client does not belong to the host, so the host's frames do not drive it. The
            // condition, asked before every frame, updates it as well.
            c->Update();
            return open;
        }));
        std::optional<RPCResp> login;
        JObjectPtr p = JObject::New();
        p->Add("pkgType", "desktop");
        p->Add("udid", "profile-" + std::to_string(i));
        c->ReqNow(std::string(Actions::UserOnline), p, [&](const RPCResp& r) { login = r; });
        ASSERT_TRUE(app.Pump([&] {
            c->Update();
            return login.has_value();
        }));
        EXPECT_TRUE(login->Success()) << login->Error.value_or("");
    }
    // The session ends before its server, so the loss of the server is not seen as a dropped
    // connection. The port must be free again once the server object is gone.
    app.Stop();
    server.reset();
    EXPECT_FALSE(EmbeddedServer::SomeoneListens(port));
}

TEST_F(EmbeddedServerTest, RobotsFillARankedTable) {
    ServerConfig config;
    // Port 0 leaves the choice to the system; the real number is read from server->Port() once it
    // runs.
    config.port = 0;
    config.bind = "127.0.0.1";
    config.db = EmbeddedServer::DatabasePath(dir.Path());
    // A short wait for robots and no thinking time let the table start well within Pump's ten
    // seconds.
    config.robotWait = 0.2;
    config.robotThinkMs = 0;
    auto made = EmbeddedServer::Start(config);
    ASSERT_TRUE(made) << made.Error();
    std::unique_ptr<EmbeddedServer> server = std::move(made).Value();
    app.Start(UrlOf(server->Port()));
    ASSERT_TRUE(app.Pump([&] { return app.net->IsLogin(); }));
    int started = 0;
    // The handler is in place before the join is sent, so the start push cannot come too early to
    // be counted.
    app.net->Ws->Router.Register(std::string(Pushes::DeskOnStart), [&](const RPCReqPtr&) { ++started; });
    std::optional<RPCResp> join;
    JObjectPtr p = JObject::New();
    p->Add("mode", 1);
    p->Add("bet", 250);
    app.net->Req(std::string(Actions::DeskJoin), p, true, [&](const RPCResp& r) { join = r; });
    JObjectPtr ready = JObject::New();
    ready->Add("ready", true);
    // Readiness is sent without waiting for the join's answer, so it relies on the server handling
    // the two requests in the order sent.
    app.net->Req(std::string(Actions::DeskChangeReady), ready, false, nullptr);
    ASSERT_TRUE(app.Pump([&] { return started > 0; })) << (join ? join->Error.value_or("ok") : "no answer");
    ASSERT_TRUE(join && join->Success());
}

TEST_F(EmbeddedServerTest, TheSettingsFileTunesTheServerButNotItsAddress) {
    // Without a file: the program's defaults.
    auto plain = EmbeddedServer::ConfigFor("ws://127.0.0.1:10020/", dir.Path(), false);
    ASSERT_TRUE(plain) << plain.Error();
    EXPECT_EQ(plain->turnSeconds, ServerConfig().turnSeconds);
    EXPECT_EQ(plain->db, EmbeddedServer::DatabasePath(dir.Path()));
    EXPECT_EQ(plain->guestAccountsPerHour, 0);

    std::filesystem::create_directories(dir / "game-server");
    testing::WriteFile(EmbeddedServer::SettingsPath(dir.Path()),
                       "# quick tables\nturn-seconds = 3\nrobot-wait = 0.5\nrobot-think-ms = 20\n"
                       "port = 4000\nbind = 0.0.0.0\n");
    struct Case {
        bool lan;
        const char* bind;
    };
    // The file asks for port 4000 and an open bind, and neither may take effect. The port comes
    // from the URL, 10020. The first case proves that bind is ignored, since in the second the
    // --lan value happens to equal the one in the file.
    for (const Case& c : {Case{false, "127.0.0.1"}, Case{true, "0.0.0.0"}}) {
        SCOPED_TRACE(c.lan);
        auto tuned = EmbeddedServer::ConfigFor("ws://127.0.0.1:10020/", dir.Path(), c.lan);
        ASSERT_TRUE(tuned) << tuned.Error();
        EXPECT_EQ(tuned->turnSeconds, 3);
        EXPECT_DOUBLE_EQ(tuned->robotWait, 0.5);
        EXPECT_EQ(tuned->robotThinkMs, 20);
        EXPECT_EQ(tuned->port, 10020);  // where the program connects
        EXPECT_EQ(tuned->bind, c.bind);  // only --lan opens it to the network
        // The file names no such secret, so the configuration has to supply one itself.
        EXPECT_FALSE(tuned->grantSecret.empty());
    }
    EXPECT_TRUE(log.Contains("port and bind are the program's own"));

    // A bad setting names its line and keeps the server from starting.
    testing::WriteFile(EmbeddedServer::SettingsPath(dir.Path()), "turn-seconds = 3\nrobot-wait = soon\n");
    auto bad = EmbeddedServer::ConfigFor("ws://127.0.0.1:10020/", dir.Path(), false);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Error().find("ludo-server.conf:2: bad value for robot-wait: soon"), std::string::npos) << bad.Error();
    int port = FreePort();
    // The port is free and the address is the default, so the bad setting is the only thing left
    // that can prevent the start.
    EXPECT_FALSE(EmbeddedServer::StartIfNeeded(UrlOf(port), dir.Path(), false, UrlOf(port)));
    EXPECT_TRUE(log.ContainsError("robot-wait")) << log.All();
    EXPECT_FALSE(EmbeddedServer::SomeoneListens(port));
}

TEST_F(EmbeddedServerTest, AnUnusableDatabaseIsReportedNotServed) {
    ServerConfig config;
    config.port = 0;
    // The folder in this path is written below as a plain file, so no database can be created
    // under it. The failure must come back as an error in the result.
    config.db = dir / "file-not-folder/ludo.db";
    testing::WriteFile(dir / "file-not-folder", "x");
    auto started = EmbeddedServer::Start(config);
    ASSERT_FALSE(started);
    EXPECT_NE(started.Error().find("cannot open database"), std::string::npos) << started.Error();
}

}  // namespace
}  // namespace ludo::testing
