#include "server/net/WsServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>
#include <unordered_map>

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

namespace ludo {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Declared ahead because Impl keeps a map of sessions while Session's inline methods need the
// complete Impl.
class Session;

// Descriptors kept back from connections: the database and its journal files, the log, the
// listener, the event loop's own, and one to accept a connection only to refuse it.
constexpr int ReservedDescriptors = 64;
// After an accept fails for want of resources (descriptors, memory) the pending connection stays
// queued, so accepting again at once would only spin.
constexpr auto AcceptBackoff = std::chrono::milliseconds(100);

// Raises the soft open-file limit to the hard one and returns it; INT_MAX when there is none.
int RaiseOpenFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return INT_MAX;
    if (lim.rlim_cur != RLIM_INFINITY && (lim.rlim_max == RLIM_INFINITY || lim.rlim_cur < lim.rlim_max)) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        bool ok = setrlimit(RLIMIT_NOFILE, &raised) == 0;
        if (!ok && lim.rlim_max == RLIM_INFINITY) {
            // An unlimited hard limit still stops at the kernel's own ceiling.
            if (FILE* f = std::fopen("/proc/sys/fs/nr_open", "r")) {
                unsigned long long ceiling = 0;
                if (std::fscanf(f, "%llu", &ceiling) == 1 && ceiling > lim.rlim_cur) {
                    raised.rlim_cur = rlim_t(ceiling);
                    ok = setrlimit(RLIMIT_NOFILE, &raised) == 0;
                }
                std::fclose(f);
            }
        }
        if (ok) {
            Log::Info("open-file limit raised from " + std::to_string(lim.rlim_cur) + " to " +
                      (raised.rlim_cur == RLIM_INFINITY ? std::string("unlimited") : std::to_string(raised.rlim_cur)));
            lim = raised;
        }
    }
    if (lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur > rlim_t(INT_MAX)) return INT_MAX;
    return int(lim.rlim_cur);
}

}  // namespace

struct WsServer::Impl {
    Impl(const ServerConfig& c, bool stopOnSignals)
        : config(c), maxConnections(c.maxConnections), acceptor(io), signals(io), ticker(io), acceptRetry(io),
          takesSignals(stopOnSignals) {
        if (takesSignals) {
            signals.add(SIGINT);
            signals.add(SIGTERM);
        }
    }

    void Accept();
    void AcceptLater(const beast::error_code& ec);
    void Tick();
    void Remove(ConnId id);

    const ServerConfig& config;
    int maxConnections;  // the setting, or less when the open-file limit has no room for it
    asio::io_context io{1};
    tcp::acceptor acceptor;
    asio::signal_set signals;
    asio::steady_timer ticker;
    asio::steady_timer acceptRetry;
    double acceptErrorLoggedAt = -1;  // on TimeSources::Clock(); at most one line a second
    int acceptErrorsUnlogged = 0;
    GameServer* core = nullptr;
    std::unordered_map<ConnId, std::shared_ptr<Session>> sessions;
    ConnId lastId = 0;
    bool stopping = false;
    bool takesSignals;
};

namespace {

// One WebSocket connection. It lives while an operation of its own is pending; the server's map holds
// it from the open until the connection ends.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(WsServer::Impl& owner, tcp::socket socket, ConnId id)
        : owner_(owner), ws_(std::move(socket)), id_(id) {}

    void Start() {
        beast::error_code ec;
        auto ep = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        remote_ = ec ? std::string("?") : ep.address().to_string() + ":" + std::to_string(ep.port());
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
        // The upgrade request must arrive soon and be small.
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
        // The parser serves a single request, so it lives in an optional that is filled here and
        // emptied after the handshake. The body limit of 0 turns away an upgrade request that
        // brings a body.
        request_.emplace();
        request_->body_limit(0);
        http::async_read(beast::get_lowest_layer(ws_), buffer_, *request_,
                         [self = shared_from_this()](beast::error_code e, size_t) { self->OnRequest(e); });
    }

    void Send(const std::string& text) {
        if (closing_ || !open_) return;
        // The total includes the message being written, since its bytes are subtracted only when
        // the write completes. With a limit of 1000 and 900 bytes waiting, 100 more are accepted
        // and 101 drop the client.
        if (queuedBytes_ + text.size() > size_t(owner_.config.maxQueuedBytes)) {
            // A client that does not read is dropped, before it costs the server its memory.
            // Later, outside the game logic that is sending right now.
            Log::Info("conn dropped id=" + std::to_string(id_) + " reason=backlog");
            closing_ = true;
            asio::post(owner_.io, [self = shared_from_this()] { self->Abort(); });
            return;
        }
        queuedBytes_ += text.size();
        queue_.push_back(text);
        // Starts the chain only when it is idle; a running write picks up the new entry when it
        // finishes. Beast allows one outstanding write per stream.
        if (!writing_) WriteNext();
    }

