// The service platform under load: keep-alive clients on loopback post "/api" forms as fast as the
// answers come back; the server runs its one io thread, so the rate is what one core serves.
#include <benchmark/benchmark.h>

#include "foundation/log/Log.h"
#include "server/services/core/ServiceApi.h"
#include "server/services/http/ServiceHttpServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace ludo::services {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// range(0): clients; range(1): 0 heartbeat (a write per request), 1 red-point query (read only).
void BM_ApiRequests(benchmark::State& state) {
    Log::SetSink([](Log::Level, std::string_view) {}, Log::Level::Error);
    const std::string db = (std::filesystem::temp_directory_path() / ("ludo-services-bench-" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(db);
    ServiceStore store(db);
    ServiceApi api(store, {});
    // Opens session "s1" for app "A" before the clock runs. The heartbeat body below names that
    // same session and the red-point body that same app, so changing either here means changing
    // the bodies too.
    api.HandleBody("A=Client.Report&P=%7B%22logs%22%3A%5B%7B%22type%22%3A%22open%22%2C%22sid%22%3A%22s1%22%2C%22time%22%3A1%7D%5D%2C%22time%22%3A1%2C%22appId%22%3A%22A%22%2C%22pkgType%22%3A%22d%22%2C%22pkgVersion%22%3A%221%22%2C%22udid%22%3A%22u%22%7D");
    // Port 0 lets the system pick a free port; the clients ask server.Port() for it, which is why
    // Start() comes first.
    ServiceHttpServer server(api, "127.0.0.1", 0);
    server.Start();
    const int clients = static_cast<int>(state.range(0));
    const std::string body = state.range(1) == 0 ? "A=Client.Alive&P=%7B%22sessionId%22%3A%22s1%22%7D"
                                                 : "A=Feedback.RedPoint&P=%7B%22appId%22%3A%22A%22%7D";
    const double seconds = 3;
    for (auto _ : state) {
        std::atomic<bool> failed{false};
        // One list per client, all allocated before the threads start: each thread appends only to
        // its own, so no lock is needed, and the lists are read only after the joins.
        std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
        std::vector<std::thread> threads;
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                // Blocking calls on a private io_context: a client has one request in the air at a
                // time, so the load is exactly as many concurrent requests as there are clients.
                asio::io_context ioc;
                beast::tcp_stream stream(ioc);
                beast::error_code ec;
                stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.Port()), ec);
                if (ec) return failed.store(true);
                http::request<http::string_body> req(http::verb::post, "/api", 11);
                req.set(http::field::host, "127.0.0.1");
                req.set(http::field::content_type, "application/x-www-form-urlencoded");
                req.body() = body;
                // Sets Content-Length from the body, so it must follow the body's assignment. The
                // finished request is then sent unchanged every round.
                req.prepare_payload();
                // Lives outside the loop because a read may leave bytes in it that belong to the
                // next answer on the connection.
                beast::flat_buffer buffer;
                auto& mine = latencies[static_cast<size_t>(c)];
                while (Clock::now() < until) {
                    auto start = Clock::now();
                    http::write(stream, req, ec);
                    http::response<http::string_body> res;
                    if (!ec) http::read(stream, buffer, res, ec);
                    // The error code is tested first, since after a failed write or read the
                    // response holds nothing to judge. One bad answer ends this client and fails
                    // the whole run.
                    if (ec || res.result() != http::status::ok || res.body().find("\"P\"") == std::string::npos)
                        return failed.store(true);
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
            });
        }
        for (auto& t : threads) t.join();
        if (failed) {
            state.SkipWithError("a request failed");
            break;
        }
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_ms"] = all.empty() ? 0 : all[all.size() / 2];
        // Integer arithmetic keeps the index below the size: 1000 samples give index 990, a single
        // one gives 0.
        state.counters["p99_ms"] = all.empty() ? 0 : all[all.size() * 99 / 100];
    }
    server.Stop();
    std::filesystem::remove(db);
    // SQLite keeps these two side files next to a database in write-ahead mode.
    std::filesystem::remove(db + "-wal");
    std::filesystem::remove(db + "-shm");
}
// The iteration sets its own length of three seconds, so one is enough. Real time is needed
// because the main thread spends it waiting in join, using hardly any CPU.
BENCHMARK(BM_ApiRequests)->Args({16, 0})->Args({16, 1})->Args({64, 0})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace ludo::services
