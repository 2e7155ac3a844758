// The only source of the service platform that sees Boost.Beast.
#include "server/services/http/ServiceHttpServer.h"

#include "foundation/log/Log.h"
#include "server/services/core/FormRequest.h"
#include "server/services/core/ServiceApi.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <optional>
#include <thread>

namespace ludo::services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kIdle = std::chrono::seconds(30);

// Handles one client by cycling through Read, OnRead and Reply, with one operation pending at a
// time. Each pending handler holds a shared pointer to the connection, which is freed when none is
// left; it must therefore be created by make_shared.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(ServiceApi& api, tcp::socket socket) : api_(api), stream_(std::move(socket)) {}

    void Read() {
        // A parser serves a single message, so each request gets a new one. buffer_ stays, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(MaxBodyBytes);
        parser_->header_limit(16 * 1024);
        stream_.expires_after(kIdle);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->OnRead(ec);
        });
    }

private:
    void OnRead(beast::error_code ec) {
        // The rest of the oversized body is still unread, so the connection cannot go on to
        // another request.
        if (ec == http::error::body_limit) return Reply(http::status::payload_too_large, R"({"E":"request too large"})", false);
        // Also reached when the client closes or the idle time runs out; nothing further is
        // started, which lets the connection go.
        if (ec) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
            return;
        }
        const auto& req = parser_->get();
        bool keepAlive = req.keep_alive();
        if (req.target() != "/api") return Reply(http::status::not_found, R"({"E":"no such path"})", keepAlive);
        if (req.method() != http::verb::post) return Reply(http::status::method_not_allowed, R"({"E":"POST only"})", keepAlive);
        std::string answer;
        try {
            // Runs on the thread that serves the sockets, so other connections wait until it
            // returns. A thrown exception is logged, and the client gets a general error with
            // status 200.
            answer = api_.HandleBody(req.body());
        } catch (const std::exception& e) {
            Log::Error(std::string("[services] request failed: ") + e.what());
            answer = R"({"E":"service error"})";
        }
        Reply(http::status::ok, std::move(answer), keepAlive);
    }

    void Reply(http::status status, std::string body, bool keepAlive) {
        // Shared with the handler because async_write only refers to the response, which must live
        // until the write ends.
        auto res = std::make_shared<http::response<http::string_body>>(status, 11);
        res->set(http::field::content_type, "application/json; charset=utf-8");
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        res->prepare_payload();
        stream_.expires_after(kIdle);
        http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive](beast::error_code ec, size_t) {
            if (ec) return;
            if (keepAlive) return self->Read();
            beast::error_code ignored;
            // Closes the sending side only, so the client can read the whole answer and then sees
            // its end.
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    ServiceApi& api_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

// The acceptor is declared after ioc because it needs it, and so is destroyed first. The hint of 1
// means one thread runs ioc; use either Run or Start.
struct ServiceHttpServer::Impl {
    ServiceApi& api;
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::thread thread;

    explicit Impl(ServiceApi& a) : api(a) {}

    void Accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (!acceptor.is_open()) return;
            // A failed accept is skipped and the next one started, so one bad connection does not
            // end the service.
            if (!ec) std::make_shared<Connection>(api, std::move(socket))->Read();
            Accept();
        });
    }
};

ServiceHttpServer::ServiceHttpServer(ServiceApi& api, const std::string& address, uint16_t port)
    : impl_(std::make_unique<Impl>(api)) {
    beast::error_code ec;
    // Takes a numeric address; a host name such as "localhost" is refused.
    auto ip = asio::ip::make_address(address, ec);
    if (ec) throw std::runtime_error("bad address " + address);
    tcp::endpoint endpoint(ip, port);
    impl_->acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec keeps the first failure. Address
    // reuse must be set before bind to take effect.
    if (!ec) impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message());
    // Gives ioc pending work, without which Run would return at once.
    impl_->Accept();
}

ServiceHttpServer::~ServiceHttpServer() {
    // Stopping comes first, or the join would wait forever on the accept loop. After a plain Run
    // there is no thread to join.
    Stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

uint16_t ServiceHttpServer::Port() const { return impl_->acceptor.local_endpoint().port(); }

void ServiceHttpServer::Run() { impl_->ioc.run(); }

void ServiceHttpServer::Start() {
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

// May be called from another thread and does not wait for a running handler. The context is not
// restarted, so a later Run returns immediately.
void ServiceHttpServer::Stop() { impl_->ioc.stop(); }

}  // namespace ludo::services