    // Closes once what is queued went out.
    void CloseSoon() {
        if (closing_) return;
        closing_ = true;
        // With a write in progress the close is left to WriteNext, which calls DoClose once the
        // queue is empty.
        if (!writing_) DoClose();
    }

    // Ends the connection without a closing handshake. Closing the socket makes pending operations
    // complete with an error; their handlers may come back here or to Ended(), which does its work
    // only the first time.
    void Abort() {
        closing_ = true;
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).socket().close(ec);
        Ended();
    }

private:
    void OnRequest(beast::error_code ec) {
        // The target is compared as a whole, so "/" passes while "/?a=1" gets the 404. When the
        // read itself failed or timed out there is no request to answer, and the connection is
        // just dropped.
        if (ec || !websocket::is_upgrade(request_->get()) || request_->get().target() != "/") {
            if (!ec) {
                http::response<http::string_body> res{http::status::not_found, request_->get().version()};
                res.set(http::field::connection, "close");
                res.content_length(0);
                beast::error_code wec;
                http::write(beast::get_lowest_layer(ws_), res, wec);
            }
            Abort();
            return;
        }
        // From here the WebSocket stream runs its own timeouts; the deadline set for the HTTP
        // request would otherwise cut off a healthy connection.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::server);
        t.idle_timeout = websocket::stream_base::none();  // the game server probes silent clients itself
        t.keep_alive_pings = false;
        ws_.set_option(t);
        ws_.read_message_max(size_t(owner_.config.maxMessageBytes));
        ws_.auto_fragment(false);
        ws_.async_accept(request_->get(), [self = shared_from_this()](beast::error_code e) { self->OnAccept(e); });
    }

    void OnAccept(beast::error_code ec) {
        request_.reset();
        buffer_.consume(buffer_.size());
        buffer_.shrink_to_fit();
        if (ec) {
            Abort();
            return;
        }
        // Set before OnOpen so that the core can already send from inside that call. If the core
        // refuses, what it queued still goes out before the close, and opened_ stays false so no
        // OnClose is reported.
        open_ = true;
        if (!owner_.core || !owner_.core->OnOpen(id_, remote_)) {
            CloseSoon();
            return;
        }
        opened_ = true;
        Read();
    }

    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                Log::Info("conn dropped id=" + std::to_string(id_) + " reason=size");
            Ended();
            return;
        }
        if (!ws_.got_text()) {
            Log::Info("conn dropped id=" + std::to_string(id_) + " reason=binary");
            Abort();
            return;
        }
        // The message is copied out and the buffer emptied before the core runs, leaving the
        // buffer ready for the next read. Capacity beyond 8192 bytes is given back, so one large
        // message does not hold memory for the rest of the connection.
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (buffer_.capacity() > 8192) buffer_.shrink_to_fit();
        // While closing, input is discarded but reading goes on, so the end of the connection
        // still shows up here as an error and leads to Ended().
        if (!closing_ && owner_.core) owner_.core->OnMessage(id_, text);
        if (!ended_) Read();
    }

    void WriteNext() {
        if (queue_.empty()) {
            writing_ = false;
            if (closing_) DoClose();
            return;
        }
        writing_ = true;
        ws_.text(true);
        // The write refers to the string inside the queue, so the front must stay in place until
        // the handler runs. Appending to a deque does not move its existing elements, which lets
        // Send add messages meanwhile.
        ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            self->queuedBytes_ -= self->queue_.front().size();
            self->queue_.pop_front();
            if (ec) {
                self->writing_ = false;
                self->Abort();
                return;
            }
            self->WriteNext();
        });
    }

    void DoClose() {
        if (closeSent_ || ended_) return;
        closeSent_ = true;
        // Limits the wait for a peer that does not answer the close.
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(5));
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            // The pending read ends with the close; make sure the socket goes either way.
            beast::error_code e;
            beast::get_lowest_layer(self->ws_).socket().close(e);
        });
    }

    // Once per session: the core hears of the close and the server forgets the session.
    void Ended() {
        if (ended_) return;
        ended_ = true;
        closing_ = true;
        // Only a session the core accepted is reported, which pairs each OnClose with an OnOpen
        // that returned true.
        if (opened_ && owner_.core) owner_.core->OnClose(id_);
        owner_.Remove(id_);
    }

    WsServer::Impl& owner_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> request_;
    std::deque<std::string> queue_;
    // Equals the sum of the sizes in queue_, the entry being written included.
    size_t queuedBytes_ = 0;
    ConnId id_;
    std::string remote_;
    // Apart from writing_, these flags go from false to true once and stay there. open_ means the
    // handshake is done and sending is possible; opened_ means the core accepted the session and
    // is owed an OnClose.
    bool open_ = false, opened_ = false, writing_ = false, closing_ = false, closeSent_ = false, ended_ = false;
};

}  // namespace

