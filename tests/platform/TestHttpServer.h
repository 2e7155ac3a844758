#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ludo::test {

// A scripted HTTP server on a free loopback port, on a thread of its own. Paths pick the behaviour:
//   /hello          200 "hello"
//   /picture.png    200 with the first bytes of a PNG file
//   /api            200 {"P":{}} (the service platform's plain success)
//   /noP/api        200 {}, /error/api 200 {"E":"x"}
//   /echo           200 with the request's body (form posts come back as sent)
//   /status/404     404 "missing"
//   /stall          reads the request and never answers
//   /cut            promises 100 bytes, sends 10 and closes
//   /loop           redirects to itself forever
//   /big            200 with 16 MiB
//   /slow           200 with 64 KiB, the second half sent 300 ms after the first
class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    std::string Url(const std::string& path) const;
    // Requests that arrived for the path so far.
    int Hits(const std::string& path) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::test
