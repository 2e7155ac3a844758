// The game's own WebSocket RPC client against a real ludo-server: the two sides of the protocol meet.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "foundation/core/TempDir.h"
#include "foundation/json/Json.h"
#include "foundation/time/TimeSource.h"
#include "online/protocol/Actions.h"
#include "online/ws/WsClient.h"
#include "server/e2e/ServerProcess.h"

namespace ludo::testing {
namespace {

// Runs the client's frame loop until `done` or the time limit.
bool Pump(WsClient& c, const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    // The limit is measured in real time because the server is a separate process. Only the client
    // passed in is updated; when two are open, the other one stands still meanwhile.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        c.Update();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(ServerClientInteropTest, TheGameClientLogsInPlaysAndReconnects) {
    TempDir dir;
    // The short waits let robots fill the table and the game finish within the 60 seconds allowed
    // below.
    ServerProcess server(dir / "ludo.db", {"--robot-wait", "0.2", "--robot-think-ms", "0", "--turn-seconds", "1"},
                         dir / "server.log");
    // The port stays 0 when the server never printed its listening line.
    ASSERT_GT(server.Port(), 0);
    auto c = WsClient::Create();
    c->URL = "ws://127.0.0.1:" + std::to_string(server.Port()) + "/";
    c->AutoPing = true;
    int connected = 0;
    c->OnConnected.Add([&] { ++connected; });
    std::map<std::string, int> pushes;
    // The counters are registered before connecting, so no push can arrive uncounted. Each
    // callback copies its action name, because the loop's string is gone after the pass.
    for (auto action : Pushes::All()) {
        std::string a(action);
        c->Router.Register(a, [&pushes, a](const RPCReqPtr&) { ++pushes[a]; });
    }
    c->Connect();
    ASSERT_TRUE(Pump(*c, [&] { return connected == 1; }));

    std::optional<RPCResp> login;
    JObjectPtr p = JObject::New();
    p->Add("pkgType", "test");
    p->Add("udid", "interop-phone");
    c->ReqNow(std::string(Actions::UserOnline), p, [&](const RPCResp& r) { login = r; });
    ASSERT_TRUE(Pump(*c, [&] { return login.has_value(); }));
    ASSERT_TRUE(login->Success()) << login->Error.value_or("");
    // The token and id are kept for the second client, which comes back to this account at the
    // end.
    std::string token = login->Ret["token"]->AsString();
    int64_t id = login->Ret["id"]->AsLong();

    std::optional<RPCResp> join;
    JObjectPtr j = JObject::New();
    j->Add("mode", 0);
    j->Add("bet", 50);
    c->Req(std::string(Actions::DeskJoin), j, [&](const RPCResp& r) { join = r; });
    JObjectPtr ready = JObject::New();
    ready->Add("ready", true);
    // Ready is sent without waiting for the answer to the join. Once the start push has arrived,
    // the join must have been answered too.
    c->Req(std::string(Actions::DeskChangeReady), ready, [](const RPCResp&) {});
    ASSERT_TRUE(Pump(*c, [&] { return pushes[std::string(Pushes::DeskOnStart)] == 1; }));
    ASSERT_TRUE(join && join->Success());
    EXPECT_EQ(join->Ret["myPlayer"]["index"]->AsInt(), 0);

    // The seat is nobody's to play: a robot takes it over and the game runs to its end.
    ASSERT_TRUE(Pump(*c, [&] { return pushes[std::string(Pushes::GameOnFinish)] == 1; }, 60s));
    // The takeover happens exactly once, while the number of rolls and turns depends on the dice,
    // so those are only checked to be above zero.
    EXPECT_EQ(pushes[std::string(Pushes::DeskOnRobotStart)], 1);
    EXPECT_GT(pushes[std::string(Pushes::GameOnRobotDice)], 0);
    EXPECT_GT(pushes[std::string(Pushes::GameOnTurnEnd)], 0);

    // The heartbeat is answered.
    ASSERT_TRUE(Pump(*c, [&] { return c->PendingPing() != 0; }, 5s));
    // The wait before this one saw a ping outstanding. Without it, this check could pass before
    // any ping was sent.
    ASSERT_TRUE(Pump(*c, [&] { return c->PendingPing() == 0; }, 5s));

    // A second session of the account sends the first one away.
    std::optional<std::string> killed;
    // The handler is added before the second client connects, so the notice cannot be missed.
    c->OnServerKill.Add([&](const std::string& r) { killed = r; });
    auto other = WsClient::Create();
    other->URL = c->URL;
    int otherConnected = 0;
    other->OnConnected.Add([&] { ++otherConnected; });
    other->Connect();
    ASSERT_TRUE(Pump(*other, [&] { return otherConnected == 1; }));
    std::optional<RPCResp> again;
    JObjectPtr rp = JObject::New();
    rp->Add("pkgType", "test");
    // The reconnect identifies the account by id and token; no udid is sent.
    rp->Add("id", id);
    rp->Add("token", token);
    rp->Add("lang", "English");
    other->ReqNow(std::string(Actions::UserReconnect), rp, [&](const RPCResp& r) { again = r; });
    ASSERT_TRUE(Pump(*other, [&] { return again.has_value(); }));
    ASSERT_TRUE(again->Success()) << again->Error.value_or("");
    // The first client was not updated while the second logged in, so it is pumped again here to
    // receive the notice.
    ASSERT_TRUE(Pump(*c, [&] { return killed.has_value(); }));
    EXPECT_FALSE(killed->empty());
    other->Close();
}

}  // namespace
}  // namespace ludo::testing
