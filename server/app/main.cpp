// ludo-server: the reference game server. Prints "listening port=N" on its first line of output once it
// accepts connections. `ludo-server --dice-record GAME [--db FILE]` prints the dice record of a finished
// game instead (for ludo-verify) and exits; it may run beside a serving server.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "foundation/config/PackageAssets.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "server/core/DiceStats.h"
#include "server/core/GameServer.h"
#include "server/core/ServerStart.h"
#include "server/net/WsServer.h"

namespace {

// Standard output carries only the "listening" line; the log goes to standard error, stamped.
void LogToStderr(ludo::Log::Level level, std::string_view line) {
    // One millisecond count feeds both parts of the stamp: 1500 becomes one second past the epoch
    // plus ".500". gmtime_r gives UTC, which the trailing Z promises.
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
    std::string diceRecord;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--dice-record") continue;
        if (i + 1 >= args.size()) {
            std::cerr << "--dice-record needs a game number\n";
            return 2;
        }
        diceRecord = args[i + 1];
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        break;
    }
    ServerConfig config;
    if (auto parsed = config.Parse(args); !parsed) {
        std::cerr << parsed.Error() << "\n" << ServerConfig::Usage();
        return 2;
    }
    if (config.db.empty()) config.db = ServerConfig::DefaultDbPath();
    if (!config.assets.empty()) PackageAssets::SetRoot(config.assets);
    auto start = ServerStart::Open(config);
    if (!start) {
        std::cerr << start.Error() << "\n";
        return 1;
    }
    Storage& storage = *start->storage;
    if (!diceRecord.empty()) {
        // Only reads: the stakes of games still running belong to the server that runs them.
        int64_t game = 0;
        try {
            size_t used = 0;
            game = std::stoll(diceRecord, &used);
            if (used != diceRecord.size()) game = 0;
        } catch (const std::exception&) {
        }
        auto dice = game > 0 ? storage.LoadDice(game) : std::nullopt;
        if (!dice) {
            std::cerr << "no finished game " << diceRecord << " with dice in " << config.db << "\n";
            return 1;
        }
        std::cout << FairDice::ToJson(DiceRecordOf(*dice))->ToString() << "\n";
        return 0;
    }
    int refunded = storage.RefundUnfinishedGames();
    if (refunded > 0) Log::Info("refunded stakes of unfinished games: " + std::to_string(refunded));
    if (storage.UnbalancedAccounts() != 0) Log::Error("accounts whose balance differs from their ledger exist");

    WsServer net(config);
    if (auto listening = net.Listen(); !listening) {
        std::cerr << listening.Error() << "\n";
        return 1;
    }
    GameServer core(config, storage, start->texts, net);
    net.Attach(core);
    std::printf("listening port=%d\n", net.Port());
    std::fflush(stdout);
    Log::Info("ludo-server listening on " + config.bind + ":" + std::to_string(net.Port()) + " db=" + config.db);
    net.Run();
    Log::Info("ludo-server stopped");
    return 0;
}
