#include <benchmark/benchmark.h>

#include "platform/TestHttpServer.h"
#include "platform/http/HttpManager.h"

#include <sys/resource.h>

#include <algorithm>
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

// A 16 MiB download through the frame loop: the longest single Update() is what one frame can lose.
void BM_LargeDownloadLongestFrame(benchmark::State& state) {
    test::TestHttpServer server;
    HttpManager http;
    double longest = 0, last = 0, frames = 0;
    for (auto _ : state) {
        bool done = false;
        http.SimpleGet(server.Url("/big"), [&](const std::optional<std::string>&, const WebRequest&) { done = true; });
        while (!done) {
            auto start = std::chrono::steady_clock::now();
            http.Update();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!done) longest = std::max(longest, ms);
            else last = std::max(last, ms);
            ++frames;
        }
    }
    state.counters["longest_update_ms"] = longest;
    state.counters["completion_update_ms"] = last;
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LargeDownloadLongestFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
