/*
 * Times the messages of the online client: writing a request as text, parsing an answer, making
 * the masked text of a login result, and a full round trip over loopback. The first three work on
 * fixed data in memory, while the last needs a running server and a connected WsClient. That
 * client makes progress through Update(), so the benchmark calls it in a loop both to connect and
 * to wait for each answer.
 */
#include <benchmark/benchmark.h>

#include "foundation/log/Log.h"
#include "online/TestWsServer.h"
#include "online/protocol/Envelope.h"
#include "online/protocol/RPCMessage.h"
#include "online/ws/WsClient.h"

namespace ludo {
namespace {

void BM_ReqToText(benchmark::State& state) {
    auto req = RPCReq::Make(41, "Game.Dice", JObject::New());
    req->Param->Add("dice", 6);
    req->Param->Add("useCheat", false);
    req->OnResp = [](const RPCResp&) {};
    for (auto _ : state) benchmark::DoNotOptimize(req->ToJson()->ToString());
}
BENCHMARK(BM_ReqToText);

void BM_ParseResp(benchmark::State& state) {
    auto req = RPCReq::Make(41, "Desk.Join");
    const std::string text =
        R"({"T":"Resp","ID":41,"P":{"id":"100231","bet":500,"mode":1,"players":[{"index":0,"id":7,"name":"Ann","avatar":3,"ready":true},{"index":1,"id":9,"name":"Bo","avatar":5,"ready":false}]}})";
    for (auto _ : state) {
        auto msg = Envelope::Parse(text);
        // The request is made once, outside the loop, because the response is built against it.
        benchmark::DoNotOptimize(RPCResp::FromJson(msg->Body, req));
    }
}
BENCHMARK(BM_ParseResp);

void BM_MaskedLoginResult(benchmark::State& state) {
    JTokenPtr result = JToken::Parse(
        R"({"token":"9f8e7d6c5b4a","coin":12000,"diamond":35,"id":100231,"name":"Ann","avatar":3,"exp":4200,"vip":false,"country":86})");
    for (auto _ : state) benchmark::DoNotOptimize(Envelope::MaskedText(result));
}
BENCHMARK(BM_MaskedLoginResult);

// One queued request answered by a loopback server, the frame loop spinning on Update() meanwhile:
// the whole path a game request takes, transport threads included.
void BM_LoopbackRoundTrip(benchmark::State& state) {
    Log::Sink previous = Log::SetSink([](Log::Level, std::string_view) {});
    test::TestWsServer server;
    server.SetAutoReply([](const std::string& text) -> std::optional<std::string> {
        auto msg = Envelope::Parse(text);
        if (!msg || msg->Kind != "Req") return std::nullopt;
        return Envelope::Resp(msg->Body["ID"]->AsInt(), std::nullopt, JToken::Create(1));
    });
    WsClient ws;
    ws.URL = server.Url();
    ws.Connect();
    // The limit on spins turns a connection that never comes up into a reported error instead of a
    // hang.
    for (int spins = 0; !ws.IsConnected() && spins < 100000000; ++spins) ws.Update();
    if (!ws.IsConnected()) {
        state.SkipWithError("no loopback connection");
        Log::SetSink(previous);
        return;
    }
    JObjectPtr param = JObject::New();
    param->Add("dice", 6);
    for (auto _ : state) {
        bool done = false;
        // The callback refers to a local variable, which is sound because the loop below does not
        // leave this scope before the answer has come. It also means one request is in flight at a
        // time.
        ws.Req("Game.Dice", param, [&done](const RPCResp&) { done = true; });
        while (!done) ws.Update();
    }
    state.SetItemsProcessed(state.iterations());
    ws.Close();
    Log::SetSink(previous);
}
// Wall time is used because part of the work happens on other threads, which the CPU time of this
// one would miss.
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
