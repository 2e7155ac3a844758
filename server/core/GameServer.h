#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/json/Json.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerTexts.h"
#include "server/core/Storage.h"
#include "server/core/Table.h"
#include "server/core/Throttle.h"
#include "server/core/TimerQueue.h"

namespace ludo {

using ConnId = uint64_t;

// What the socket layer offers the game server.
class Transport {
public:
    virtual ~Transport() = default;
    // One text message; the connection is dropped by the transport when its queue overflows.
    virtual void Send(ConnId id, const std::string& text) = 0;
    // Closes after the queued messages went out. OnClose may or may not follow; both are fine.
    virtual void Close(ConnId id) = 0;
};

// The whole game server without sockets: connections, login and sessions, the lobby and its tables,
// driven by text messages and the monotonic clock. One thread calls everything.
class GameServer : public TableHost {
public:
    GameServer(const ServerConfig& config, Storage& storage, const ServerTexts& texts, Transport& transport);
    ~GameServer() override;
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // False when the connection is refused (too many); the caller closes it. `remote` is the peer as
    // "address:port" (or a name without a port); limits per client address use the address part.
    bool OnOpen(ConnId id, std::string_view remote);
    void OnMessage(ConnId id, std::string_view text);
    void OnClose(ConnId id);
    // Runs what is due: robots, turn time-outs, waiting rooms, probes of silent connections.
    void Tick();
    // When Tick has work next (monotonic seconds).
    double NextDue();

    struct Counters {
        size_t connections = 0;
        size_t players = 0;
        size_t tables = 0;
        uint64_t messages = 0;
        uint64_t badMessages = 0;
        uint64_t drops = 0;
    };
    Counters GetCounters() const;
    // Tests and tools: the table an account sits at, or nullptr.
    const Table* TableOf(int64_t account) const;
    const Table* FindTable(std::string_view id) const;
    // Tests: where the tables' secret dice seeds come from (the system's generator by default).
    using DiceSeedSource = std::function<std::optional<FairDice::Seed>(const std::string& table)>;
    void SetDiceSeedSource(DiceSeedSource source) { diceSeeds_ = std::move(source); }

    // TableHost
    void SendTo(int64_t account, const std::string& text) override;
    Storage& Store() override { return storage_; }
    const ServerConfig& Config() const override { return config_; }
    const ServerTexts& Texts() const override { return texts_; }
    TimerQueue& Timers() override { return timers_; }
    void SeatReleased(Table& table, int64_t account) override;
    void TableClosed(Table& table) override;
    void BalanceChanged(int64_t account, const Balance& balance) override;
    void ExpChanged(int64_t account, int64_t exp) override;
    std::optional<FairDice::Seed> NewDiceSeed(const std::string& table) override;

private:
    struct Connection {
        ConnId id = 0;
        std::string remote;
        std::string address;  // the client address limits count against
        int64_t account = 0;
        double openedAt = 0;
        double lastRecv = 0;
        bool probed = false;
        double tokens = 0;
        double tokensAt = 0;
    };
    struct Player {
        AccountRecord rec;
        ConnId conn = 0;
        Table* table = nullptr;
    };
    struct Request {
        ConnId conn;
        int32_t id;
        JObjectPtr param;
    };

    void Drop(ConnId id, std::string_view reason);
    void Detach(Connection& c);
    void Dispatch(Connection& c, int32_t id, const std::string& action, const JObjectPtr& param);
    void Answer(const Request& r, const JTokenPtr& result, const JObjectPtr& extra = nullptr);
    void Refuse(const Request& r, std::string_view errKey, std::string_view exAction = {});
    Player* LoggedIn(const Request& r);
    void AfterEvent();
    void Status(double now);
    void Sweep(double now);

    // Login
    void Online(Connection& c, const Request& r);
    void AccountLogin(Connection& c, const Request& r);
    void Reconnect(Connection& c, const Request& r);
    void Attach(Connection& c, const Request& r, const AccountRecord& rec, const std::string& token);
    JObjectPtr LoginAnswer(const Player& p, const std::string& token) const;

    // Lobby and tables
    bool FreeForNewTable(Player& p, int64_t account, const Request& r);
    void Join(const Request& r);
    void Create(const Request& r);
    void JoinPrivate(const Request& r);
    void SeatAt(Table& t, Player& p, const Request& r, std::string clientSeed);
    // The optional "clientSeed" member: lowercase hex, empty when absent; nothing (and refused) when
    // it is not 16 to 64 hex digits.
    std::optional<std::string> ClientSeedOf(const Request& r);
    void Dice(const Request& r);
    SeatProfile ProfileOf(const Player& p) const;
    std::string NewRoomNumber();

    // Profiles
    void GetUserInfo(const Request& r);
    void EditInfo(const Request& r);
    void DiceStatsOf(const Request& r);
    void DiceRecord(const Request& r);

    // Rewards the service platform owes
    void RedeemGrant(const Request& r);

    const ServerConfig& config_;
    Storage& storage_;
    const ServerTexts& texts_;
    Transport& transport_;
    TimerQueue timers_;
    std::unordered_map<ConnId, Connection> conns_;
    std::unordered_map<int64_t, Player> players_;
    std::map<std::string, std::unique_ptr<Table>, std::less<>> tables_;
    std::map<std::pair<int, int64_t>, Table*> openRanked_;
    std::vector<std::unique_ptr<Table>> closedTables_;
    std::vector<int64_t> maybeGone_;
    Throttle newGuests_;          // guest accounts created per client address
    Throttle joinFailsByAccount_;  // wrong room numbers
    Throttle joinFailsByAddress_;
    int64_t tableSerial_ = 0;
    double nextSweep_ = 0;
    double nextStatus_ = 0;
    double slowest_ = 0;        // longest single event since the last status line, seconds
    std::string slowestWhat_;
    uint64_t statusMessages_ = 0;
    Counters counters_;
    DiceSeedSource diceSeeds_;
};

}  // namespace ludo
