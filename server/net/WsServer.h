#pragma once
#include <memory>
#include <string>

#include "foundation/core/Result.h"
#include "server/core/GameServer.h"

namespace ludo {

// WebSocket endpoint "/" of the game server: one text message per envelope, limits on message size,
// outgoing queue and connection count; everything runs on the one thread that calls Run(), the
// game logic included, so nothing is locked.
class WsServer : public Transport {
public:
    // With stopOnSignals, SIGINT and SIGTERM stop the server from now on. A program that serves on a
    // thread of its own beside other work leaves the signals to that work.
    explicit WsServer(const ServerConfig& config, bool stopOnSignals = true);
    ~WsServer() override;
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    // Binds and listens, or says why it cannot. Port() then tells the port (useful with port 0).
    // First raises the soft open-file limit to the hard one and keeps max-connections within what it
    // leaves room for (saying so in the log), so connections never starve the server of descriptors.
    Result<> Listen();
    int Port() const;
    void Attach(GameServer& core);
    // Serves until Stop() (or a signal, see the constructor).
    void Run();
    // May be called from any thread.
    void Stop();

    void Send(ConnId id, const std::string& text) override;
    void Close(ConnId id) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo
