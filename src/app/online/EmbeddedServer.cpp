/*
 * Decides whether this program must run its own game server and, if so, runs it on one dedicated
 * thread. StartIfNeeded checks the address, probes the port, builds the settings and hands them to
 * Start, which launches Serve and blocks until that thread reports a listening port or an error.
 * From then on `net_`, guarded by `mutex_`, is how the destructor reaches the running server to
 * stop it before joining the thread.
 */
#include "app/online/EmbeddedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "server/services/grant/RewardGrant.h"
#include "foundation/log/Log.h"
#include "online/session/NetworkModule.h"
#include "online/ws/WsTransport.h"
#include "server/core/GameServer.h"
#include "server/core/ServerStart.h"
#include "server/net/WsServer.h"

namespace ludo {

std::string EmbeddedServer::DefaultURL() { return std::string(NetworkModule::DefaultURL); }

bool EmbeddedServer::IsLocalDefault(const std::string& url, const std::string& localDefault) {
    auto ours = ParseWsUrl(url);
    auto shipped = ParseWsUrl(localDefault);
    if (!ours || !shipped) return false;
    auto local = [](const std::string& host) { return host == "127.0.0.1" || host == "localhost"; };
    return local(ours->Host) && local(shipped->Host) && ours->Port == shipped->Port && ours->Target == shipped->Target;
}

// Probes with a real TCP connection that is closed at once, so it shows that something accepts
// there, not that it is a game server. If no socket can be made the answer is false, and
// StartIfNeeded goes on to try its own server.
bool EmbeddedServer::SomeoneListens(int port) {
    // SOCK_CLOEXEC keeps the descriptor from being inherited by a program this process executes
    // meanwhile.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On loopback a refusal is immediate; there is no one to wait for.
    bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return accepted;
}

std::string EmbeddedServer::DatabasePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "game-server" / "ludo.db").string();
}

std::string EmbeddedServer::SettingsPath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "game-server" / "ludo-server.conf").string();
}

// The order of assignments is the precedence: database path and guest cap come before the settings
// file is parsed, so the file may change them; port, bind address and grant secret are set after
// it, so the file cannot.
Result<ServerConfig> EmbeddedServer::ConfigFor(const std::string& url, const std::string& dataDir, bool lan) {
    auto address = ParseWsUrl(url);
    if (!address) return Fail("not a game-server address: " + url);
    ServerConfig config;
    config.db = DatabasePath(dataDir);
    // On loopback every guest is this machine's own profile: a cap per address would only lock the
    // player out. Opened to the network, each machine keeps the usual cap.
    if (!lan) config.guestAccountsPerHour = 0;
    std::string settings = SettingsPath(dataDir);
    std::error_code ec;
    // With `ec` the check does not throw; an error while looking counts as no settings file.
    if (std::filesystem::exists(settings, ec)) {
        if (auto loaded = config.Parse({"--config", settings}); !loaded) return Fail(loaded.Error());
        Log::Info("[Server] 内置游戏服务器设置: " + settings);
    }
    const int port = int(address->Port);
    // A player's game server is not a public one: others reach it only when the player opens it.
    const std::string bind = lan ? "0.0.0.0" : "127.0.0.1";
    // A freshly built ServerConfig supplies the defaults, so only a value that differs from both
    // the default and the program's own is reported. With 9000 in the address, a file saying 9000
    // is silent, and one saying 7000 is logged unless 7000 is the default.
    if ((config.port != ServerConfig().port && config.port != port) || (config.bind != ServerConfig().bind && config.bind != bind))
        Log::Info("[Server] " + settings + ": port and bind are the program's own (its address, --lan); the file's are not used");
    config.port = port;
    config.bind = bind;
    config.grantSecret = RewardGrant::ProcessSecret();  // the embedded service platform signs with it
    return config;
}

