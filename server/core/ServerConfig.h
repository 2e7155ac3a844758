#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/Result.h"

namespace ludo {

// Every setting of the game server. Set from a config file of key=value lines and from the command line
// (--key value or --key=value; the command line wins).
struct ServerConfig {
    std::string bind = "0.0.0.0";
    int port = 10020;                 // 0 picks a free port
    std::string db;                   // empty: the user data folder
    std::string assets;               // empty: the packaged assets
    double robotWait = 10;            // seconds a ranked table waits for people before robots fill it
    int robotThinkMs = 1000;          // robots' pause before each roll and each move
    int turnSeconds = 15;             // a turn not played in this time is taken over by a robot
    int64_t startCoins = 1000;
    int64_t startDiamonds = 10;
    bool fullSync = true;             // fsync every commit
    int maxConnections = 20000;
    int maxMessageBytes = 32 * 1024;  // inbound text message limit
    int maxQueuedBytes = 64 * 1024;   // outgoing bytes a connection may have waiting before it is dropped
    double ratePerSecond = 20;        // sustained inbound messages per connection
    double rateBurst = 60;            // inbound messages a connection may send at once
    double probeAfter = 10;           // silence after which the server sends a Ping
    double dropAfter = 30;            // silence after which the connection is dropped
    double loginTimeout = 30;         // a connection that has not logged in by then is dropped
    int chatMaxChars = 200;           // characters of one text chat message
    double chatInterval = 10;         // seconds to earn one chat message back
    int chatBurst = 3;                // chat messages allowed at once
    double readyTimeout = 30;         // a seated player who never gets ready is removed after this
    double rematchSeconds = 30;       // how long a finished friend room waits for its players
    double friendRoomIdle = 600;      // a friend room that never starts is closed after this
    std::string appId;                // when set, account logins must name this application
    // The one account provider whose logins are taken, and the secret it signs its tokens with;
    // without both every "User.Login" is refused (guests still play).
    std::string accountProvider;
    std::string accountSecret;        // never logged; at least 16 bytes
    // The secret the service platform signs reward grants with (redeem codes, paid orders); without it
    // "User.RedeemGrant" is refused.
    std::string grantSecret;          // never logged; at least 16 bytes
    double sessionDays = 30;          // a session token works this long after the login that issued it
    int guestAccountsPerHour = 5;     // new guest accounts one client address may create (0: no limit)
    int joinFailLimit = 10;           // wrong room numbers an account may try per window
    int joinFailAddressLimit = 30;    // wrong room numbers one client address may try per window
    double joinFailWindow = 600;      // seconds
    int friendForfeitRolls = 10;      // rolls a friend-room player must have made to forfeit the stake by leaving

    // Reads argv (without argv[0]); fails with a message for unknown keys or bad values.
    Result<> Parse(const std::vector<std::string>& args);
    Result<> Set(const std::string& key, const std::string& value);
    Result<> LoadFile(const std::string& path);
    static std::string Usage();
    // $XDG_DATA_HOME/ludo-server/ludo.db, or ~/.local/share/ludo-server/ludo.db.
    static std::string DefaultDbPath();
};

}  // namespace ludo
