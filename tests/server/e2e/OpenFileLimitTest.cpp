// A ludo-server process under a small open-file limit, flooded with TCP connections that never speak.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <thread>

#include "foundation/core/TempDir.h"
#include "server/e2e/ServerProcess.h"

namespace ludo::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

constexpr int Limit = 128;

// The sanitizers' runtime probes memory through a pipe of its own; in a process out of descriptors
// that probe fails and a type check reports an object it could not read as a bad one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// One WebSocket handshake and one probe answered, every step with a time limit.
bool Answers(int port) {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws(io);
    beast::error_code ec;
    beast::get_lowest_layer(ws).expires_after(2s);
    beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(port)), ec);
    if (ec) return false;
    ws.handshake("127.0.0.1", "/", ec);
    if (ec) return false;
    ws.text(true);
    ws.write(asio::buffer(std::string(R"({"T":"Ping","P":5})")), ec);
    beast::flat_buffer buffer;
    if (!ec) ws.read(buffer, ec);
    return !ec && beast::buffers_to_string(buffer.data()).find("Pong") != std::string::npos;
}

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

TEST(OpenFileLimitTest, SilentConnectionsNeitherStarveNorFloodTheServer) {
    struct Case {
        const char* name;
        int inheritedUpTo;  // descriptors the server starts with already open, up to this number; 0: none
        bool outOfDescriptors;
    };
    const Case cases[] = {
        // The limit leaves room for fewer connections than asked for: the rest are refused at once.
        {"limit below max-connections", 0, false},
        // Descriptors taken behind the server's back still run out: it waits and tries again.
        {"descriptors taken before the start", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.outOfDescriptors && kSanitized) continue;
        TempDir dir;
        std::string log = dir / "server.log";
        ServerProcess server(dir / "ludo.db", {"--sync", "normal"}, log, [&c] {
            rlimit lim{Limit, Limit};
            setrlimit(RLIMIT_NOFILE, &lim);
            if (c.inheritedUpTo > 0) {
                int fd;
                while ((fd = open("/dev/null", O_RDONLY)) >= 0 && fd < c.inheritedUpTo) {}
            }
        });
        ASSERT_GT(server.Port(), 0) << ReadFile(log);
        EXPECT_NE(ReadFile(log).find("max-connections lowered from 20000 to " + std::to_string(Limit - 64) +
                                     ": the open-file limit is " + std::to_string(Limit)),
                  std::string::npos)
            << ReadFile(log);

        asio::io_context io;
        std::vector<tcp::socket> silent;
        for (int i = 0; i < 150; ++i) {
            silent.emplace_back(io);
            beast::error_code ec;
            silent.back().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), uint16_t(server.Port())), ec);
            ASSERT_FALSE(ec) << ec.message();
        }
        std::this_thread::sleep_for(2s);
        std::string text = ReadFile(log);
        size_t complaints = Count(text, "accept: out of file descriptors");
        if (c.outOfDescriptors) {
            EXPECT_GE(complaints, 1u);
            EXPECT_LE(complaints, 4u) << "at most one line a second";
        } else {
            EXPECT_EQ(complaints, 0u) << text.substr(0, 2000);
        }

        silent.clear();
        bool in = false;
        for (auto end = std::chrono::steady_clock::now() + 15s; !in && std::chrono::steady_clock::now() < end;) {
            in = Answers(server.Port());
            if (!in) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(in) << "a fresh client gets in once the others are gone";
        EXPECT_EQ(server.Stop(), 0);
    }
}

}  // namespace
}  // namespace ludo::testing
