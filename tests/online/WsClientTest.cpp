/*
 * Drives the WebSocket client against a scripted loopback server and checks its queueing,
 * time-outs, heartbeat, reconnection, routing, logging and encryption. The client makes progress
 * when Update is called, so the fixture's helpers pump it in short real sleeps until something
 * arrives, while protocol time moves only when a test advances the manual clock. Subscribers
 * append to one event list, which makes the order of connects, kills and closes comparable.
 * Request outcomes are collected in heap lists that callbacks share, and a log capture shows what
 * was reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "online/TestWsServer.h"
#include "online/protocol/Envelope.h"
#include "online/ws/WsClient.h"

namespace ludo {
namespace {

using namespace std::chrono_literals;

// Every protocol time step comes from the manual clock; real time is spent only waiting for
// loopback I/O, with generous bounds.
class WsClientTest : public ::testing::Test {
protected:
    ManualClock clock{1000};
    ManualUnixClock unixClock{0};
    SeededRandom random{1};
    // Holds pointers to the three sources above, so it is declared after them and destroyed before
    // them.
    ScopedTimeSources sources{&clock, &unixClock, &random};
    LogCapture log;
    test::TestWsServer server;
    std::vector<std::string> events;
    // Declared last so that it is destroyed first: closing the client can still raise events, and
    // those handlers write to the list above.
    std::unique_ptr<WsClient> ws = MakeClient();

    std::unique_ptr<WsClient> MakeClient() {
        auto c = std::make_unique<WsClient>();
        c->URL = server.Url();
        c->WriteLog = true;
        c->OnConnected.Add([this] { events.push_back("connected"); });
        c->OnClosed.Add([this] { events.push_back("closed"); });
        c->OnServerKill.Add([this](const std::string& reason) { events.push_back("kill " + reason); });
        return c;
    }

    // Runs Update at least once even if the condition already holds, then tries for 5000 rounds of
    // at least 1 ms each, so the bound is about five real seconds. The manual clock stands still
    // meanwhile, so no protocol time-out can fire because of the waiting.
    template <class Pred>
    bool PumpUntil(Pred pred) {
        for (int i = 0; i < 5000; ++i) {
            ws->Update();
            if (pred()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // Lets whatever is on its way arrive and be handled.
    void Pump(int frames = 30) {
        for (int i = 0; i < frames; ++i) {
            ws->Update();
            std::this_thread::sleep_for(1ms);
        }
    }
    // Nothing reached the server although the client had frames to send it.
    bool Quiet() {
        // Pumping comes first, since frames the client has not yet been given a chance to send
        // would make the silence meaningless.
        Pump();
        return server.Quiet(0.02);
    }
    size_t Count(std::string_view event) const { return std::count(events.begin(), events.end(), event); }
    bool WaitEvent(std::string_view event, size_t times = 1) {
        return PumpUntil([&] { return Count(event) >= times; });
    }
    // A failed assertion in here returns from this helper only; the calling test carries on with
    // the failure recorded.
    void Open() {
        ws->Connect();
        ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    }

    // The next message a client sent, as an object, and the connection it came on.
    struct Sent {
        int conn = 0;
        JObjectPtr msg;
    };
    // The client is pumped meanwhile, since it may have to answer something first.
    Sent Next() {
        std::optional<test::TestWsServer::Received> r;
        for (int i = 0; i < 5000 && !r; ++i) {
            ws->Update();
            // The short wait keeps the loop turning, so Update runs again about every millisecond
            // instead of being held up by a long blocking read.
            r = server.Next(0.001);
        }
        if (!r) {
            ADD_FAILURE() << "nothing arrived";
            // Returns an empty object rather than a null pointer, so callers can go on to read
            // fields after the failure has been recorded.
            return {0, JObject::New()};
        }
        JObjectPtr obj = JObject::Parse(r->text);
        EXPECT_TRUE(obj) << r->text;
        return {r->conn, obj ? obj : JObject::New()};
    }
    void Answer(int conn, int32_t id, std::string_view resultJson = "") {
        // The result is JSON text, so "12" answers with a number; an empty string passes no result
        // at all, which the client's callback sees as a none value.
        server.Send(conn, Envelope::Resp(id, std::nullopt, resultJson.empty() ? nullptr : JToken::Parse(resultJson)));
    }
};

// Outcomes live on the heap: a request still in flight when a test ends completes while the client
// is destroyed, after the test's locals are gone.
struct Outcomes {
    std::shared_ptr<std::vector<RPCResp>> shared = std::make_shared<std::vector<RPCResp>>();
    std::vector<RPCResp>& list = *shared;
    OnRPCResp Cb() {
        // The callback owns a share of the list instead of pointing at this object, so a
        // completion after the test body has ended still writes to live memory.
        return [s = shared](const RPCResp& r) {
            // A snapshot of the request without its callback, which holds this list.
            RPCResp kept = r;
            // Copied rather than shared, so SendTimes and the other fields stay as they were at
            // completion. Clearing the callback below also breaks the ownership cycle of list,
            // response, request, callback and list again.
            kept.Req = std::make_shared<RPCReq>(*r.Req);
            kept.Req->OnResp = nullptr;
            s->push_back(kept);
        };
    }
};

JObjectPtr Param(std::string_view json) { return JObject::Parse(json); }

TEST_F(WsClientTest, QueuedRequestWaitsForTheNextAnswerNotForTheOpen) {
    Outcomes join, login;
    ws->Connect();
    // Takes number 1 at the time of the call although it is sent second. The login below takes
    // number 2 and goes out first, so numbers follow the calls and not the order on the wire.
    ws->Req("Desk.Join", Param(R"({"mode":0,"bet":100})"), join.Cb());
    ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected"}));
    EXPECT_TRUE(log.Contains("[WS] 已连接到服务器"));
    EXPECT_TRUE(Quiet());

    ws->ReqNow("User.Online", Param(R"({"pkgType":"p","udid":"u"})"), login.Cb());
    Sent s = Next();
    EXPECT_EQ(s.msg->ToString(), R"({"T":"Req","ID":2,"A":"User.Online","P":{"pkgType":"p","udid":"u"}})");
    // Any answer on the new connection releases the queue; here it is the one to the login.
    Answer(s.conn, 2, R"({"id":1})");
    ASSERT_TRUE(PumpUntil([&] { return login.list.size() == 1; }));
    s = Next();
    EXPECT_EQ(s.msg->ToString(), R"({"T":"Req","ID":1,"A":"Desk.Join","P":{"mode":0,"bet":100}})");
    EXPECT_TRUE(join.list.empty());
    Answer(s.conn, 1, R"({"id":9})");
    ASSERT_TRUE(PumpUntil([&] { return join.list.size() == 1; }));
    EXPECT_TRUE(join.list[0].Success());
    EXPECT_EQ(join.list[0].Ret["id"]->AsInt(), 9);
}

TEST_F(WsClientTest, OneRequestInFlightAndPushesGoOutBehindIt) {
    Open();
    Outcomes a, b;
    ws->Req("Desk.Rematch", JObject::New(), a.Cb());
    ws->Push("Desk.ChangeReady", Param(R"({"ready":true})"));
    ws->Req("Desk.Accept", Param(R"({"ready":true})"), b.Cb());

    Sent s = Next();
    EXPECT_EQ(s.msg->ToString(), R"({"T":"Req","ID":1,"A":"Desk.Rematch","P":{}})");
    // The first request is still unanswered, which holds back both the push and the second request
    // and leaves two entries in the queue.
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(ws->QueuedCount(), 2u);

    Answer(s.conn, 1);
    ASSERT_TRUE(PumpUntil([&] { return a.list.size() == 1; }));
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Push","ID":2,"A":"Desk.ChangeReady","P":{"ready":true}})");
    // Arrives without another answer from the server: a push takes a number but does not occupy
    // the single in-flight place, so the request behind it follows directly.
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Req","ID":3,"A":"Desk.Accept","P":{"ready":true}})");
    EXPECT_TRUE(a.list[0].Ret->IsNone());
    EXPECT_TRUE(a.list[0].Success());

    // A request sent past the queue blocks it too.
    Answer(s.conn, 3);
    ASSERT_TRUE(PumpUntil([&] { return b.list.size() == 1; }));
    Outcomes now, queued;
    ws->ReqNow("User.RefreshSign", JObject::New(), now.Cb());
    ws->Req("User.Sign", JObject::New(), queued.Cb());
    EXPECT_EQ(Next().msg["ID"]->AsInt(), 4);
    // Request 5 is queued and has to wait until number 4, sent directly, has been answered.
    EXPECT_TRUE(Quiet());
    Answer(s.conn, 4);
    ASSERT_TRUE(PumpUntil([&] { return now.list.size() == 1; }));
    EXPECT_EQ(Next().msg["A"]->AsString(), "User.Sign");
}

TEST_F(WsClientTest, RetryableRequestSurvivesTwoDropsWithItsNumber) {
    ws->AutoReconnect = true;
    Open();
    Outcomes coins;
    // The last argument marks the request as retryable, which is what keeps it from failing when
    // the connection is lost.
    ws->Req("User.ChangeCoins", Param(R"({"coin":50})"), coins.Cb(), true);
    Sent s = Next();
    EXPECT_EQ(s.msg["ID"]->AsInt(), 1);

    for (int drop = 1; drop <= 2; ++drop) {
        server.Drop(s.conn);
        ASSERT_TRUE(WaitEvent("closed", drop));
        EXPECT_TRUE(coins.list.empty());
        // The unanswered request went back into the queue instead of completing, so its callback
        // has not run.
        EXPECT_EQ(ws->QueuedCount(), 1u);
        ASSERT_TRUE(ws->ReconnectDue());
        // The delay is one second after the second drop as well, because the successful connection
        // in between started the counting afresh.
        EXPECT_DOUBLE_EQ(*ws->ReconnectDue(), clock.Now() + 1);
        clock.Advance(1);
        ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
        EXPECT_TRUE(Quiet());  // released by the next answer, as after a login

        Outcomes login;
        ws->ReqNow("User.Reconnect", Param(R"({"id":1,"token":"t"})"), login.Cb());
        Sent l = Next();
        EXPECT_EQ(l.msg["A"]->AsString(), "User.Reconnect");
        Answer(l.conn, l.msg["ID"]->AsInt(), R"({"token":"t"})");
        ASSERT_TRUE(PumpUntil([&] { return login.list.size() == 1; }));
        s = Next();
        // Connections are numbered by handshake: after the first drop the request comes back on
        // connection 2, after the second on connection 3.
        EXPECT_EQ(s.conn, drop + 1);
        EXPECT_EQ(s.msg->ToString(), R"({"T":"Req","ID":1,"A":"User.ChangeCoins","P":{"coin":50}})");
    }
    Answer(s.conn, 1, "550");
    ASSERT_TRUE(PumpUntil([&] { return coins.list.size() == 1; }));
    // Gives a wrongly repeated completion the chance to show up before the list is counted again.
    Pump();
    ASSERT_EQ(coins.list.size(), 1u);
    EXPECT_TRUE(coins.list[0].Success());
    EXPECT_EQ(coins.list[0].Ret->AsInt(), 550);
    // One original send and one more after each of the two drops.
    EXPECT_EQ(coins.list[0].Req->SendTimes, 3);
    EXPECT_EQ(Count("connected"), 3u);
    EXPECT_TRUE(log.Contains("[WS] 连接已断开"));
}

TEST_F(WsClientTest, RetryableRequestTimingOutThreeTimesFailsOnce) {
    ws->Config.PingTimeout = 1000;  // the silent server is not what this is about
    Open();
    Outcomes lucky;
    ws->Req("User.LuckyTurn", JObject::New(), lucky.Cb(), true);
    for (int send = 1; send <= 3; ++send) {
        Sent s = Next();
        EXPECT_EQ(s.msg["ID"]->AsInt(), 1) << send;
        // The request time-out is 10 seconds: nothing happens at 9.5, and the next half second
        // triggers it. The first two time-outs send the request again under number 1 and the third
        // one reports the failure, 30 seconds after the first send.
        clock.Advance(9.5);
        ws->Update();
        EXPECT_TRUE(lucky.list.empty());
        clock.Advance(0.5);
        ws->Update();
    }
    ASSERT_EQ(lucky.list.size(), 1u);
    EXPECT_EQ(lucky.list[0].Error, std::string(WsClient::ERR_TIMEOUT));
    EXPECT_TRUE(lucky.list[0].IsNetErr);
    EXPECT_TRUE(Quiet());
    EXPECT_TRUE(log.ContainsError("[WS] >> User.LuckyTurn P:{} -> E:请求超时 R:"));
    // A request that times out does not cost the connection.
    EXPECT_TRUE(ws->IsConnected());
}

TEST_F(WsClientTest, LateAnswerAfterTimeoutIsLoggedAndDropped) {
    Open();
    Outcomes dice;
    ws->Req("Game.Dice", Param(R"({"dice":6,"useCheat":false})"), dice.Cb());
    Sent s = Next();
    clock.Advance(10);
    ws->Update();
    ASSERT_EQ(dice.list.size(), 1u);
    EXPECT_EQ(dice.list[0].Error, std::string(WsClient::ERR_TIMEOUT));

    // The time-out has already completed request 1 and forgotten its number, so this answer
    // matches nothing and must not run the callback a second time.
    Answer(s.conn, 1, "12");
    ASSERT_TRUE(PumpUntil([&] { return log.ContainsError("收到未知请求ID 1 的回复"); }));
    EXPECT_EQ(dice.list.size(), 1u);
}

TEST_F(WsClientTest, HeartbeatProbesOneAtATimeAndDropsASilentServer) {
    ws->AutoPing = true;
    Open();
    // The probe carries the client's clock in milliseconds: the clock starts at 1000 seconds,
    // which gives 1000000.
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Ping","P":1000000})");
    EXPECT_EQ(ws->PendingPing(), 1000000);

    clock.Advance(1);
    server.Send(1, R"({"T":"Pong","P":1000000})");
    ASSERT_TRUE(PumpUntil([&] { return ws->PendingPing() == 0; }));
    // The clock now reads 1002, two seconds after the first probe, and the next one is due. A
    // probe sent already at 1001 would have been read first below and carried 1001000.
    clock.Advance(1);
    ws->Update();
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Ping","P":1002000})");
    clock.Advance(2);
    ws->Update();
    EXPECT_TRUE(Quiet());  // the probe is still outstanding

    server.Send(1, R"({"T":"Ping","P":77})");
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Pong","P":77})");
    // Any message keeps the connection alive: the silence counts from the server's probe.
    clock.Advance(14.5);
    // The server's probe was heard at 1004, so at 1018.5 the silence is 14.5 seconds. Counted from
    // the pong at 1001 the limit of 15 would have passed at 1016; as it is, the connection falls
    // at 1019.
    ws->Update();
    EXPECT_TRUE(ws->IsConnected());
    clock.Advance(0.5);
    ws->Update();
    EXPECT_TRUE(log.ContainsError("[WS] 心跳超时，连接断开"));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "closed"}));
    // The clock is not moved and the test does not call Connect: after a heartbeat time-out the
    // client connects again by itself without waiting for a delay.
    ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    EXPECT_TRUE(server.WaitClosed(1));
    Pump();
    // The first connection's own close notification is stale and changes nothing.
    EXPECT_TRUE(ws->IsConnected());
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "closed", "connected"}));
    EXPECT_EQ(server.Handshakes(), 2);
}

TEST_F(WsClientTest, ReconnectsEverySecondNinetyTimesThenEveryThirtyUntilOneSuccess) {
    ws->AutoReconnect = true;
    server.SetRejecting(true);
    ws->Connect();
    for (int attempt = 1; attempt <= 90; ++attempt) {
        // Every rejected attempt raises a closed event although no connected event came before it,
        // so the number of events equals the number of attempts.
        ASSERT_TRUE(WaitEvent("closed", attempt)) << attempt;
        ASSERT_TRUE(ws->ReconnectDue()) << attempt;
        // Failures 1 to 89 schedule the next attempt one second later; the 90th switches to 30
        // seconds.
        EXPECT_DOUBLE_EQ(*ws->ReconnectDue() - clock.Now(), attempt < 90 ? 1 : 30) << attempt;
        // Stops with the clock at the moment of the 90th failure, so that the longer delay can be
        // checked from its beginning.
        if (attempt == 90) break;
        clock.Advance(0.5);
        ws->Update();
        EXPECT_EQ(ws->ConnTry(), attempt);
        clock.Advance(0.5);
        ws->Update();
        EXPECT_EQ(ws->ConnTry(), attempt + 1);
    }
    EXPECT_TRUE(log.Contains("[WS] 连接失败"));
    EXPECT_FALSE(log.Contains("[WS] 连接已断开"));
    // One TCP connection for the first Connect and 89 for the retries, so no attempt was doubled
    // or skipped.
    EXPECT_EQ(server.TcpAccepts(), 90);

    clock.Advance(29.5);
    ws->Update();
    EXPECT_EQ(ws->ConnTry(), 90);
    server.SetRejecting(false);
    clock.Advance(0.5);
    ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    EXPECT_EQ(ws->ConnTry(), 0);

    // Rejected connections never completed a handshake, so the successful one is number 1. Its
    // loss is closed event 91, and with the counter back at zero the delay is one second again.
    server.Drop(1);
    ASSERT_TRUE(WaitEvent("closed", 91));
    ASSERT_TRUE(ws->ReconnectDue());
    EXPECT_DOUBLE_EQ(*ws->ReconnectDue() - clock.Now(), 1);
    EXPECT_TRUE(log.Contains("[WS] 连接已断开"));
}

TEST_F(WsClientTest, ExplicitCloseRaisesOnceFailsInFlightAndNeverReconnects) {
    ws->AutoReconnect = true;
    Open();
    Outcomes leave;
    ws->Req("Desk.Leave", JObject::New(), leave.Cb());
    // Waits until the request has reached the server, so that it is in flight and not merely
    // queued when the connection is closed.
    Next();
    ws->Close();
    // Checked without an Update in between: Close completes the request before it returns.
    ASSERT_EQ(leave.list.size(), 1u);
    EXPECT_EQ(leave.list[0].Error, std::string(WsClient::ERR_OFFLINE));
    EXPECT_TRUE(leave.list[0].IsNetErr);
    EXPECT_FALSE(ws->IsConnected());
    EXPECT_FALSE(ws->ReconnectDue());
    EXPECT_TRUE(server.WaitClosed(1));
    // Longer than both reconnect delays, 1 and 30 seconds, so a scheduled attempt would have to
    // show up now.
    clock.Advance(100);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "closed"}));
    EXPECT_EQ(server.Handshakes(), 1);
    ws->Close();  // nothing to close
    EXPECT_EQ(Count("closed"), 1u);
}

TEST_F(WsClientTest, KillIsRaisedBeforeTheCloseAndALeaveQueuedByItStillGoesOut) {
    ws->AutoReconnect = true;
    Open();
    Outcomes leave;
    // The handler runs while the connection is still up. That is what lets the request go out
    // before the close that the kill brings.
    ws->OnServerKill.Add([&](const std::string&) { ws->Req("Desk.Leave", JObject::New(), leave.Cb()); });
    server.Send(1, Envelope::Kill("账号在别处登录"));
    ASSERT_TRUE(WaitEvent("closed"));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "kill 账号在别处登录", "closed"}));
    EXPECT_TRUE(log.Contains("服务器要求断开连接：账号在别处登录"));
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Req","ID":1,"A":"Desk.Leave","P":{}})");
    // The request was written but can no longer be answered, so it completes as offline. No
    // reconnect is scheduled even though AutoReconnect is on.
    ASSERT_EQ(leave.list.size(), 1u);
    EXPECT_EQ(leave.list[0].Error, std::string(WsClient::ERR_OFFLINE));
    EXPECT_FALSE(ws->ReconnectDue());
}

TEST_F(WsClientTest, ServerRequestsAndPushesReachTheRouter) {
    Open();
    std::vector<int> starts;
    ws->Router.Register("Desk.OnStart", [&](const RPCReqPtr& r) { starts.push_back(r->Param["index"]->AsInt()); });
    ws->Router.Register("Test.Echo", [](const RPCReqPtr& r) { r->RetSuccess(r->Param["v"]); });
    ws->Router.Register("Test.Refuse", [](const RPCReqPtr& r) { r->RetError("no"); });
    ws->Router.Register("Test.Throw", [](const RPCReqPtr& r) { r->Param["missing"]->AsInt(); });

    server.Send(1, R"({"T":"Push","ID":1,"A":"Desk.OnStart","P":{"index":2}})");
    server.Send(1, R"({"T":"Req","ID":50,"A":"Test.Echo","P":{"v":7}})");
    // The push before it is handled without any reply, so the first message to come back is the
    // answer to request 50.
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Resp","ID":50,"P":7})");
    server.Send(1, R"({"T":"Req","ID":51,"A":"Unknown.X"})");
    Sent s = Next();
    EXPECT_EQ(s.msg["ID"]->AsInt(), 51);
    EXPECT_EQ(s.msg["E"]->AsString(), "RPC请求不支持");
    // An unknown push and a handler that throws both produce no answer. The next message read is
    // therefore the one for 54, and the quiet check confirms that nothing follows.
    server.Send(1, R"({"T":"Push","ID":52,"A":"Unknown.Y"})");
    server.Send(1, R"({"T":"Req","ID":53,"A":"Test.Throw","P":{}})");
    server.Send(1, R"({"T":"Req","ID":54,"A":"Test.Refuse"})");
    s = Next();
    EXPECT_EQ(s.msg->ToString(), R"({"T":"Resp","ID":54,"E":"no"})");
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(starts, std::vector<int>{2});
    EXPECT_TRUE(log.ContainsError("RPC处理发生异常"));
    EXPECT_TRUE(log.Contains("[WS] << Desk.OnStart P:{\"index\":2}"));
    EXPECT_TRUE(log.Contains("[WS] << Test.Echo P:{\"v\":7} -> E: R:7"));
    EXPECT_TRUE(log.ContainsError("[WS] << Test.Refuse P:{} -> E:no R:"));
    EXPECT_TRUE(ws->IsConnected());
}

TEST_F(WsClientTest, RequestsFailingTogetherCompleteOnceEvenWhenACallbackCloses) {
    Open();
    Outcomes second;
    int firstCalls = 0;
    ws->ReqNow("User.RefreshSign", JObject::New(), [&](const RPCResp&) {
        ++firstCalls;
        // Both requests time out in the same Update. The close inside the first callback completes
        // the second one, which is why it reports offline instead of a time-out, and neither of
        // them may complete twice.
        ws->Close();  // fails the other request while the time-outs are still being handled
    });
    ws->ReqNow("User.RefreshLucky", JObject::New(), second.Cb());
    // Two direct requests go out together; unlike queued ones they do not wait for each other.
    Next();
    Next();
    clock.Advance(10);
    ws->Update();
    EXPECT_EQ(firstCalls, 1);
    ASSERT_EQ(second.list.size(), 1u);
    EXPECT_EQ(second.list[0].Error, std::string(WsClient::ERR_OFFLINE));
    EXPECT_EQ(ws->SendingCount(), 0u);
}

TEST_F(WsClientTest, LateAnswersToServerRequestsStayOnTheirConnection) {
    ws->AutoReconnect = true;
    RPCReqPtr held;
    // The handler only stores the request, so the answer can be given long after the connection it
    // came in on has ended.
    ws->Router.Register("Test.Slow", [&](const RPCReqPtr& r) { held = r; });
    Open();
    server.Send(1, R"({"T":"Req","ID":70,"A":"Test.Slow"})");
    ASSERT_TRUE(PumpUntil([&] { return held != nullptr; }));
    server.Drop(1);
    ASSERT_TRUE(WaitEvent("closed"));
    clock.Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    // The client is connected again by now, but the answer belongs to connection 1 and must not be
    // sent on connection 2, where the server would not know number 70.
    held->RetSuccess(JToken::Create(1));  // the asking connection is gone
    EXPECT_TRUE(Quiet());

    ws.reset();
    held->RetSuccess(JToken::Create(2));  // and so is the client: nothing happens
}

TEST_F(WsClientTest, SubscribersComeAndGoAndOneThatThrowsIsLoggedNotRaised) {
    int after = 0, removed = 0;
    ws->OnConnected.Add([&] { ++after; });
    // Add returns a number that Remove takes later; the exception must not come out of the Update
    // that raises the event.
    int broken = ws->OnConnected.Add([] { throw std::runtime_error("listener broke"); });
    int gone = ws->OnConnected.Add([&] { ++removed; });
    ws->OnConnected.Remove(gone);
    Open();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(log.ContainsError("listener broke"));
    ws->OnConnected.Remove(broken);
    // Four were added, the fixture's own among them, and two removed.
    EXPECT_EQ(ws->OnConnected.Count(), 2u);
}

TEST_F(WsClientTest, CallbackExceptionIsContainedAndTheQueueGoesOn) {
    Open();
    Outcomes second;
    // The answer will be the number 3, so asking for an object throws inside the callback.
    ws->Req("User.RefreshLucky", JObject::New(), [](const RPCResp& r) { r.Ret->AsObject(); });
    ws->Req("User.Sign", JObject::New(), second.Cb());
    Sent s = Next();
    Answer(s.conn, 1, "3");
    ASSERT_TRUE(PumpUntil([&] { return log.ContainsError("RPC回调发生异常"); }));
    // The in-flight place is freed despite the exception; otherwise the second request would wait
    // for ever.
    s = Next();
    EXPECT_EQ(s.msg["ID"]->AsInt(), 2);
    Answer(s.conn, 2);
    ASSERT_TRUE(PumpUntil([&] { return second.list.size() == 1; }));
}

TEST_F(WsClientTest, MalformedMessagesAreLoggedAndDroppedWhileTheConnectionStays) {
    ws->Router.Register("Test.Echo", [](const RPCReqPtr& r) { r->RetSuccess(nullptr); });
    Open();
    const char* cases[] = {
        "not json",
        "[1]",
        R"({"ID":1})",
        R"({"T":5})",
        R"({"T":"Resp"})",
        R"({"T":"Resp","ID":"1"})",
        R"({"T":"Req","ID":"x","A":"Test.Echo"})",
        R"({"T":"Push","ID":1})",
    };
    for (const char* text : cases) {
        // Clearing before each text makes sure that the line found belongs to this case and not to
        // an earlier one.
        log.Clear();
        server.Send(1, text);
        ASSERT_TRUE(PumpUntil([&] { return log.ContainsError(std::string("[WS] 收到数据格式异常：") + text); })) << text;
    }
    // Unknown kinds are ignored without a word.
    log.Clear();
    server.Send(1, R"({"T":"Hello"})");
    // Serves as a marker: messages are handled in order, so once its answer is back the unknown
    // kind before it has been dealt with and the log can be judged. The handler returns a null
    // result, which leaves P out of the answer.
    server.Send(1, R"({"T":"Req","ID":9,"A":"Test.Echo"})");
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Resp","ID":9})");
    EXPECT_FALSE(log.ContainsError("[WS]"));
    EXPECT_TRUE(ws->IsConnected());
}

TEST_F(WsClientTest, BinaryMessageIsMalformedWhateverItHolds) {
    Open();
    // A well-formed probe, but as binary: not answered, logged, and it still counts as heard from.
    clock.Advance(10);
    server.SendBinary(1, R"({"T":"Ping","P":5})");
    ASSERT_TRUE(PumpUntil([&] { return log.ContainsError("[WS] 收到数据格式异常："); }));
    EXPECT_TRUE(Quiet());
    // Twenty seconds have passed since the connection opened but only ten since the binary
    // message. Without the latter the 15 seconds of allowed silence would be over.
    clock.Advance(10);
    ws->Update();
    EXPECT_TRUE(ws->IsConnected());
    EXPECT_FALSE(log.ContainsError("[WS] 心跳超时，连接断开"));

    // The connection goes on with text.
    server.Send(1, R"({"T":"Ping","P":6})");
    EXPECT_EQ(Next().msg->ToString(), R"({"T":"Pong","P":6})");
    EXPECT_EQ(events, (std::vector<std::string>{"connected"}));
}

TEST_F(WsClientTest, RefusedHandshakeIsAFailedAttemptWithItsReasonLogged) {
    ws->AutoReconnect = true;
    server.SetHandshakeHeader("Sec-WebSocket-Protocol", "chat");
    ws->Connect();
    ASSERT_TRUE(WaitEvent("closed"));
    // The TCP connection and the server's side of the handshake succeeded, yet the client raises
    // no connected event.
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
    EXPECT_TRUE(log.Contains("[WS] 连接失败"));
    EXPECT_TRUE(log.ContainsError("[WS] handshake refused")) << log.All();
    EXPECT_TRUE(ws->ReconnectDue().has_value());
}

TEST_F(WsClientTest, RequestsWhileOfflineWaitOrFailAtOnce) {
    Outcomes queued, now;
    ws->Req("Desk.Join", JObject::New(), queued.Cb());
    ws->Push("Desk.ChangeReady", JObject::New());
    Pump(10);
    EXPECT_EQ(server.TcpAccepts(), 0);  // queueing never triggers an attempt
    EXPECT_EQ(ws->QueuedCount(), 2u);

    // Fails right away because there is no connection, but it also starts an attempt: the client
    // gets connected below without a call to Connect.
    ws->ReqNow("User.Online", JObject::New(), now.Cb());
    ASSERT_EQ(now.list.size(), 1u);  // at once, not on a later frame
    EXPECT_EQ(now.list[0].Error, std::string(WsClient::ERR_OFFLINE));
    EXPECT_TRUE(now.list[0].IsNetErr);
    ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    // The queued request and push stay where they are, since no answer has arrived on the new
    // connection to release them.
    EXPECT_TRUE(Quiet());
    EXPECT_EQ(now.list.size(), 1u);

    ws->Close();
    // Starts a connection attempt in the same way, which makes the second handshake.
    ws->PushNow("Desk.Leave", JObject::New());
    ASSERT_TRUE(PumpUntil([&] { return ws->IsConnected(); }));
    EXPECT_EQ(server.Handshakes(), 2);
    EXPECT_TRUE(Quiet());  // the push itself was dropped
}

TEST_F(WsClientTest, BadAddressesDisableTheClientWithoutAnyEvent) {
    for (const char* url : {"", "http://127.0.0.1/", "wss://127.0.0.1/", "ws://", "ws://bad host/"}) {
        log.Clear();
        ws->URL = url;
        ws->Connect();
        EXPECT_TRUE(log.ContainsError(std::string("[WS] URL错误:") + url)) << url;
        EXPECT_FALSE(ws->Enabled()) << url;
        // A refused address is not counted as an attempt, so it does not move the client towards
        // the longer reconnect delay.
        EXPECT_EQ(ws->ConnTry(), 0) << url;
    }
    Pump(5);
    EXPECT_TRUE(events.empty());
    ws->URL = server.Url();
    // Connecting with a good address enables the client again; no call to SetEnabled is needed.
    Open();
    EXPECT_TRUE(ws->Enabled());
}

TEST_F(WsClientTest, DisablingCancelsReconnectionAndStopsFrames) {
    ws->AutoReconnect = true;
    Open();
    server.Drop(1);
    ASSERT_TRUE(WaitEvent("closed"));
    ASSERT_TRUE(ws->ReconnectDue());
    ws->SetEnabled(false);
    EXPECT_FALSE(ws->ReconnectDue());
    EXPECT_EQ(ws->ConnTry(), 0);
    // Well past the one-second delay, so a reconnect that had survived the disabling would have
    // happened.
    clock.Advance(5);
    Pump(10);
    EXPECT_EQ(server.Handshakes(), 1);

    ws->SetEnabled(true);
    Pump(10);
    EXPECT_EQ(server.Handshakes(), 1);  // enabling does not connect by itself
    Open();
    ws->SetEnabled(false);
    EXPECT_FALSE(ws->IsConnected());
    // Disabling a connected client raises its closed event before SetEnabled returns, as no Update
    // runs in between.
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "closed", "connected", "closed"}));
}

TEST_F(WsClientTest, CredentialsNeverReachTheLog) {
    Open();
    Outcomes login;
    ws->ReqNow("User.Login", Param(R"({"pkgType":"p","data":{"pw":"hunter2"},"lang":"en"})"), login.Cb());
    Sent s = Next();
    EXPECT_EQ(s.msg["P"]["data"]["pw"]->AsString(), "hunter2");  // the wire carries what was given ...
    Answer(s.conn, s.msg["ID"]->AsInt(), R"({"token":"s3cret","coin":5})");
    ASSERT_TRUE(PumpUntil([&] { return login.list.size() == 1; }));
    // ... the log does not.
    EXPECT_TRUE(log.Contains(
        R"([WS] >> User.Login P:{"pkgType":"p","data":"***","lang":"en"} -> E: R:{"token":"***","coin":5})"));

    ws->Push("User.Reconnect", Param(R"({"id":3,"token":"s3cret"})"));
    EXPECT_TRUE(log.Contains(R"([WS] >> User.Reconnect P:{"id":3,"token":"***"})"));
    // Has no T and is therefore logged as malformed. The masking has to work on that path too, not
    // only on the regular traffic lines.
    server.Send(1, R"({"token":"s3cret"})");
    ASSERT_TRUE(PumpUntil([&] { return log.ContainsError(R"([WS] 收到数据格式异常：{"token":"***"})"); }));
    server.Send(1, R"({"T":"Push","ID":4,"A":"Desk.OnChatMsg","P":{"data":"hunter2"}})");
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(R"([WS] << Desk.OnChatMsg P:{"data":"***"})"); }));
    // Searches the whole capture, so a secret in a line that is not checked above is found as
    // well.
    EXPECT_EQ(log.All().find("hunter2"), std::string::npos);
    EXPECT_EQ(log.All().find("s3cret"), std::string::npos);
}

TEST_F(WsClientTest, TrafficLinesOnlyWithWriteLog) {
    ws->WriteLog = false;
    Open();
    Outcomes r;
    ws->Push("Desk.ChangeReady", JObject::New());
    ws->Req("Desk.Join", JObject::New(), r.Cb());
    Next();
    Sent s = Next();
    // The push took number 1, so the request has number 2. A refusal is used because failed
    // requests are otherwise logged as errors, and even that line has to stay away.
    server.Send(1, R"({"T":"Resp","ID":2,"E":"full"})");
    ASSERT_TRUE(PumpUntil([&] { return r.list.size() == 1; }));
    EXPECT_FALSE(r.list[0].Success());
    ws->Close();
    EXPECT_EQ(log.All().find("[WS]"), std::string::npos) << log.All();
}

TEST_F(WsClientTest, CipherCoversEveryMessageBothWays) {
    const std::string key = "0123456789abcdef", iv = "fedcba9876543210";
    ws->EncryptKey = key;
    ws->EncryptIV = iv;
    ws->Router.Register("Test.Echo", [](const RPCReqPtr& r) { r->RetSuccess(r->Param["v"]); });
    Open();

    // Replaces the fixture's Next, which would try to parse the Base64 text as JSON. It keeps
    // pumping the client in the same way and can also report the size of the ciphertext before
    // decryption.
    auto nextPlain = [&](size_t* cipherBytes = nullptr) {
        std::optional<test::TestWsServer::Received> r;
        for (int i = 0; i < 5000 && !r; ++i) {
            ws->Update();
            r = server.Next(0.001);
        }
        EXPECT_TRUE(r);
        if (!r) return std::string();
        if (cipherBytes) *cipherBytes = Base64::Decode(r->text).size();
        return AES::Decrypt(r->text, key, iv);
    };

    Outcomes echo;
    ws->ReqNow("Test.Ask", Param(R"({"q":"é"})"), echo.Cb());
    size_t bytes = 0;
    std::string plain = nextPlain(&bytes);
    EXPECT_EQ(plain, R"({"T":"Req","ID":1,"A":"Test.Ask","P":{"q":"\u00E9"}})");
    // The ciphertext is the plaintext rounded up to whole 16-byte blocks: the 52 bytes here give
    // (52 + 15) / 16 * 16 = 64.
    EXPECT_EQ(bytes, (plain.size() + 15) / 16 * 16);
    server.Send(1, AES::Encrypt(R"({"T":"Resp","ID":1,"P":"ok"})", key, iv));
    ASSERT_TRUE(PumpUntil([&] { return echo.list.size() == 1; }));
    EXPECT_EQ(echo.list[0].Ret->AsString(), "ok");

    // A plaintext that fills whole blocks gets no extra block.
    std::string action = "Test.P";
    while (Envelope::Push(2, action).size() % 16 != 0) action += "x";
    ws->PushNow(action, nullptr);
    plain = nextPlain(&bytes);
    EXPECT_EQ(plain, Envelope::Push(2, action));
    // Padding that always adds something would make this 16 bytes longer; here 32 bytes of text,
    // for example, have to stay 32.
    EXPECT_EQ(bytes, plain.size());

    server.Send(1, AES::Encrypt(R"({"T":"Req","ID":8,"A":"Test.Echo","P":{"v":1}})", key, iv));
    EXPECT_EQ(nextPlain(), R"({"T":"Resp","ID":8,"P":1})");
    server.Send(1, AES::Encrypt(R"({"T":"Ping","P":5})", key, iv));
    EXPECT_EQ(nextPlain(), R"({"T":"Pong","P":5})");

    server.Send(1, "!!not base64!!");
    ASSERT_TRUE(PumpUntil([&] { return log.ContainsError("[WS] 收到数据格式异常：!!not base64!!"); }));
    server.Send(1, R"({"T":"Ping","P":6})");  // plain text is not accepted either
    ASSERT_TRUE(PumpUntil([&] { return log.ContainsError(R"([WS] 收到数据格式异常：{"T":"Ping","P":6})"); }));
    EXPECT_TRUE(ws->IsConnected());
    // Shows that the plain probe was not answered: with a cipher set, text that does not decrypt
    // is dropped like any malformed message.
    EXPECT_TRUE(Quiet());
}

TEST_F(WsClientTest, DestroyingTheClientClosesAndCompletesWhatIsInFlight) {
    Open();
    Outcomes pending;
    ws->Req("Desk.Join", JObject::New(), pending.Cb());
    Next();
    ws.reset();
    // The callback runs inside the destructor, so the outcome is there as soon as reset returns
    // and no Update is needed, or even possible.
    ASSERT_EQ(pending.list.size(), 1u);
    EXPECT_EQ(pending.list[0].Error, std::string(WsClient::ERR_OFFLINE));
    EXPECT_TRUE(server.WaitClosed(1));
}

}  // namespace
}  // namespace ludo
