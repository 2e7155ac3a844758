// The only translation unit of the client that sees Boost.Beast: it is slow to compile.
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <thread>

#include "online/ws/WsTransport.h"

namespace ludo {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A black-holed address must not leave an attempt hanging forever, nor a server that accepts TCP
// and never answers the upgrade.
constexpr auto ConnectTimeout = std::chrono::seconds(10);
constexpr auto HandshakeTimeout = std::chrono::seconds(10);
// For what was sent before a close to go out ahead of the closing frame.
constexpr auto DrainTimeout = std::chrono::seconds(10);
// From the closing frame until the socket goes, whichever side began it. A server that never
// finishes the closing handshake would otherwise hold a failed connection, and the reconnection
// behind it, for as long as it likes.
constexpr auto CloseTimeout = std::chrono::seconds(3);

// The TCP layer under the WebSocket. Beast's teardown waits for the server to end TCP; after Beast
// itself failed the connection (a protocol error) no time-out of its own covers that wait. Found by
// argument-dependent lookup, the teardown below bounds it.
class ClientStream : public beast::tcp_stream {
public:
    explicit ClientStream(asio::io_context& ioc) : beast::tcp_stream(ioc), teardownTimer(ioc) {}
    asio::steady_timer teardownTimer;
};

template <class TeardownHandler>
void async_teardown(beast::role_type role, ClientStream& stream, TeardownHandler&& handler) {
    stream.teardownTimer.expires_after(CloseTimeout);
    stream.teardownTimer.async_wait([&stream](beast::error_code ec) {
        if (ec) return;  // cancelled: the stream may be gone
        beast::error_code ignored;
        stream.socket().close(ignored);
    });
    websocket::async_teardown(role, stream.socket(), std::forward<TeardownHandler>(handler));
}

// Nothing is offered in the upgrade request, so an answer that names an extension or a subprotocol
// is refused; the text says what was named, empty when the answer is fine.
std::string Unoffered(const websocket::response_type& res) {
    for (beast::http::field f : {beast::http::field::sec_websocket_extensions, beast::http::field::sec_websocket_protocol}) {
        for (auto [it, end] = res.equal_range(f); it != end; ++it) {
            std::string_view value(it->value().data(), it->value().size());
            if (value.find_first_not_of(" \t,") == std::string_view::npos) continue;
            value = value.substr(0, 200);  // it goes into the log
            return "handshake refused: the server chose " + std::string(it->name_string().data(), it->name_string().size()) + " \"" +
                   std::string(value) + "\", which was not offered";
        }
    }
    return {};
}

class BeastConnection : public WsConnection, public std::enable_shared_from_this<BeastConnection> {
public:
    BeastConnection(asio::io_context& ioc, WsUrl url, WsTransportSink sink)
        : ioc_(ioc), resolver_(ioc), ws_(ioc), closeTimer_(ioc), url_(std::move(url)), sink_(std::move(sink)) {}

    void Open() override {
        asio::post(ioc_, [self = shared_from_this()] { self->Resolve(); });
    }

    // Always as a text message: the protocol speaks nothing else.
    void Send(std::string text) override {
        asio::post(ioc_, [self = shared_from_this(), text = std::move(text)]() mutable {
            // Texts that arrive before the handshake is done or after a close was asked for are
            // dropped without notice.
            if (!self->open_ || self->closing_) return;
            self->outbox_.push_back(std::move(text));
            if (!self->writing_) self->WriteNext();
        });
    }

    void Close() override {
        asio::post(ioc_, [self = shared_from_this()] { self->StartClose(); });
    }

private:
    // Everything below runs on the transport thread only.
    void Resolve() {
        // Close may have been posted ahead of Open. Nothing was pending for it to cancel then, so
        // the closed event is reported here.
        if (closing_) return Finish();
        resolver_.async_resolve(url_.Host, std::to_string(url_.Port),
                                [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                                    // Cancelling cannot take back a completion that is already
                                    // queued with success, so the flag is tested as well as the
                                    // error. The connect and handshake handlers do the same.
                                    if (ec || self->closing_) return self->Finish();
                                    self->Connect(results);
                                });
    }