std::unique_ptr<EmbeddedServer> EmbeddedServer::StartIfNeeded(const std::string& url, const std::string& dataDir,
                                                              bool lan, const std::string& localDefault) {
    if (!IsLocalDefault(url, localDefault)) return nullptr;
    // The unchecked dereference relies on IsLocalDefault having just parsed the same url.
    if (SomeoneListens(int(ParseWsUrl(url)->Port))) {
        Log::Info("[Server] 本机已有游戏服务器: " + url);
        return nullptr;
    }
    auto config = ConfigFor(url, dataDir, lan);
    if (!config) {
        Log::Error("[Server] 内置游戏服务器未能启动: " + config.Error());
        return nullptr;
    }
    // Start receives a copy, because `config->db` is still needed for the log line below.
    auto started = Start(*config);
    if (!started) {
        Log::Error("[Server] 内置游戏服务器未能启动: " + started.Error());
        return nullptr;
    }
    std::unique_ptr<EmbeddedServer> server = std::move(started).Value();
    Log::Info("[Server] 内置游戏服务器已启动, 端口 " + std::to_string(server->Port()) + ", 数据库 " + config->db);
    return server;
}

// The server thread's answer to the thread that waits for it to listen.
struct EmbeddedServer::Starting {
    std::mutex mutex;
    std::condition_variable cv;
    // The condition the waiter tests. It covers both a report made before the wait begins and a
    // wake-up without a report.
    bool done = false;
    std::string error;
    // 0 means the server failed to start, and `error` then says why.
    int port = 0;

    void Report(std::string why, int listening) {
        {
            std::lock_guard lock(mutex);
            done = true;
            error = std::move(why);
            port = listening;
        }
        cv.notify_all();
    }
};

Result<std::unique_ptr<EmbeddedServer>> EmbeddedServer::Start(ServerConfig config) {
    std::unique_ptr<EmbeddedServer> server(new EmbeddedServer());
    // Set before the thread exists, so Serve can read the settings without a lock.
    server->config_ = std::move(config);
    Starting starting;
    // The unique_ptr moves to the caller later but the object stays where it is, so this pointer
    // holds until the destructor has joined the thread.
    EmbeddedServer* self = server.get();
    server->thread_ = std::thread([self, &starting] { self->Serve(starting); });
    std::unique_lock lock(starting.mutex);
    starting.cv.wait(lock, [&] { return starting.done; });
    if (starting.port == 0) {
        lock.unlock();
        // On failure Serve returns right after its report, so this waits only for its locals to be
        // destroyed.
        server->thread_.join();
        return Fail(starting.error);
    }
    server->port_ = starting.port;
    return server;
}

// Runs the server from opening storage to shutdown. Each early return reports port 0 with a
// reason, which Start turns into a failure; without a report Start would wait forever.
void EmbeddedServer::Serve(Starting& starting) {
    // Everything of the server is made, used and destroyed on this thread; `starting` belongs to the
    // waiting thread and is not touched after Report.
    auto start = ServerStart::Open(config_);
    if (!start) return starting.Report(start.Error(), 0);
    // Done before listening, so stakes left by an earlier run are returned before new players can
    // connect.
    int refunded = start->storage->RefundUnfinishedGames();
    if (refunded > 0) Log::Info("[Server] refunded stakes of unfinished games: " + std::to_string(refunded));
    WsServer net(config_, /*stopOnSignals=*/false);
    if (auto listening = net.Listen(); !listening) return starting.Report(listening.Error(), 0);
    // The game server needs the network object to be built, and the network object learns of the
    // game server through Attach, hence the two steps.
    GameServer core(config_, *start->storage, start->texts, net);
    net.Attach(core);
    {
        // Published before the report: once Start returns, the owner may destroy the server at
        // once. If `net_` were still null then, the destructor would skip Stop and join a loop
        // that nobody ends.
        std::lock_guard lock(mutex_);
        net_ = &net;
    }
    starting.Report("", net.Port());
    net.Run();
    // Waits for a destructor that is inside Stop, so `net` outlives that call. The pointer is
    // cleared before `net` itself is destroyed.
    std::lock_guard lock(mutex_);
    net_ = nullptr;
}

// The lock must be released before the join, because Serve takes the same mutex after Run returns;
// holding it would deadlock. The thread is no longer joinable when Start has already joined it
// after a failure.
EmbeddedServer::~EmbeddedServer() {
    {
        std::lock_guard lock(mutex_);
        if (net_) net_->Stop();
    }
    if (thread_.joinable()) thread_.join();
}

}  // namespace ludo
