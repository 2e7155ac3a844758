// ludo-server: the reference game server. Prints "listening port=N" on its first line of output once it
// accepts connections.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "foundation/config/PackageAssets.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "server/core/GameServer.h"
#include "server/net/WsServer.h"

namespace {

// Standard output carries only the "listening" line; the log goes to standard error, stamped.
void LogToStderr(ludo::Log::Level level, std::string_view line) {
    int64_t ms = ludo::TimeSources::Unix().NowMs();
    std::time_t secs = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::fprintf(stderr, "%s.%03dZ %s%.*s\n", stamp, int(ms % 1000), level == ludo::Log::Level::Error ? "[E] " : "",
                 int(line.size()), line.data());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ludo;
    Log::SetSink(LogToStderr);
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << ServerConfig::Usage();
            return 0;
        }
    }
    ServerConfig config;
    std::string error;
    if (!config.Parse(args, error)) {
        std::cerr << error << "\n" << ServerConfig::Usage();
        return 2;
    }
    if (config.db.empty()) config.db = ServerConfig::DefaultDbPath();
    std::error_code ec;
    auto parent = std::filesystem::path(config.db).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    if (!config.assets.empty()) PackageAssets::SetRoot(config.assets);
    ServerTexts texts;
    if (!texts.Load(PackageAssets::Path("server/server-texts.json"), error)) {
        std::cerr << error << "\n";
        return 1;
    }

    Storage::Options so;
    so.path = config.db;
    so.fullSync = config.fullSync;
    so.startCoins = config.startCoins;
    so.startDiamonds = config.startDiamonds;
    so.sessionSeconds = int64_t(config.sessionDays * 86400);
    auto storage = Storage::Open(so, error);
    if (!storage) {
        std::cerr << "cannot open database " << config.db << ": " << error << "\n";
        return 1;
    }
    int refunded = storage->RefundUnfinishedGames();
    if (refunded > 0) Log::Info("refunded stakes of unfinished games: " + std::to_string(refunded));
    if (storage->UnbalancedAccounts() != 0) Log::Error("accounts whose balance differs from their ledger exist");

    WsServer net(config);
    if (!net.Listen(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    GameServer core(config, *storage, texts, net);
    net.Attach(core);
    std::printf("listening port=%d\n", net.Port());
    std::fflush(stdout);
    Log::Info("ludo-server listening on " + config.bind + ":" + std::to_string(net.Port()) + " db=" + config.db);
    net.Run();
    Log::Info("ludo-server stopped");
    return 0;
}