    void Connect(const tcp::resolver::results_type& results) {
        beast::get_lowest_layer(ws_).expires_after(ConnectTimeout);
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                if (ec || self->closing_) return self->Finish();
                self->Handshake();
            });
    }

    void Handshake() {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = HandshakeTimeout;
        timeouts.idle_timeout = websocket::stream_base::none();  // the client's heartbeat judges silence
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.text(true);
        std::string host = url_.Host;
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        if (url_.Port != 80) host += ":" + std::to_string(url_.Port);
        ws_.async_handshake(response_, host, url_.Target, [self = shared_from_this()](beast::error_code ec) {
            if (ec || self->closing_) return self->Finish();
            if (std::string refused = Unoffered(self->response_); !refused.empty()) return self->Finish(std::move(refused));
            self->response_ = {};
            // Beast bounds the closing handshake by its handshake time-out.
            websocket::stream_base::timeout closing{};
            closing.handshake_timeout = CloseTimeout;
            closing.idle_timeout = websocket::stream_base::none();
            closing.keep_alive_pings = false;
            self->ws_.set_option(closing);
            self->open_ = true;
            self->sink_(WsTransportEventKind::Opened, {});
            self->Read();
            if (!self->outbox_.empty() && !self->writing_) self->WriteNext();
        });
    }

    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Finish();
            self->sink_(self->ws_.got_text() ? WsTransportEventKind::Message : WsTransportEventKind::BinaryMessage,
                        beast::buffers_to_string(self->buffer_.data()));
            self->buffer_.consume(self->buffer_.size());
            self->Read();
        });
    }

    void WriteNext() {
        writing_ = true;
        // asio::buffer refers to the text without copying it, so the text is popped after the
        // write and not before. Appending to a deque meanwhile does not move its elements.
        ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            if (ec) return self->Finish();
            self->outbox_.pop_front();
            // Everything sent before the close goes out ahead of the closing frame.
            if (!self->outbox_.empty()) return self->WriteNext();
            if (self->closing_) self->CloseIfIdle();
        });
    }

    void StartClose() {
        if (closing_) return;
        closing_ = true;
        if (!open_) {
            // Still connecting: cut the attempt short; its pending operation then reports the close.
            beast::error_code ignored;
            resolver_.cancel();
            beast::get_lowest_layer(ws_).socket().close(ignored);
            return;
        }
        // Sends still queued may never drain to a server that stopped reading.
        closeTimer_.expires_after(DrainTimeout + CloseTimeout);
        closeTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->finished_) return;
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
        CloseIfIdle();
    }

    // Beast allows one write at a time, and the closing frame is a write.
    void CloseIfIdle() {
        // Reached from StartClose and again after the last write, whichever finds the outbox
        // empty. closeSent_ prevents a second closing frame.
        if (writing_ || !outbox_.empty() || closeSent_) return;
        closeSent_ = true;
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            // The pending read ends with the close and reports it; make sure it does.
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
    }

    void Finish(std::string why = {}) {
        if (finished_) return;
        finished_ = true;
        open_ = false;
        outbox_.clear();
        closeTimer_.cancel();
        beast::get_lowest_layer(ws_).teardownTimer.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        sink_(WsTransportEventKind::Closed, std::move(why));
    }

    asio::io_context& ioc_;
    tcp::resolver resolver_;
    websocket::stream<ClientStream> ws_;
    websocket::response_type response_;
    asio::steady_timer closeTimer_;
    beast::flat_buffer buffer_;
    WsUrl url_;
    WsTransportSink sink_;
    std::deque<std::string> outbox_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
    bool finished_ = false;
};

class BeastTransport : public WsTransport {
public:
    // The work guard keeps run from returning while no operation is pending, as is the case before
    // the first connection.
    BeastTransport() : work_(asio::make_work_guard(ioc_)), thread_([this] { ioc_.run(); }) {}

    ~BeastTransport() override {
        work_.reset();
        // Makes run return without waiting for open connections, so the join does not hang on a
        // pending read. Handlers that have not run by then never will, and no closed event comes
        // from them.
        ioc_.stop();
        thread_.join();
    }

    std::shared_ptr<WsConnection> Create(const WsUrl& url, WsTransportSink sink) override {
        return std::make_shared<BeastConnection>(ioc_, url, std::move(sink));
    }

private:
    // Members are constructed in this order. The thread starts running ioc_ at once, so it has to
    // come last.
    asio::io_context ioc_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<WsTransport> MakeBeastTransport() { return std::make_unique<BeastTransport>(); }

}  // namespace ludo
