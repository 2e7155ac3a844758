#include "app/online/EmbeddedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "server/services/grant/RewardGrant.h"
#include "foundation/config/PackageAssets.h"
#include "foundation/log/Log.h"
#include "online/session/NetworkModule.h"
#include "online/ws/WsTransport.h"
#include "server/core/GameServer.h"
#include "server/core/ServerTexts.h"
#include "server/core/Storage.h"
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

bool EmbeddedServer::SomeoneListens(int port) {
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

std::unique_ptr<EmbeddedServer> EmbeddedServer::StartIfNeeded(const std::string& url, const std::string& dataDir,
                                                              bool lan, const std::string& localDefault) {
    if (!IsLocalDefault(url, localDefault)) return nullptr;
    ServerConfig config;
    config.port = int(ParseWsUrl(url)->Port);
    if (SomeoneListens(config.port)) {
        Log::Info("[Server] 本机已有游戏服务器: " + url);
        return nullptr;
    }
    config.db = DatabasePath(dataDir);
    config.grantSecret = RewardGrant::ProcessSecret();  // the embedded service platform signs with it
    // A player's game server is not a public one: others reach it only when the player opens it.
    config.bind = lan ? "0.0.0.0" : "127.0.0.1";
    // On loopback every guest is this machine's own profile: a cap per address would only lock the
    // player out. Opened to the network, each machine keeps the usual cap.
    if (!lan) config.guestAccountsPerHour = 0;
    auto started = Start(config);
    if (!started) {
        Log::Error("[Server] 内置游戏服务器未能启动: " + started.Error());
        return nullptr;
    }
    std::unique_ptr<EmbeddedServer> server = std::move(started).Value();
    Log::Info("[Server] 内置游戏服务器已启动, 端口 " + std::to_string(server->Port()) + ", 数据库 " + config.db);
    return server;
}

// The server thread's answer to the thread that waits for it to listen.
struct EmbeddedServer::Starting {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::string error;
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
    server->config_ = std::move(config);
    Starting starting;
    EmbeddedServer* self = server.get();
    server->thread_ = std::thread([self, &starting] { self->Serve(starting); });
    std::unique_lock lock(starting.mutex);
    starting.cv.wait(lock, [&] { return starting.done; });
    if (starting.port == 0) {
        lock.unlock();
        server->thread_.join();
        return Fail(starting.error);
    }
    server->port_ = starting.port;
    return server;
}

void EmbeddedServer::Serve(Starting& starting) {
    // Everything of the server is made, used and destroyed on this thread; `starting` belongs to the
    // waiting thread and is not touched after Report.
    std::error_code ec;
    auto folder = std::filesystem::path(config_.db).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    ServerTexts texts;
    if (auto loaded = texts.Load(PackageAssets::Path("server/server-texts.json")); !loaded)
        return starting.Report(loaded.Error(), 0);
    Storage::Options so;
    so.path = config_.db;
    so.fullSync = config_.fullSync;
    so.startCoins = config_.startCoins;
    so.startDiamonds = config_.startDiamonds;
    so.sessionSeconds = int64_t(config_.sessionDays * 86400);
    auto opened = Storage::Open(so);
    if (!opened) return starting.Report("cannot open database " + config_.db + ": " + opened.Error(), 0);
    std::unique_ptr<Storage> storage = std::move(opened).Value();
    int refunded = storage->RefundUnfinishedGames();
    if (refunded > 0) Log::Info("[Server] refunded stakes of unfinished games: " + std::to_string(refunded));
    WsServer net(config_, /*stopOnSignals=*/false);
    if (auto listening = net.Listen(); !listening) return starting.Report(listening.Error(), 0);
    GameServer core(config_, *storage, texts, net);
    net.Attach(core);
    {
        std::lock_guard lock(mutex_);
        net_ = &net;
    }
    starting.Report("", net.Port());
    net.Run();
    std::lock_guard lock(mutex_);
    net_ = nullptr;
}

EmbeddedServer::~EmbeddedServer() {
    {
        std::lock_guard lock(mutex_);
        if (net_) net_->Stop();
    }
    if (thread_.joinable()) thread_.join();
}

}  // namespace ludo
