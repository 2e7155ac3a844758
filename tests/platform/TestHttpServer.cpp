// The only test source of the request queue's tests that sees Boost.Beast.
#include "platform/TestHttpServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ludo::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// State shared by the test's thread and the one server thread. The mutex guards the hit counts,
// which both use. The io_context comes first so that it is destroyed last, after the acceptor and
// the stalled sessions whose sockets belong to it.
struct TestHttpServer::Impl {
    asio::io_context ioc;
    // Keeps run() from returning when no operation is pending, so the thread lasts until the
    // destructor stops it.
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(ioc)};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    mutable std::mutex mutex;
    std::map<std::string, int> hits;
    std::vector<std::shared_ptr<struct HttpSession>> stalled;  // server thread only

    void Accept();
};

// One connection that reads a single request and answers it. Nobody owns a session directly: each
// pending operation holds a shared pointer to it, so it lives as long as something is under way
// and closes its socket when the last pointer goes.
struct HttpSession : std::enable_shared_from_this<HttpSession> {
    HttpSession(TestHttpServer::Impl& server, tcp::socket socket)
        : server(server), socket(std::move(socket)), timer(server.ioc) {}

    TestHttpServer::Impl& server;
    tcp::socket socket;
    asio::steady_timer timer;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    // The texts being sent are members because an asynchronous write refers to the bytes without
    // copying them; a local string would be gone before the write ends.
    std::string out;
    std::string rest;

    void Start() {
        http::async_read(socket, buffer, request, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (!ec) self->Answer();
        });
    }

    // The length is taken from the body. Text in extra must end with its own line break, since the
    // blank line that closes the headers follows directly.
    static std::string Response(int status, const std::string& reason, const std::string& body,
                                const std::string& extra = "") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }

    void Answer() {
        std::string path(request.target());
        {
            // Counted before anything is sent, so a test that sees the hit knows the request has
            // arrived, even on paths that never answer.
            std::lock_guard lock(server.mutex);
            ++server.hits[path];
        }
        if (path == "/stall") {
            // Keeping the pointer keeps the socket open. Without it the session would end here and
            // the client would see a closed connection instead of silence.
            server.stalled.push_back(shared_from_this());
            return;
        }
        bool closeAfter = true;
        if (path == "/hello") {
            out = Response(200, "OK", "hello");
        } else if (path == "/api") {
            out = Response(200, "OK", R"({"P":{}})");
        } else if (path == "/noP/api") {
            out = Response(200, "OK", "{}");
        } else if (path == "/error/api") {
            out = Response(200, "OK", R"({"E":"x"})");
        } else if (path == "/big") {
            out = Response(200, "OK", std::string(16 * 1024 * 1024, 'b'));
        } else if (path == "/picture.png") {
            // A PNG signature and header: enough for readers that look at the start of the file.
            out = Response(200, "OK", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Content-Type: image/png\r\n");
        } else if (path == "/echo") {
            out = Response(200, "OK", request.body());
        } else if (path == "/status/404") {
            out = Response(404, "Not Found", "missing");
        } else if (path == "/cut") {
            // Announces 100 bytes but sends 10 before the connection closes, so the client can
            // tell that the body is incomplete.
            out = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789";
        } else if (path == "/loop") {
            // Points back to itself, so the client's own redirect limit has to end it.
            out = Response(302, "Found", "", "Location: /loop\r\n");
        } else if (path == "/slow") {
            std::string body(64 * 1024, 'x');
            // Announces the full 65536 bytes but sends the first 32768; the rest follows from the
            // timer below, so the connection has to stay open.
            out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body.substr(0, body.size() / 2);
            rest = body.substr(body.size() / 2);
            closeAfter = false;
        } else {
            out = Response(404, "Not Found", "no such path");
        }
        asio::async_write(socket, asio::buffer(out), [self = shared_from_this(), closeAfter](beast::error_code ec, size_t) {
            if (ec) return;
            if (closeAfter) {
                // The variants that take an error code do not throw. An exception would leave
                // run() and end the program, and a client that has already hung up is no reason
                // for that.
                self->socket.shutdown(tcp::socket::shutdown_both, ec);
                self->socket.close(ec);
                return;
            }
            self->timer.expires_after(std::chrono::milliseconds(300));
            self->timer.async_wait([self](beast::error_code ec) {
                if (ec) return;
                asio::async_write(self->socket, asio::buffer(self->rest), [self](beast::error_code ec, size_t) {
                    self->socket.shutdown(tcp::socket::shutdown_both, ec);
                    self->socket.close(ec);
                });
            });
        });
    }
};

// Starts a session and then waits for the next connection. Sessions work asynchronously, so one
// thread serves several clients, and a stalled one does not block the others. An error ends the
// accepting.
void TestHttpServer::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec) return;
        std::make_shared<HttpSession>(*this, std::move(socket))->Start();
        Accept();
    });
}

TestHttpServer::TestHttpServer() : impl_(std::make_unique<Impl>()) {
    // Port 0 lets the system choose a free port, so test programs can run side by side; Url reads
    // the chosen number back.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns; the connection waits in the queue until it is accepted.
    impl_->acceptor.listen(asio::socket_base::max_listen_connections);
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

TestHttpServer::~TestHttpServer() {
    // Stopping makes run() return despite the work guard and open operations. The join must come
    // before the members are destroyed, because the thread uses them until then.
    impl_->ioc.stop();
    impl_->thread.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port()) + path;
}

int TestHttpServer::Hits(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    // Looks the path up without inserting it, so one that was never requested reads as 0.
    auto it = impl_->hits.find(path);
    return it == impl_->hits.end() ? 0 : it->second;
}

}  // namespace ludo::test
