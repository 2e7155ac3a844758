// A real ludo-server process on a free port with a temporary database, driven over WebSocket.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "foundation/core/TempDir.h"
#include "foundation/json/Json.h"
#include "online/protocol/Actions.h"
#include "server/e2e/ServerProcess.h"

namespace ludo::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// A plain WebSocket client: blocking calls with time limits, messages kept in arrival order.
class WsPeer {
public:
    // These overloads throw on failure, so a server that cannot be reached ends the test at this
    // point.
    explicit WsPeer(int port) : ws_(io_) {
        tcp::resolver r(io_);
        beast::get_lowest_layer(ws_).connect(r.resolve("127.0.0.1", std::to_string(port)));
        ws_.handshake("127.0.0.1", "/");
    }

    void SendText(const std::string& text) {
        ws_.text(true);
        // A write error is dropped on purpose of the call: a lost connection shows up in WaitFor
        // or WaitClosed, since reading reports it.
        beast::error_code ec;
        ws_.write(asio::buffer(text), ec);
    }

    JObjectPtr Req(std::string_view action, JObjectPtr param = JObject::New()) {
        int32_t id = ++lastId_;
        JObjectPtr o = JObject::New();
        o->Add("T", "Req");
        o->Add("ID", id);
        o->Add("A", action);
        if (param) o->Add("P", JTokenPtr(param));
        SendText(o->ToString());
        // Null if no answer came in time, so callers check the pointer before they look inside.
        return WaitFor([&](const JObjectPtr& m) { return m["T"]->OptString() == "Resp" && m["ID"]->OptInt(-1) == id; });
    }

    // The first message (received now or later) that matches; nullptr after the time limit or a close.
    template <class Pred>
    JObjectPtr WaitFor(Pred pred, std::chrono::milliseconds timeout = 10s) {
        auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Kept messages are searched before more are read. Those that do not match stay in
            // order for later waits, so a push that arrives ahead of an answer is not lost.
            for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
                if (pred(*it)) {
                    JObjectPtr m = *it;
                    inbox_.erase(it);
                    return m;
                }
            }
            // Tested after the search, so a message from the last read is still found even if the
            // time is up or the server has closed.
            if (closed_ || std::chrono::steady_clock::now() >= end) return nullptr;
            ReadOne(end);
        }
    }
    JObjectPtr WaitPush(std::string_view action, std::chrono::milliseconds timeout = 10s) {
        return WaitFor([&](const JObjectPtr& m) { return m["A"]->OptString() == action; }, timeout);
    }
    // Waits until the server closes the connection.
    bool WaitClosed(std::chrono::milliseconds timeout = 10s) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!closed_ && std::chrono::steady_clock::now() < end) ReadOne(end);
        return closed_;
    }

private:
    // Keeps one read outstanding across calls, so a time limit never cancels a read half-way.
    void ReadOne(std::chrono::steady_clock::time_point end) {
        // The stream allows one read at a time. If an earlier call ran out of time, its read is
        // still pending and this call carries on with it.
        if (!reading_) {
            reading_ = true;
            ws_.async_read(buffer_, [this](beast::error_code ec, size_t) {
                reading_ = false;
                // Any read error ends the connection for this class, an orderly close by the
                // server included.
                if (ec) {
                    closed_ = true;
                    return;
                }
                auto text = beast::buffers_to_string(buffer_.data());
                // Reads append to the buffer, so without this the next message would be glued to
                // the end of this one.
                buffer_.consume(buffer_.size());
                // Text that does not parse, or is not an object, is skipped.
                if (JTokenPtr t = JToken::OptParse(text, nullptr)) {
                    if (JObjectPtr o = t->GetObject()) inbox_.push_back(o);
                }
            });
        }
        // An io_context that ran out of work stays stopped and would return at once. The loop then
        // runs single handlers until the read completes or the time is up, as one message can take
        // several.
        io_.restart();
        while (reading_ && std::chrono::steady_clock::now() < end) io_.run_one_until(end);
    }

    // Declared before ws_, which is built on it and must be destroyed first.
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<JObjectPtr> inbox_;
    int32_t lastId_ = 0;
    bool closed_ = false;
    bool reading_ = false;
};

