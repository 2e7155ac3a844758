// The only translation unit of the client that sees Boost.Beast: it is slow to compile.
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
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

// A black-holed address must not leave an attempt hanging forever; the handshake itself has
// Beast's suggested client time-out.
constexpr auto ConnectTimeout = std::chrono::seconds(10);

// One connection as a chain of asynchronous steps: resolve, connect, handshake, then a repeating
// read with writes beside it. Each step's handler holds a shared_ptr to the connection, so it
// lives until its last pending operation has completed; it must therefore be owned by a shared_ptr
// before Open, Send or Close is called. Those three only post work, which keeps the flags and the
// outbox on one thread without a lock.
class BeastConnection : public WsConnection, public std::enable_shared_from_this<BeastConnection> {
public:
    BeastConnection(asio::io_context& ioc, WsUrl url, WsTransportSink sink)
        : ioc_(ioc), resolver_(ioc), ws_(ioc), url_(std::move(url)), sink_(std::move(sink)) {}

    void Open() override {
        asio::post(ioc_, [self = shared_from_this()] { self->Resolve(); });
    }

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
        // The websocket stream runs its own timers from here on; the connect deadline would
        // otherwise still be ticking on the layer below and cut the open connection.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.text(true);
        std::string host = url_.Host;
        // An IPv6 literal needs brackets so that its colons are not taken for the port separator:
        // host "::1" with port 8080 becomes "[::1]:8080". Port 80 is the default for ws and is
        // left out.
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        if (url_.Port != 80) host += ":" + std::to_string(url_.Port);
        ws_.async_handshake(host, url_.Target, [self = shared_from_this()](beast::error_code ec) {
            if (ec || self->closing_) return self->Finish();
            // Set before the sink hears of the opening, so a text sent in reply to that event
            // finds the connection open.
            self->open_ = true;
            self->sink_(WsTransportEventKind::Opened, {});
            self->Read();
            if (!self->outbox_.empty() && !self->writing_) self->WriteNext();
        });
    }

    void Read() {
        // From the opening on, one read is kept pending until it fails. That is how a close by the
        // server or a broken link gets noticed while nothing is being sent.
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Finish();
            self->sink_(WsTransportEventKind::Message, beast::buffers_to_string(self->buffer_.data()));
            // async_read appends to the buffer, so without this the next message would arrive
            // glued behind the current one.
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

    // A read and a write can both fail on the same broken link, and both end up here; finished_
    // lets one of them report the closed event.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        open_ = false;
        outbox_.clear();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        sink_(WsTransportEventKind::Closed, {});
    }

    asio::io_context& ioc_;
    tcp::resolver resolver_;
    websocket::stream<beast::tcp_stream> ws_;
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
