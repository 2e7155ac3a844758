#include <benchmark/benchmark.h>

#include "platform/TestHttpServer.h"
#include "platform/http/HttpManager.h"

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace ludo {
namespace {

// Each request holds a socket on both ends of the loopback.
void RaiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// One frame's Update() while `range(0)` requests wait on a server that never answers: the steady cost
// the frame loop pays for requests in flight.
void BM_UpdateInFlight(benchmark::State& state) {
    RaiseFileLimit();
    test::TestHttpServer server;
    HttpManager http;
    const int count = static_cast<int>(state.range(0));
    int done = 0;
    for (int i = 0; i < count; ++i)
        http.Get(server.Url("/stall"), [&](const std::optional<std::string>&, const WebRequest&) { ++done; },
                 [](float) {}, 0);
    // Let every request connect and be sent before measuring.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.Hits("/stall") < count && std::chrono::steady_clock::now() < until) {
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (server.Hits("/stall") < count || done) {
        state.SkipWithError("requests did not all reach the server");
        return;
    }
    for (auto _ : state) http.Update();
    state.counters["in_flight"] = static_cast<double>(http.Count());
    http.CancelAll();
}
BENCHMARK(BM_UpdateInFlight)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Queue and complete a batch of small GETs: start to last completion through the frame loop.
void BM_CompleteBatch(benchmark::State& state) {
    RaiseFileLimit();
    test::TestHttpServer server;
    HttpManager http;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < count; ++i)
            http.SimpleGet(server.Url("/hello"), [&](const std::optional<std::string>&, const WebRequest&) { ++done; });
        while (done < count) http.Update();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CompleteBatch)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
