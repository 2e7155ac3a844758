// The only test source that sees Boost.Beast.
#include "online/TestWsServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace ludo::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Declared early because Impl stores pointers to sessions, while Session's inline code needs the
// complete Impl.
class Session;

}  // namespace

// Holds the state shared by the test's thread and the one server thread that runs ioc. Fields that
// both sides use are guarded by mutex, and changed is notified after updates that a waiting test
// may depend on. Sessions and their sockets belong to the server thread, so requests from the test
// are posted to ioc.
struct TestWsServer::Impl {
    asio::io_context ioc;
    // Keeps ioc.run() from returning while no operation is pending. The destructor releases it to
    // let the thread finish.
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(ioc)};
    tcp::acceptor acceptor{ioc};
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Received> received;
    std::map<int, std::shared_ptr<Session>> sessions;  // server thread only
    // Numbers are added and not taken out, so a wait that starts after the connection ended still
    // sees it.
    std::set<int> closed;
    AutoReply autoReply;
    bool rejecting = false;
    bool ignoringClose = false;
    std::string headerName, headerValue;
    int handshakes = 0;
    int tcpAccepts = 0;

    void Accept();
    // Call it on the server thread, as the map has no lock. It returns null once the connection
    // has ended.
    std::shared_ptr<Session> Find(int conn) {
        auto it = sessions.find(conn);
        return it == sessions.end() ? nullptr : it->second;
    }

    // The predicate runs with the mutex held and is tested before the first wait, so an event that
    // has already happened returns true at once. On timeout the result is its last value.
    template <class Pred>
    bool WaitFor(double seconds, Pred pred) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), pred);
    }
};

namespace {

// One WebSocket connection. Each pending operation holds a shared pointer to the session, so it
// lives until its last handler is done, even after it leaves the sessions map.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(TestWsServer::Impl& server, tcp::socket socket) : server_(server), ws_(std::move(socket)) {}

    // Settings are copied once under the lock, so changing them later affects new connections
    // only. The object must already be owned by a shared_ptr, or shared_from_this throws.
    void Start() {
        std::string name, value;
        {
            std::lock_guard lock(server_.mutex);
            name = server_.headerName;
            value = server_.headerValue;
            ignoring_ = server_.ignoringClose;
        }
        if (!name.empty()) {
            // Must be set before async_accept, which sends the handshake response that this header
            // goes into.
            ws_.set_option(websocket::stream_base::decorator(
                [name, value](websocket::response_type& res) { res.set(name, value); }));
        }
        ws_.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            {
                std::lock_guard lock(self->server_.mutex);
                // Numbers start at 1 and follow the order in which handshakes finish, so the
                // second client to finish is connection 2.
                self->conn_ = ++self->server_.handshakes;
            }
            // The count is raised before this entry exists, so a waiting test may wake in between.
            // Its posted work still finds the session, because it runs on this same thread after
            // the handler.
            self->server_.sessions[self->conn_] = self;
            self->server_.changed.notify_all();
            if (self->ignoring_) self->ReadRaw();
            else self->Read();
        });
    }

    // Writes straight to the TCP socket, without WebSocket framing and outside the outbox. The
    // shared string keeps the bytes alive until the write completes.
    void SendRaw(std::string bytes) {
        auto kept = std::make_shared<std::string>(std::move(bytes));
        asio::async_write(beast::get_lowest_layer(ws_).socket(), asio::buffer(*kept),
                          [self = shared_from_this(), kept](beast::error_code, std::size_t) {});
    }

    // Beast allows one write at a time on a stream, so text is queued and a write is started only
    // when none is running.
    void Send(std::string text, bool binary = false) {
        outbox_.push_back({std::move(text), binary});
        if (!writing_) WriteNext();
    }

    // Ends the TCP connection without a WebSocket closing handshake. The pending read then fails,
    // and that leads to Ended.
    void Drop() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->Ended();
            std::string text = beast::buffers_to_string(self->buffer_.data());
            // Without this the next message would be appended to the one just read.
            self->buffer_.consume(self->buffer_.size());
            TestWsServer::AutoReply reply;
            {
                std::lock_guard lock(self->server_.mutex);
                // The callback is copied under the lock but called outside it, so it can take its
                // time or use the server's own locking methods.
                reply = self->server_.autoReply;
            }
            std::optional<std::string> answer;
            if (reply) answer = reply(text);
            // An answered message is not put in received, so Next does not return it. Without a
            // callback, or when it returns nullopt, the message is queued for the test.
            if (answer) {
                self->Send(std::move(*answer));
            } else {
                std::lock_guard lock(self->server_.mutex);
                self->server_.received.push_back({self->conn_, std::move(text)});
            }
            self->server_.changed.notify_all();
            self->Read();
        });
    }

    // Past the WebSocket layer: whatever arrives is dropped, and only the client's end ends it.
    void ReadRaw() {
        beast::get_lowest_layer(ws_).socket().async_read_some(
            asio::buffer(raw_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return self->Ended();
                self->ReadRaw();
            });
    }

    void WriteNext() {
        writing_ = true;
        ws_.binary(outbox_.front().second);
        // The buffer points into the front entry, so the entry is removed only after the write
        // ends. Adding to the back of a deque does not move existing elements.
        ws_.async_write(asio::buffer(outbox_.front().first), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            if (ec) return;
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->WriteNext();
        });
    }

    void Ended() {
        // May drop the map's reference, but the calling handler's self keeps the object alive to
        // the end of this method.
        server_.sessions.erase(conn_);
        {
            std::lock_guard lock(server_.mutex);
            server_.closed.insert(conn_);
        }
        server_.changed.notify_all();
    }

    TestWsServer::Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::pair<std::string, bool>> outbox_;  // with whether it goes as binary
    bool writing_ = false;
    bool ignoring_ = false;
    char raw_[4096];
    int conn_ = 0;
};

}  // namespace

