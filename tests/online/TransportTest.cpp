/*
 * Checks WebSocket URL parsing and runs the Beast transport against a scripted server over
 * loopback TCP. Transport tests create a connection from a parsed URL, open it, and block on a
 * locked queue that the connection's sink fills, so events can come from another thread without
 * any pumping. Refusal, drop, protocol error, local close and a peer that never finishes closing
 * are all expected to end in a close event. Each event queue is declared before the connection
 * that writes to it, so it is destroyed later.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "online/TestWsServer.h"
#include "online/ws/WsTransport.h"

namespace ludo {
namespace {

TEST(WsUrl, AcceptsWellFormedWsAddresses) {
    struct Case { const char* url; const char* host; uint16_t port; const char* target; };
    const Case cases[] = {
        {"ws://example.org", "example.org", 80, "/"},
        {"WS://Example.org:10020/", "Example.org", 10020, "/"},
        {"ws://127.0.0.1:8080/game?x=1", "127.0.0.1", 8080, "/game?x=1"},
        {"ws://[::1]:9000/a/b", "::1", 9000, "/a/b"},
        {"ws://host:/p", "host", 80, "/p"},
        {"ws://host?q", "host", 80, "/?q"},
        {"ws://host/p#frag", "host", 80, "/p"},
        {"ws://my-host_1.local/%41", "my-host_1.local", 80, "/%41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = ParseWsUrl(c.url);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->Host, c.host);
        EXPECT_EQ(url->Port, c.port);
        EXPECT_EQ(url->Target, c.target);
    }
}

TEST(WsUrl, RefusesEverythingElse) {
    // The port has to lie in 1 to 65535, which is why 0 and 65536 are both here. User info,
    // spaces, control characters and a percent sign without two hex digits are refused rather than
    // repaired.
    const char* cases[] = {
        "", "ws://", "ws:///path", "wss://host/", "http://host/", "ws:/host", "host:80",
        "ws://host:0/", "ws://host:65536/", "ws://host:12ab/", "ws://ho st/", "ws://host/a b",
        "ws://user:pw@host/", "ws://[::1/", "ws://[]/", "ws://host/%4", "ws://host/%zz", "ws://host/\x7f",
    };
    for (const char* c : cases) EXPECT_FALSE(ParseWsUrl(c).has_value()) << c;
}

// Collects what a connection reports, on the test thread.
struct Events {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<WsTransportEventKind, std::string>> q;

    // The returned function keeps a bare pointer to this object, so the object has to outlive the
    // connection that was given the sink.
    WsTransportSink Sink() {
        return [this](WsTransportEventKind kind, std::string text) {
            std::lock_guard lock(m);
            q.emplace_back(kind, std::move(text));
            cv.notify_all();
        };
    }
    std::optional<std::pair<WsTransportEventKind, std::string>> Next(double seconds = 5) {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !q.empty(); })) return std::nullopt;
        auto e = q.front();
        q.pop_front();
        return e;
    }
};

TEST(BeastTransport, CarriesTextBothWaysAndReportsOneCloseAtTheEnd) {
    test::TestWsServer server;
    auto transport = MakeBeastTransport();
    Events events;
    auto conn = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
    conn->Open();
    auto opened = events.Next();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, WsTransportEventKind::Opened);

    conn->Send("hello");
    // At 100000 bytes the text is above 65535, the largest payload a single WebSocket frame can
    // carry without the 64-bit length field.
    conn->Send(std::string(100000, 'x'));
    auto got = server.Next();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, "hello");
    got = server.Next();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text.size(), 100000u);

    server.Send(1, "{\"T\":\"Ping\",\"P\":1}");
    auto msg = events.Next();
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->first, WsTransportEventKind::Message);
    EXPECT_EQ(msg->second, "{\"T\":\"Ping\",\"P\":1}");

    // Whatever was sent before the close goes out ahead of it.
    for (const char* text : {"last", "words"}) conn->Send(text);
    conn->Close();
    // A send after the close is discarded; if it went out, the quiet check further down would
    // catch it.
    conn->Send("too late");
    auto closed = events.Next();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->first, WsTransportEventKind::Closed);
    for (const char* text : {"last", "words"}) {
        got = server.Next();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->text, text);
    }
    EXPECT_TRUE(server.Quiet());
    EXPECT_TRUE(server.WaitClosed(1));
    // Taken because the sink may be called from another thread while the queue is inspected.
    std::lock_guard lock(events.m);
    EXPECT_TRUE(events.q.empty());
}

TEST(BeastTransport, ReportsFailedAttemptsAndDropsAsCloses) {
    test::TestWsServer server;
    auto transport = MakeBeastTransport();
    {
        server.SetRejecting(true);
        Events events;
        auto conn = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
        conn->Open();
        auto e = events.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->first, WsTransportEventKind::Closed);
        server.SetRejecting(false);
    }
    {
        Events events;
        auto conn = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
        conn->Open();
        auto e = events.Next();
        ASSERT_TRUE(e);
        ASSERT_EQ(e->first, WsTransportEventKind::Opened);
        // The rejected attempt above never completed its handshake, so this connection is the
        // server's number 1.
        server.Drop(1);
        e = events.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->first, WsTransportEventKind::Closed);
    }
    {
        // Nobody listens on port 1 of loopback.
        Events events;
        auto conn = transport->Create(*ParseWsUrl("ws://127.0.0.1:1/"), events.Sink());
        conn->Open();
        auto e = events.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->first, WsTransportEventKind::Closed);
    }
    {
        // Closing while the attempt is still under way ends it with its one close.
        Events events;
        auto conn = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
        conn->Open();
        conn->Close();
        auto e = events.Next();
        ASSERT_TRUE(e);
        // Loopback may finish the handshake before the close takes effect, so an opened event is
        // allowed first but not required.
        if (e->first == WsTransportEventKind::Opened) e = events.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->first, WsTransportEventKind::Closed);
    }
}

TEST(BeastTransport, RefusesAServerThatAcceptsWhatWasNeverOffered) {
    // Nothing is offered, so any extension or subprotocol in the answer fails the connection.
    const std::pair<const char*, const char*> cases[] = {
        {"Sec-WebSocket-Protocol", "chat"},
        {"Sec-WebSocket-Extensions", "permessage-deflate"},
        {"Sec-WebSocket-Extensions", "x-private; level=2"},
    };
    test::TestWsServer server;
    auto transport = MakeBeastTransport();
    int conn = 0;
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(std::string(name) + ": " + value);
        server.SetHandshakeHeader(name, value);
        Events events;
        auto c = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
        c->Open();
        auto e = events.Next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->first, WsTransportEventKind::Closed);
        EXPECT_NE(e->second.find(value), std::string::npos) << e->second;
        // The server counts a handshake even though the client then refuses the answer, so the
        // numbers rise 1, 2, 3 with the cases.
        ASSERT_TRUE(server.WaitHandshakes(++conn));
        EXPECT_TRUE(server.WaitClosed(conn));  // the client ended TCP
    }
    // An empty name takes the extra header away, and the same transport then opens normally:
    // earlier refusals do not stick to it.
    server.SetHandshakeHeader("", "");
    Events events;
    auto c = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
    c->Open();
    auto e = events.Next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, WsTransportEventKind::Opened);
}

// A server that never answers a closing frame nor ends TCP holds the connection only for the
// transport's closing time-out, a few seconds, however the close began.
TEST(BeastTransport, ClosingEndsWhenTheServerNeverFinishesIt) {
    struct Case {
        const char* name;
        std::string serverSends;  // raw bytes after the handshake; empty: the client closes
    };
    const Case cases[] = {
        // A frame with a reserved opcode: the client fails the connection with a closing frame.
        {"protocol error", std::string("\x83\x00", 2)},
        // Server frames must not be masked.
        {"masked frame", std::string("\x81\x81\x01\x02\x03\x04\x60", 7)},
        {"client closes", ""},
    };
    test::TestWsServer server;
    server.SetIgnoringClose(true);
    auto transport = MakeBeastTransport();
    int conn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events events;
        auto ws = transport->Create(*ParseWsUrl(server.Url()), events.Sink());
        ws->Open();
        auto e = events.Next();
        ASSERT_TRUE(e);
        ASSERT_EQ(e->first, WsTransportEventKind::Opened);
        ++conn;
        if (c.serverSends.empty()) ws->Close();
        else server.SendRaw(conn, c.serverSends);
        // Ten seconds instead of the usual five leaves room for the transport's closing time-out
        // to run out first.
        e = events.Next(10);
        ASSERT_TRUE(e) << "still closing";
        EXPECT_EQ(e->first, WsTransportEventKind::Closed);
        EXPECT_TRUE(server.WaitClosed(conn));
    }
}

}  // namespace
}  // namespace ludo