JObjectPtr Param(std::initializer_list<std::pair<std::string_view, JTokenPtr>> members) {
    JObjectPtr p = JObject::New();
    for (auto& [k, v] : members) p->Add(k, v);
    return p;
}

JObjectPtr GuestLogin(WsPeer& c, const std::string& udid) {
    return c.Req(Actions::UserOnline, Param({{"pkgType", JToken::Create("test")}, {"udid", JToken::Create(udid)}}));
}

// A new fixture is made for each test, so each has its own database and log. Both paths derive
// from dir and must be declared after it. Server processes started within one test share them,
// which the restart test relies on.
struct Fixture : ::testing::Test {
    TempDir dir;
    std::string db = dir / "ludo.db";
    std::string log = dir / "server.log";
    std::vector<std::string> fast = {"--robot-wait", "0.2", "--robot-think-ms", "0", "--turn-seconds", "1",
                                     "--sync", "normal"};
};

TEST_F(Fixture, LoginPingAndAGameWithRobotsToTheEnd) {
    ServerProcess server(db, fast, log);
    ASSERT_GT(server.Port(), 0) << ReadFile(log);
    WsPeer c(server.Port());
    // Sent before any login: the server must answer anyway and hand back the same value.
    c.SendText(R"({"T":"Ping","P":77})");
    JObjectPtr pong = c.WaitFor([](const JObjectPtr& m) { return m["T"]->OptString() == "Pong"; });
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong["P"]->AsInt(), 77);

    JObjectPtr login = GuestLogin(c, "e2e-phone");
    ASSERT_TRUE(login);
    ASSERT_FALSE(login->ContainsKey("E")) << login->ToString();
    EXPECT_EQ(login["P"]["coin"]->AsInt(), 1000);
    int64_t id = login["P"]["id"]->AsLong();
    std::string token = login["P"]["token"]->AsString();

    JObjectPtr join = c.Req(Actions::DeskJoin, Param({{"mode", JToken::Create(1)}, {"bet", JToken::Create(250)}}));
    ASSERT_TRUE(join);
    ASSERT_FALSE(join->ContainsKey("E")) << join->ToString();
    // The answer is not checked here; the start push that follows shows that the player was ready.
    c.Req(Actions::DeskChangeReady, Param({{"ready", JToken::Create(true)}}));
    ASSERT_TRUE(c.WaitPush(Pushes::DeskOnStart));
    // Nobody plays this seat, so after a second a robot takes it over and the robots finish.
    JObjectPtr finish = c.WaitPush(Pushes::GameOnFinish, 60s);
    ASSERT_TRUE(finish) << ReadFile(log);
    // The winner is given as a seat index, which is why it is compared with the seat from the join
    // answer.
    int winner = finish["P"]["winner"]->AsInt();
    int mySeat = join["P"]["myPlayer"]["index"]->AsInt();

    WsPeer again(server.Port());
    JObjectPtr back = again.Req(Actions::UserReconnect, Param({{"pkgType", JToken::Create("test")},
                                                               {"id", JToken::Create(id)},
                                                               {"token", JToken::Create(token)}}));
    ASSERT_TRUE(back);
    ASSERT_FALSE(back->ContainsKey("E")) << back->ToString();
    // The stake leaves 1000 - 250 = 750. If the robot playing this seat won, the pot of 4 x 250
    // comes on top, which makes 1750.
    EXPECT_EQ(back["P"]["coin"]->AsInt(), winner == mySeat ? 1750 : 750);
    // The game is over, so there is no table to return to.
    EXPECT_FALSE(back["P"]->AsObject()->ContainsKey("desk"));
    // The older connection of the account was told to go.
    JObjectPtr kill = c.WaitFor([](const JObjectPtr& m) { return m["T"]->OptString() == "Kill"; });
    ASSERT_TRUE(kill);
    EXPECT_FALSE(kill["R"]->AsString().empty());
    EXPECT_TRUE(c.WaitClosed());

    // Stopped before the log is read, so that it holds all the server wrote.
    EXPECT_EQ(server.Stop(), 0);
    std::string text = ReadFile(log);
    // Finding a known line first shows that the log has content; the missing token below would
    // prove nothing in an empty file.
    EXPECT_NE(text.find("table finished"), std::string::npos);
    EXPECT_EQ(text.find(token), std::string::npos) << "tokens never reach the log";
}

