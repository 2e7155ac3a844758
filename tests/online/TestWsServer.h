#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ludo::test {

// A scripted WebSocket server on a free loopback port, on a thread of its own. The test reads what
// clients sent and decides what to answer; everything waits with a generous real-time bound.
class TestWsServer {
public:
    TestWsServer();
    ~TestWsServer();
    TestWsServer(const TestWsServer&) = delete;
    TestWsServer& operator=(const TestWsServer&) = delete;

    uint16_t Port() const;
    std::string Url() const;

    struct Received {
        int conn;  // 1 for the first connection that completed its handshake, 2 for the next, ...
        std::string text;
    };
    // The next text any client sent, oldest first; nothing when none arrives in time.
    std::optional<Received> Next(double seconds = 5);
    // True when nothing arrives within the time (for "not sent yet" checks).
    bool Quiet(double seconds = 0.05);

    // Runs on the server thread before a message is queued for Next: a returned text is sent back at
    // once and the message is not queued. Used to answer heartbeat probes.
    using AutoReply = std::function<std::optional<std::string>(const std::string&)>;
    void SetAutoReply(AutoReply reply);

    void Send(int conn, std::string text);
    // The same bytes as one binary message.
    void SendBinary(int conn, std::string bytes);
    // Cuts the TCP connection without a closing handshake.
    void Drop(int conn);
    // While on, connections are accepted and cut before the handshake: failed attempts.
    void SetRejecting(bool reject);
    // Added to every later handshake answer; an empty name adds nothing.
    void SetHandshakeHeader(std::string name, std::string value);
    // While on, later connections complete the handshake and then never answer and never end: what
    // the client sends is read and dropped, closing frames included, until the client ends TCP.
    void SetIgnoringClose(bool ignore);
    // Bytes written as they are on such a connection, frames made by hand.
    void SendRaw(int conn, std::string bytes);

    int Handshakes() const;       // connections that completed the handshake so far
    int TcpAccepts() const;       // TCP connections accepted so far (rejected ones included)
    bool WaitHandshakes(int count, double seconds = 5);
    bool WaitClosed(int conn, double seconds = 5);  // the connection ended (either side)

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::test
