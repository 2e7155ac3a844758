#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/core/Result.h"

struct sqlite3;

namespace ludo {

// A built-in avatar number or a picture link, as players chose them.
using Avatar = std::variant<int64_t, std::string>;

using TokenHash = std::array<uint8_t, 32>;

struct PlayerStats {
    int64_t win = 0;
    int64_t lose = 0;
    int64_t escape = 0;
    int64_t rank2Win = 0;
    int64_t rank4Win = 0;
    int64_t totalEarn = 0;
    int64_t pawnsCapture = 0;
};

struct AccountRecord {
    int64_t id = 0;
    std::string name;
    Avatar avatar = int64_t{1};
    int64_t exp = 0;
    bool vip = false;
    int64_t country = 0;
    int64_t coin = 0;
    int64_t diamond = 0;
    PlayerStats stats;
};

struct Balance {
    int64_t coin = 0;
    int64_t diamond = 0;
};

// How a seat's game ended, for the statistics.
struct SeatOutcome {
    int64_t account = 0;
    bool won = false;
    bool escaped = false;  // left the table while the game ran
    int64_t captures = 0;
};

// One roll of a finished table: its number over the table, the seat and its account (0 for a robot),
// the table in force (-1 the normal die, 0..3 a cheat) and the face.
struct DiceRollRow {
    int64_t roll = 0;
    int seat = 0;
    int64_t account = 0;
    int cheat = -1;
    int face = 0;
};

// The dice of one finished table: what is needed to check every face, and every roll.
struct DiceGame {
    int64_t game = 0;
    std::string table;
    std::string commit;
    std::string seed;
    std::vector<std::string> clientSeeds;  // by seat; empty for a robot's seat or a client that sent none
    std::vector<DiceRollRow> rolls;
};

// How often one face came up from one table in force.
struct DiceCount {
    int cheat = -1;
    int face = 0;
    int64_t count = 0;
};

struct LedgerRow {
    int64_t id = 0;
    int64_t account = 0;
    int64_t coin = 0;
    int64_t diamond = 0;
    std::string reason;
    int64_t game = 0;
};

// Accounts, session-token hashes, balances with their ledger, games with the stakes they hold, and
// statistics, in one SQLite file. Every balance change is one transaction that also writes its ledger
// rows, so a balance always equals the sum of its ledger and a crash can neither create nor lose coins.
// All calls are made from the server's one thread.
class Storage {
public:
    struct Options {
        std::string path;
        bool fullSync = true;  // fsync every commit; off trades the last commits on power loss for speed
        int64_t startCoins = 1000;
        int64_t startDiamonds = 10;
        int64_t sessionSeconds = 30 * 86400;  // lifetime of a session token from the login that issued it
    };

    struct NewAccount {
        std::string name;
        Avatar avatar = int64_t{1};
        int64_t country = 0;
    };

    enum class Outcome { Ok, Insufficient, NoAccount, Failed };

    // Opens (creating when needed) the database, or says why it cannot.
    static Result<std::unique_ptr<Storage>> Open(const Options& options);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // The account of an outside identity (kind "guest" with a device id, or a provider with its user id),
    // created with the starting balances on first sight; the session token hash is replaced in the same
    // transaction, so the previous session's token stops working, and the new one gets its full lifetime.
    std::optional<AccountRecord> Login(std::string_view kind, std::string_view externalId, const NewAccount& fresh,
                                       const TokenHash& tokenHash, bool* created = nullptr);
    // Whether the outside identity has an account already.
    bool Exists(std::string_view kind, std::string_view externalId);
    std::optional<AccountRecord> Load(int64_t account);
    // Compares in constant time; false when the account has no token or its lifetime is over.
    bool TokenMatches(int64_t account, const TokenHash& tokenHash);
    bool SetTokenHash(int64_t account, const TokenHash& tokenHash);

    // One signed change of coins and diamonds with its ledger row; refused (Insufficient) when a balance
    // would go below zero.
    Outcome Change(int64_t account, int64_t coinDelta, int64_t diamondDelta, std::string_view reason,
                  Balance* after = nullptr);

    // Takes the stake from every listed account and holds it for the game, all or nothing. Returns the new
    // game's number; 0 when an account cannot pay (its id in *poor) or on failure.
    int64_t StartGame(int mode, int64_t bet, int seats, std::span<const int64_t> payers, int64_t* poor = nullptr);
    // Ends a game: pays the pot to the winning account (0: a robot won, the pot stays with the house),
    // releases the held stakes, adds the statistics and the winner's experience, and keeps the table's
    // dice when given, all in one transaction.
    bool FinishGame(int64_t game, int64_t winnerAccount, int64_t pot, int seats, std::span<const SeatOutcome> seatsOut,
                    int64_t winExp, const DiceGame* dice = nullptr);
    // The dice of a finished game; nothing when the game is unknown, not finished or kept none.
    std::optional<DiceGame> LoadDice(int64_t game);
    // Every face the account's seats rolled at finished tables, counted by table in force.
    std::vector<DiceCount> DiceCountsOf(int64_t account);
    // Gives one account its held stake of a running game back; the pot shrinks by it. False when nothing
    // was held for it.
    bool RefundStake(int64_t game, int64_t account, Balance* after = nullptr);
    // Gives back the stakes of games that never finished (the server stopped while they ran). Returns how
    // many stakes were refunded.
    int RefundUnfinishedGames();

    // Credits a reward grant the service platform signed, once per grant id: a grant id credited
    // before changes nothing and leaves *credited false. The grant and its ledger row are one transaction.
    Outcome CreditGrant(std::string_view grantId, int64_t account, int64_t coins, int64_t diamonds, Balance* after,
                        bool* credited);

    bool UpdateProfile(int64_t account, std::string_view name, const Avatar& avatar, int64_t country);

    // Accounts whose balances differ from the sum of their ledger rows (should always be none).
    int64_t UnbalancedAccounts();
    std::vector<LedgerRow> LedgerOf(int64_t account);
    int64_t HeldStakes(int64_t account);

private:
    struct Statements;
    Storage();
    bool Exec(const char* sql);
    bool Migrate();
    bool Begin();
    bool Commit();
    void Rollback();
    bool WriteLedger(int64_t account, int64_t coin, int64_t diamond, std::string_view reason, int64_t game);
    bool AddBalance(int64_t account, int64_t coin, int64_t diamond);

    sqlite3* db_ = nullptr;
    double txStarted_ = 0;
    std::unique_ptr<Statements> st_;
    Options options_;
};

}  // namespace ludo