void TestWsServer::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor ends up here, and returning without a new Accept stops the loop.
        if (ec) return;
        bool reject;
        {
            std::lock_guard lock(mutex);
            ++tcpAccepts;
            // Read for each connection, after it was counted: a rejected client raises tcpAccepts
            // but not handshakes.
            reject = rejecting;
        }
        changed.notify_all();
        if (reject) {
            beast::error_code ignored;
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        } else {
            std::make_shared<Session>(*this, std::move(socket))->Start();
        }
        Accept();
    });
}

TestWsServer::TestWsServer() : impl_(std::make_unique<Impl>()) {
    // Port 0 lets the system pick a free port, which Port() then reads back.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    impl_->Accept();
    // Started last, when the socket is listening and an accept is pending, so a client can connect
    // as soon as the constructor returns.
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

TestWsServer::~TestWsServer() {
    // Posted so that the acceptor and sessions are closed on the thread that uses them. Drop does
    // not call Ended directly, so the map is not changed during the loop.
    asio::post(impl_->ioc, [this] {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        for (auto& [conn, session] : impl_->sessions) session->Drop();
        impl_->sessions.clear();
    });
    impl_->work.reset();
    // Returns once the cancelled handlers have run, and must come before impl_ is destroyed
    // because they still use it.
    impl_->thread.join();
}

uint16_t TestWsServer::Port() const { return impl_->acceptor.local_endpoint().port(); }

std::string TestWsServer::Url() const { return "ws://127.0.0.1:" + std::to_string(Port()) + "/"; }

std::optional<TestWsServer::Received> TestWsServer::Next(double seconds) {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !impl_->received.empty(); }))
        return std::nullopt;
    Received r = std::move(impl_->received.front());
    impl_->received.pop_front();
    return r;
}

// Waits the whole time to return true. A message that is already queued gives false at once and
// stays there for Next.
bool TestWsServer::Quiet(double seconds) {
    std::unique_lock lock(impl_->mutex);
    return !impl_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !impl_->received.empty(); });
}

void TestWsServer::SetAutoReply(AutoReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->autoReply = std::move(reply);
}

void TestWsServer::Send(int conn, std::string text) {
    // A client may see its handshake finish before the server has registered the connection.
    WaitHandshakes(conn);
    // The session map and the outbox have no lock, hence the move to the server thread. If the
    // connection has ended, the text is dropped silently.
    asio::post(impl_->ioc, [this, conn, text = std::move(text)]() mutable {
        if (auto s = impl_->Find(conn)) s->Send(std::move(text));
    });
}

void TestWsServer::SendBinary(int conn, std::string bytes) {
    WaitHandshakes(conn);
    asio::post(impl_->ioc, [this, conn, bytes = std::move(bytes)]() mutable {
        if (auto s = impl_->Find(conn)) s->Send(std::move(bytes), true);
    });
}

void TestWsServer::Drop(int conn) {
    WaitHandshakes(conn);
    asio::post(impl_->ioc, [this, conn] {
        if (auto s = impl_->Find(conn)) s->Drop();
    });
}

// Applies to connections accepted from now on; open ones are left alone.
void TestWsServer::SetRejecting(bool reject) {
    std::lock_guard lock(impl_->mutex);
    impl_->rejecting = reject;
}

void TestWsServer::SetHandshakeHeader(std::string name, std::string value) {
    std::lock_guard lock(impl_->mutex);
    impl_->headerName = std::move(name);
    impl_->headerValue = std::move(value);
}

void TestWsServer::SetIgnoringClose(bool ignore) {
    std::lock_guard lock(impl_->mutex);
    impl_->ignoringClose = ignore;
}

void TestWsServer::SendRaw(int conn, std::string bytes) {
    WaitHandshakes(conn);
    asio::post(impl_->ioc, [this, conn, bytes = std::move(bytes)]() mutable {
        if (auto s = impl_->Find(conn)) s->SendRaw(std::move(bytes));
    });
}

int TestWsServer::Handshakes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handshakes;
}

int TestWsServer::TcpAccepts() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tcpAccepts;
}

// Counts all finished handshakes, including those of connections that have since closed.
bool TestWsServer::WaitHandshakes(int count, double seconds) {
    return impl_->WaitFor(seconds, [&] { return impl_->handshakes >= count; });
}

bool TestWsServer::WaitClosed(int conn, double seconds) {
    return impl_->WaitFor(seconds, [&] { return impl_->closed.count(conn) > 0; });
}

}  // namespace ludo::test
