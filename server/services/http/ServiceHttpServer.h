#pragma once
// Serves ServiceApi over HTTP: POST "/api" with a form body answers the action's JSON object; every
// other path is 404, a body over the limit 413. Connections are kept alive and closed when idle.
//
//     ServiceHttpServer server(api, "127.0.0.1", 0);   // 0: a free port
//     std::cout << "listening port=" << server.Port() << "\n";
//     server.Run();                                   // or Start() for a thread of its own
#include <cstdint>
#include <memory>
#include <string>

namespace ludo::services {

class ServiceApi;

class ServiceHttpServer {
public:
    // Binds at once; throws std::runtime_error when the address cannot be had.
    ServiceHttpServer(ServiceApi& api, const std::string& address, uint16_t port);
    ~ServiceHttpServer();
    ServiceHttpServer(const ServiceHttpServer&) = delete;
    ServiceHttpServer& operator=(const ServiceHttpServer&) = delete;

    uint16_t Port() const;
    // Serves on the calling thread until Stop().
    void Run();
    // Serves on a thread of its own; the destructor stops and joins it.
    void Start();
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::services
