#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// A "ws://" address split into what the transport needs.
struct WsUrl {
    std::string Host;    // name or address; an IPv6 literal without its brackets
    uint16_t Port = 80;
    std::string Target;  // path and query, at least "/"
};

// Accepts only well-formed absolute "ws://" addresses (scheme in any letter case), without user
// information or fragment-only oddities; nothing when the text is not one.
std::optional<WsUrl> ParseWsUrl(std::string_view url);

// What a connection reports, always on the transport's own thread. A message comes whole, as text
// or as binary bytes; the protocol itself speaks only text.
enum class WsTransportEventKind { Opened, Message, BinaryMessage, Closed };

// A failed attempt, a lost connection and a finished close all end in exactly one Closed, which is
// the last notification of a connection. Its text says why when the client itself refused the
// server (an answer it cannot accept), else it is empty.
using WsTransportSink = std::function<void(WsTransportEventKind kind, std::string text)>;

// One connection. Every call returns at once; the work happens on the transport thread.
class WsConnection {
public:
    virtual ~WsConnection() = default;
    virtual void Open() = 0;
    // Queued behind earlier sends; dropped when the connection is not open.
    virtual void Send(std::string text) = 0;
    virtual void Close() = 0;
};

class WsTransport {
public:
    virtual ~WsTransport() = default;
    virtual std::shared_ptr<WsConnection> Create(const WsUrl& url, WsTransportSink sink) = 0;
};

// The Boost.Beast transport: one io_context on one thread of its own for all its connections.
std::unique_ptr<WsTransport> MakeBeastTransport();

}  // namespace ludo
