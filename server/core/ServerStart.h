#pragma once
#include <memory>

#include "foundation/core/Result.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerTexts.h"
#include "server/core/Storage.h"

namespace ludo {

// What a game server needs before it listens, made the same way by the server program and by the
// game's own embedded server; each shows the error where its operator looks.
//
//     auto start = ServerStart::Open(config);
//     if (!start) return Report(start.Error());
//     start->storage->RefundUnfinishedGames();
//     WsServer net(config);
//     GameServer core(config, *start->storage, start->texts, net);
struct ServerStart {
    ServerTexts texts;
    std::unique_ptr<Storage> storage;

    // Makes the database's folder, loads "server/server-texts.json" of the packaged files and opens
    // the database. Nothing is refunded yet: a reader of finished games must not touch running ones.
    static Result<ServerStart> Open(const ServerConfig& config);
};

}  // namespace ludo