void WsServer::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (stopping || ec == asio::error::operation_aborted) return;
        if (!ec) {
            if (sessions.size() >= size_t(maxConnections)) {
                beast::error_code e;
                socket.close(e);
            } else {
                ConnId id = ++lastId;
                auto s = std::make_shared<Session>(*this, std::move(socket), id);
                sessions.emplace(id, s);
                s->Start();
            }
        } else if (ec != asio::error::connection_aborted) {
            // A client that gave up before it was accepted costs nothing; anything else is the server
            // short of something, which accepting again at once will not mend.
            AcceptLater(ec);
            return;
        }
        Accept();
    });
}

void WsServer::Impl::AcceptLater(const beast::error_code& ec) {
    double now = TimeSources::Clock().Now();
    if (acceptErrorLoggedAt < 0 || now - acceptErrorLoggedAt >= 1) {
        std::string line = ec == asio::error::no_descriptors ? "accept: out of file descriptors" : "accept: " + ec.message();
        if (acceptErrorsUnlogged > 0) line += " (" + std::to_string(acceptErrorsUnlogged) + " more since the last line)";
        Log::Error(line);
        acceptErrorLoggedAt = now;
        acceptErrorsUnlogged = 0;
    } else {
        ++acceptErrorsUnlogged;
    }
    acceptRetry.expires_after(AcceptBackoff);
    acceptRetry.async_wait([this](beast::error_code e) {
        if (!e && !stopping) Accept();
    });
}

void WsServer::Impl::Tick() {
    if (core) core->Tick();
    // The wait is armed after the core's work, so ticks are 10 ms plus that work apart, and missed
    // ones are not made up.
    ticker.expires_after(std::chrono::milliseconds(10));
    ticker.async_wait([this](beast::error_code ec) {
        // A wait that had already expired when it was cancelled arrives without an error, hence
        // the second test.
        if (!ec && !stopping) Tick();
    });
}

void WsServer::Impl::Remove(ConnId id) {
    // Erased on the next turn of the loop: the session may still be on the stack.
    asio::post(io, [this, id] { sessions.erase(id); });
}

WsServer::WsServer(const ServerConfig& config, bool stopOnSignals)
    : impl_(std::make_unique<Impl>(config, stopOnSignals)) {}

WsServer::~WsServer() {
    // Sessions with a handler still pending outlive the map and go when io destroys that handler.
    impl_->core = nullptr;
    impl_->sessions.clear();
}

Result<> WsServer::Listen() {
    int limit = RaiseOpenFileLimit();
    int room = limit == INT_MAX ? INT_MAX : std::max(1, limit - ReservedDescriptors);
    if (impl_->maxConnections > room) {
        Log::Info("max-connections lowered from " + std::to_string(impl_->maxConnections) + " to " + std::to_string(room) +
                  ": the open-file limit is " + std::to_string(limit));
        impl_->maxConnections = room;
    }
    beast::error_code ec;
    auto address = asio::ip::make_address(impl_->config.bind, ec);
    if (ec) return Fail("bad bind address " + impl_->config.bind);
    tcp::endpoint ep(address, uint16_t(impl_->config.port));
    auto& a = impl_->acceptor;
    a.open(ep.protocol(), ec);
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(ep, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return Fail("cannot listen on " + impl_->config.bind + ":" + std::to_string(impl_->config.port) + ": " +
                    ec.message());
    return {};
}

int WsServer::Port() const {
    beast::error_code ec;
    auto ep = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void WsServer::Attach(GameServer& core) { impl_->core = &core; }

void WsServer::Run() {
    if (impl_->takesSignals) {
        impl_->signals.async_wait([this](beast::error_code ec, int) {
            if (!ec) Stop();
        });
    }
    impl_->Accept();
    impl_->Tick();
    impl_->io.run();
}

void WsServer::Stop() {
    asio::post(impl_->io, [this] {
        if (impl_->stopping) return;
        impl_->stopping = true;
        beast::error_code ec;
        impl_->acceptor.close(ec);
        impl_->ticker.cancel();
        impl_->acceptRetry.cancel();
        impl_->signals.cancel();
        auto sessions = impl_->sessions;
        for (auto& [id, s] : sessions) s->Abort();
        impl_->io.stop();
    });
}

void WsServer::Send(ConnId id, const std::string& text) {
    // An unknown id is ignored, since the connection may have ended before the core heard of it.
    auto it = impl_->sessions.find(id);
    if (it != impl_->sessions.end()) it->second->Send(text);
}

void WsServer::Close(ConnId id) {
    auto it = impl_->sessions.find(id);
    if (it != impl_->sessions.end()) it->second->CloseSoon();
}

}  // namespace ludo