TEST_F(Fixture, OversizedMessagesAndWrongPathsAreRefused) {
    ServerProcess server(db, fast, log);
    ASSERT_GT(server.Port(), 0);
    WsPeer calm(server.Port()), big(server.Port());
    ASSERT_TRUE(GuestLogin(calm, "calm"));
    // Well-formed JSON with 102400 filler characters, so it is the size that gets the connection
    // closed.
    big.SendText(R"({"T":"Ping","P":")" + std::string(100 * 1024, 'x') + "\"}");
    EXPECT_TRUE(big.WaitClosed());
    // The other connection must still be served after its neighbour was cut off.
    JObjectPtr ok = calm.Req(Actions::DeskJoin, Param({{"mode", JToken::Create(0)}, {"bet", JToken::Create(50)}}));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->ContainsKey("E"));

    asio::io_context io;
    // A bare stream, because WsPeer always asks for "/" and throws when the handshake fails. The
    // overload with an error code lets the test look at the refusal.
    websocket::stream<tcp::socket> ws(io);
    tcp::resolver r(io);
    asio::connect(ws.next_layer(), r.resolve("127.0.0.1", std::to_string(server.Port())));
    beast::error_code ec;
    ws.handshake("127.0.0.1", "/other", ec);
    EXPECT_TRUE(ec) << "only \"/\" speaks the protocol";
}

TEST_F(Fixture, StakesOfAGameCutShortAreBackAfterARestart) {
    // Robots that think for 5 s and turns of 60 s keep the game from ending before the process is
    // killed.
    std::vector<std::string> slow = {"--robot-wait", "0.2", "--robot-think-ms", "5000", "--turn-seconds", "60"};
    int64_t id = 0;
    std::string token;
    {
        ServerProcess server(db, slow, log);
        ASSERT_GT(server.Port(), 0);
        WsPeer c(server.Port());
        JObjectPtr login = GuestLogin(c, "restart");
        ASSERT_TRUE(login);
        id = login["P"]["id"]->AsLong();
        token = login["P"]["token"]->AsString();
        c.Req(Actions::DeskJoin, Param({{"mode", JToken::Create(0)}, {"bet", JToken::Create(500)}}));
        c.Req(Actions::DeskChangeReady, Param({{"ready", JToken::Create(true)}}));
        ASSERT_TRUE(c.WaitPush(Pushes::DeskOnStart));
        // Killed without warning, as a crash would.
        server.Stop(SIGKILL);
    }
    ServerProcess server(db, slow, log);
    ASSERT_GT(server.Port(), 0);
    WsPeer c(server.Port());
    JObjectPtr back = c.Req(Actions::UserReconnect, Param({{"pkgType", JToken::Create("test")},
                                                           {"id", JToken::Create(id)},
                                                           {"token", JToken::Create(token)}}));
    ASSERT_TRUE(back);
    ASSERT_FALSE(back->ContainsKey("E")) << back->ToString();
    // The stake of 500 is back, which brings the balance from 500 to the starting 1000.
    EXPECT_EQ(back["P"]["coin"]->AsInt(), 1000);
    EXPECT_NE(ReadFile(log).find("refunded stakes"), std::string::npos);
}

}  // namespace
}  // namespace ludo::testing
