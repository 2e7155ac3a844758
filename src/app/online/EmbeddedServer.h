#pragma once
// The reference game server inside the desktop program, so ranked tables and friend rooms work on a
// machine where nobody has set one up. It is the same code as ludo-server, on a thread of its own,
// with its database in the user data folder and robots filling the tables:
//
//     auto server = EmbeddedServer::StartIfNeeded(url, PlayerPrefs::DataDir());
//     // ... the program runs; the server stops when `server` goes.
//
// It starts only for the local default address, and only when nothing accepts connections there, so
// a second program on the same machine plays on the first one's server.
//
// An operator (or a test) may give it settings in SettingsPath(), the same key = value lines as
// `ludo-server --config`. Its port, bind address and grant secret stay the program's own (the
// address the program connects to, --lan, the embedded platform's signing); a file that cannot be
// read keeps the server from starting, as ludo-server would refuse it, and says why in the log.
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/core/Result.h"
#include "server/core/ServerConfig.h"

namespace ludo {

class WsServer;

class EmbeddedServer {
public:
    // The server for `url` when it must be this program's: the address is the local default and no
    // server answers there. Nothing when someone else serves it, or when it could not start (the
    // reason is logged; the session then reports the game server unreachable as usual).
    // It listens on loopback only unless `lan` opens it to the network. `localDefault` is the shipped
    // address unless a test names another.
    static std::unique_ptr<EmbeddedServer> StartIfNeeded(const std::string& url, const std::string& dataDir,
                                                         bool lan = false,
                                                         const std::string& localDefault = DefaultURL());
    // The settings the server runs with for `url`: the settings file (when there is one) over this
    // program's defaults, then the program's own. A failure names the file, the line and the setting.
    static Result<ServerConfig> ConfigFor(const std::string& url, const std::string& dataDir, bool lan);
    // Starts with exactly these settings; a failure saying why when it cannot serve.
    static Result<std::unique_ptr<EmbeddedServer>> Start(ServerConfig config);

    static std::string DefaultURL();
    // Whether `url` names the local default address: this machine (by address or as "localhost"), the
    // same port and path.
    static bool IsLocalDefault(const std::string& url, const std::string& localDefault = DefaultURL());
    // Whether something accepts TCP connections on this machine's port.
    static bool SomeoneListens(int port);
    // Where the server keeps its database inside the user data folder.
    static std::string DatabasePath(const std::string& dataDir);
    // The optional settings file inside the user data folder.
    static std::string SettingsPath(const std::string& dataDir);

    int Port() const { return port_; }
    // Stops serving and waits for the server's thread.
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

private:
    struct Starting;
    EmbeddedServer() = default;
    void Serve(Starting& starting);

    ServerConfig config_;
    std::thread thread_;
    std::mutex mutex_;         // guards net_
    WsServer* net_ = nullptr;  // lives on the server's thread while it serves
    int port_ = 0;
};

}  // namespace ludo
