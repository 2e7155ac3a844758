#include "server/core/ServerStart.h"

#include <filesystem>

#include "foundation/config/PackageAssets.h"

namespace ludo {

Result<ServerStart> ServerStart::Open(const ServerConfig& config) {
    // A folder that cannot be made shows up as the database failing to open, with the reason.
    std::error_code ec;
    auto folder = std::filesystem::path(config.db).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    ServerStart start;
    if (auto loaded = start.texts.Load(PackageAssets::Path("server/server-texts.json")); !loaded)
        return Fail(loaded.Error());
    Storage::Options so;
    so.path = config.db;
    so.fullSync = config.fullSync;
    so.startCoins = config.startCoins;
    so.startDiamonds = config.startDiamonds;
    so.sessionSeconds = int64_t(config.sessionDays * 86400);
    auto opened = Storage::Open(so);
    if (!opened) return Fail("cannot open database " + config.db + ": " + opened.Error());
    start.storage = std::move(opened).Value();
    return start;
}

}  // namespace ludo
