/*
 * Keeps accounts, money and games in one SQLite database, through statements that Open prepares
 * once and later calls reuse. Money moves in one pattern: Begin, AddBalance, WriteLedger with the
 * same signed amounts, then Commit, with Rollback when a step fails. A stake leaves its account in
 * StartGame and waits in held_stakes until FinishGame, RefundStake or RefundUnfinishedGames
 * removes it. The connection and its statements are shared state, so a statement that yields rows
 * must be reset before it is bound again, and transactions cannot nest.
 */
#include "server/core/Storage.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <string>

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

// One prepared statement, reset after every use so it can be run again.
class Stmt {
public:
    Stmt() = default;
    // A copy would be a second owner of the handle, and both destructors would finalize it.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Finalizing a null handle does nothing, so a Stmt that was never prepared can be destroyed
    // too.
    ~Stmt() { sqlite3_finalize(s_); }

    bool Prepare(sqlite3* db, const char* sql) {
        // Length -1 makes SQLite read the text up to its closing zero. The persistent flag tells
        // it the statement will be kept and run many times.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr) != SQLITE_OK) {
            Log::Error(std::string("[DB] prepare failed: ") + sqlite3_errmsg(db));
            return false;
        }
        return true;
    }

    // Binding starts over at parameter 1 after every Reset.
    Stmt& Bind(int64_t v) {
        // SQLite numbers parameters from 1, hence the increment before the call. Chained Binds
        // must follow the order of the question marks in the SQL.
        sqlite3_bind_int64(s_, ++n_, v);
        return *this;
    }
    Stmt& Bind(std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone
        // when the statement runs. The length is passed because a view need not end in a zero.
        sqlite3_bind_text(s_, ++n_, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(const TokenHash& v) {
        sqlite3_bind_blob(s_, ++n_, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& BindNull() {
        sqlite3_bind_null(s_, ++n_);
        return *this;
    }
    Stmt& Bind(const Avatar& v) {
        // The variant's type survives in the row: a number is stored as INTEGER and a string as
        // TEXT, because the avatar column declares no type that would convert them. AvatarAt
        // relies on this to choose the alternative.
        if (auto* i = std::get_if<int64_t>(&v)) return Bind(*i);
        return Bind(std::string_view(std::get<std::string>(v)));
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(s_); }
    // Runs a statement that returns no rows.
    bool Run() {
        int rc = Step();
        // Resetting after a failure as well leaves the statement ready for its next Bind. Only
        // SQLITE_DONE counts as success, so a statement that returns a row makes Run report false.
        Reset();
        return rc == SQLITE_DONE;
    }
    void Reset() {
        sqlite3_reset(s_);
        // sqlite3_reset keeps the bound values; without this line a parameter left unbound next
        // time would silently reuse the old one instead of being NULL.
        sqlite3_clear_bindings(s_);
        n_ = 0;
    }

    int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
    std::string Text(int col) const {
        // The pointer is fetched before the byte count, because converting a value to text can
        // change its length. The bytes are copied, so the result outlives the reset; NULL gives an
        // empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s_, col))) : std::string();
    }
    Avatar AvatarAt(int col) const {
        if (sqlite3_column_type(s_, col) == SQLITE_INTEGER) return Int(col);
        return Text(col);
    }
    // The span points into SQLite's memory and ends with the next Step or Reset, so it must be
    // used while the row is current. A NULL column gives an empty span.
    std::span<const uint8_t> Blob(int col) const {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s_, col));
        return {p, size_t(sqlite3_column_bytes(s_, col))};
    }

private:
    sqlite3_stmt* s_ = nullptr;
    // How many parameters have been bound since the last Reset.
    int n_ = 0;
};

// Resets the statement when the scope ends, whatever path it takes.
struct ResetOnExit {
    Stmt& s;
    // A SELECT that has returned a row stays active until it is reset, and could hold its read
    // transaction open.
    ~ResetOnExit() { s.Reset(); }
};

// Runs at every Open, hence IF NOT EXISTS throughout. A column added here does not reach a table
// that already exists; that takes a step in Migrate, as for token_expires. The keys carry rules
// the methods depend on: one account per (kind, ext_id), one credit per grant_id, one held stake
// per account in a game. The CHECKs on coin and diamond back up the test in addBalance, and
// AUTOINCREMENT keeps account and game numbers from being used twice.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  ext_id TEXT NOT NULL,
  name TEXT NOT NULL,
  avatar NOT NULL,
  exp INTEGER NOT NULL DEFAULT 0,
  vip INTEGER NOT NULL DEFAULT 0,
  country INTEGER NOT NULL DEFAULT 0,
  coin INTEGER NOT NULL DEFAULT 0 CHECK(coin >= 0),
  diamond INTEGER NOT NULL DEFAULT 0 CHECK(diamond >= 0),
  token_hash BLOB,
  token_expires INTEGER,
  created INTEGER NOT NULL,
  last_login INTEGER,
  win INTEGER NOT NULL DEFAULT 0,
  lose INTEGER NOT NULL DEFAULT 0,
  escapes INTEGER NOT NULL DEFAULT 0,
  rank2_win INTEGER NOT NULL DEFAULT 0,
  rank4_win INTEGER NOT NULL DEFAULT 0,
  total_earn INTEGER NOT NULL DEFAULT 0,
  pawns_capture INTEGER NOT NULL DEFAULT 0,
  UNIQUE(kind, ext_id));
CREATE TABLE IF NOT EXISTS ledger(
  id INTEGER PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id),
  coin INTEGER NOT NULL,
  diamond INTEGER NOT NULL,
  reason TEXT NOT NULL,
  game INTEGER,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_by_account ON ledger(account);
CREATE TABLE IF NOT EXISTS reward_grants(
  grant_id TEXT PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id),
  coins INTEGER NOT NULL,
  diamonds INTEGER NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS games(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  mode INTEGER NOT NULL,
  bet INTEGER NOT NULL,
  seats INTEGER NOT NULL,
  started INTEGER NOT NULL,
  finished INTEGER,
  winner INTEGER,
  refunded INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS held_stakes(
  game INTEGER NOT NULL REFERENCES games(id),
  account INTEGER NOT NULL REFERENCES accounts(id),
  amount INTEGER NOT NULL CHECK(amount >= 0),
  PRIMARY KEY(game, account));
CREATE TABLE IF NOT EXISTS dice_games(
  game INTEGER PRIMARY KEY REFERENCES games(id),
  table_id TEXT NOT NULL,
  dice_commit TEXT NOT NULL,
  dice_seed TEXT NOT NULL,
  client_seeds TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS dice_rolls(
  game INTEGER NOT NULL REFERENCES games(id),
  roll INTEGER NOT NULL,
  seat INTEGER NOT NULL,
  account INTEGER NOT NULL,
  cheat INTEGER NOT NULL,
  face INTEGER NOT NULL,
  PRIMARY KEY(game, roll));
CREATE INDEX IF NOT EXISTS dice_rolls_by_account ON dice_rolls(account);
)SQL";

// Client seeds are hex digits, so a comma keeps them apart in one column (an empty entry stays empty).
std::string JoinSeeds(const std::vector<std::string>& seeds) {
    // The seeds "ab", "" and "cd" become "ab,,cd", so a seed's position still tells its seat.
    std::string out;
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (i) out.push_back(',');
        out.append(seeds[i]);
    }
    return out;
}

std::vector<std::string> SplitSeeds(const std::string& text, int seats) {
    // Starts with one entry because two commas separate three seeds: "ab,,cd" gives "ab", "" and
    // "cd".
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ',')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    // An empty list was joined to an empty text, which splits into one entry; with 4 seats it is
    // padded to four empty ones. A list longer than seats is kept whole.
    if (int(out.size()) < seats) out.resize(size_t(seats));
    return out;
}

// ReadAccount picks these columns by position, so a change of order here needs the same change
// there. Both findAccount and loadAccount select this list.
constexpr const char* kAccountColumns =
    "id, name, avatar, exp, vip, country, coin, diamond, win, lose, escapes, rank2_win, rank4_win, total_earn, "
    "pawns_capture";

// Expects Step to have just returned SQLITE_ROW. Text is copied out, so the record stays valid
// after the statement is reset.
AccountRecord ReadAccount(const Stmt& s) {
    AccountRecord a;
    a.id = s.Int(0);
    a.name = s.Text(1);
    a.avatar = s.AvatarAt(2);
    a.exp = s.Int(3);
    a.vip = s.Int(4) != 0;
    a.country = s.Int(5);
    a.coin = s.Int(6);
    a.diamond = s.Int(7);
    a.stats.win = s.Int(8);
    a.stats.lose = s.Int(9);
    a.stats.escape = s.Int(10);
    a.stats.rank2Win = s.Int(11);
    a.stats.rank4Win = s.Int(12);
    a.stats.totalEarn = s.Int(13);
    a.stats.pawnsCapture = s.Int(14);
    return a;
}

int64_t NowSeconds() { return TimeSources::Unix().NowSeconds(); }

}  // namespace

// A query has a single handle here, so binding it again while its rows are still being read would
// disturb that read. Methods that select therefore reset their statement when they are done with
// it.
struct Storage::Statements {
    Stmt begin, commit, rollback;
    Stmt findAccount, insertAccount, loadAccount, setToken, setLastLogin, getToken;
    Stmt addBalance, ledger, insertGame, holdStake, heldOf, releaseStakes, finishGame, stats, addExp;
    Stmt heldOne, releaseOne;
    Stmt openGames, stakesOfGame, markRefunded, updateProfile, unbalanced, ledgerOf, heldStakes;
    Stmt insertDiceGame, insertDiceRoll, loadDiceGame, loadDiceRolls, diceCounts;
    Stmt insertGrant;
};

Storage::Storage() : st_(std::make_unique<Statements>()) {}

Storage::~Storage() {
    // sqlite3_close refuses to close a connection that still has unfinalized statements, and the
    // connection would leak.
    st_.reset();  // statements before the connection
    if (db_) sqlite3_close(db_);
}

Result<std::unique_ptr<Storage>> Storage::Open(const Options& options) {
    std::unique_ptr<Storage> s(new Storage());
    s->options_ = options;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use it
    // at the same time.
    if (sqlite3_open_v2(options.path.c_str(), &s->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails, and the reason is read
        // from it; it is null only when there was no memory for one.
        return Fail(s->db_ ? sqlite3_errmsg(s->db_) : "cannot open database");
    }
    // Waits up to five seconds for a lock another connection holds before giving up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(s->db_, 5000);
    std::string sync = options.fullSync ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;";
    // WAL mode is remembered in the file, but synchronous and foreign_keys belong to the
    // connection and must be set at every Open. Without the last one, the REFERENCES clauses in
    // the schema may go unchecked.
    if (!s->Exec("PRAGMA journal_mode=WAL;") || !s->Exec(sync.c_str()) || !s->Exec("PRAGMA foreign_keys=ON;") ||
        !s->Exec(kSchema) || !s->Migrate()) {
        return Fail(sqlite3_errmsg(s->db_));
    }
    auto& t = *s->st_;
    const std::string cols = kAccountColumns;
    // The chain stops at the first failure, so the error message read below belongs to it. BEGIN
    // IMMEDIATE takes the write lock at once, so a busy database shows in Begin and not halfway
    // through a transaction. addBalance tests both new sums in its WHERE, so a debit too large
    // matches no row. finishGame matches only while finished is NULL, which lets a game end once.
    // The LEFT JOIN in unbalanced compares an account without ledger rows with zero.
    bool ok = t.begin.Prepare(s->db_, "BEGIN IMMEDIATE") && t.commit.Prepare(s->db_, "COMMIT") &&
              t.rollback.Prepare(s->db_, "ROLLBACK") &&
              t.findAccount.Prepare(s->db_, ("SELECT " + cols + " FROM accounts WHERE kind=? AND ext_id=?").c_str()) &&
              t.insertAccount.Prepare(s->db_,
                                      "INSERT INTO accounts(kind, ext_id, name, avatar, country, created) "
                                      "VALUES(?,?,?,?,?,?)") &&
              t.loadAccount.Prepare(s->db_, ("SELECT " + cols + " FROM accounts WHERE id=?").c_str()) &&
              t.setToken.Prepare(s->db_, "UPDATE accounts SET token_hash=?, token_expires=? WHERE id=?") &&
              t.setLastLogin.Prepare(s->db_, "UPDATE accounts SET last_login=? WHERE id=?") &&
              t.getToken.Prepare(s->db_, "SELECT token_hash, IFNULL(token_expires, 0) FROM accounts WHERE id=?") &&
              t.addBalance.Prepare(s->db_,
                                   "UPDATE accounts SET coin=coin+?, diamond=diamond+? WHERE id=? "
                                   "AND coin+?>=0 AND diamond+?>=0") &&
              t.ledger.Prepare(s->db_,
                               "INSERT INTO ledger(account, coin, diamond, reason, game, at) VALUES(?,?,?,?,?,?)") &&
              t.insertGame.Prepare(s->db_, "INSERT INTO games(mode, bet, seats, started) VALUES(?,?,?,?)") &&
              t.holdStake.Prepare(s->db_, "INSERT INTO held_stakes(game, account, amount) VALUES(?,?,?)") &&
              t.heldOf.Prepare(s->db_, "SELECT account, amount FROM held_stakes WHERE game=?") &&
              t.releaseStakes.Prepare(s->db_, "DELETE FROM held_stakes WHERE game=?") &&
              t.heldOne.Prepare(s->db_, "SELECT amount FROM held_stakes WHERE game=? AND account=?") &&
              t.releaseOne.Prepare(s->db_, "DELETE FROM held_stakes WHERE game=? AND account=?") &&
              t.finishGame.Prepare(s->db_, "UPDATE games SET finished=?, winner=? WHERE id=? AND finished IS NULL") &&
              t.stats.Prepare(s->db_,
                              "UPDATE accounts SET win=win+?, lose=lose+?, escapes=escapes+?, rank2_win=rank2_win+?, "
                              "rank4_win=rank4_win+?, total_earn=total_earn+?, pawns_capture=pawns_capture+? "
                              "WHERE id=?") &&
              t.addExp.Prepare(s->db_, "UPDATE accounts SET exp=exp+? WHERE id=?") &&
              t.openGames.Prepare(s->db_, "SELECT id FROM games WHERE finished IS NULL") &&
              t.markRefunded.Prepare(s->db_, "UPDATE games SET finished=?, refunded=1 WHERE id=?") &&
              t.updateProfile.Prepare(s->db_, "UPDATE accounts SET name=?, avatar=?, country=? WHERE id=?") &&
              t.unbalanced.Prepare(s->db_,
                                   "SELECT COUNT(*) FROM accounts a LEFT JOIN (SELECT account, SUM(coin) c, "
                                   "SUM(diamond) d FROM ledger GROUP BY account) l ON l.account=a.id "
                                   "WHERE a.coin<>IFNULL(l.c,0) OR a.diamond<>IFNULL(l.d,0)") &&
              t.ledgerOf.Prepare(s->db_,
                                 "SELECT id, account, coin, diamond, reason, IFNULL(game,0) FROM ledger "
                                 "WHERE account=? ORDER BY id") &&
              t.heldStakes.Prepare(s->db_, "SELECT IFNULL(SUM(amount),0) FROM held_stakes WHERE account=?") &&
              t.insertDiceGame.Prepare(s->db_,
                                       "INSERT INTO dice_games(game, table_id, dice_commit, dice_seed, client_seeds) "
                                       "VALUES(?,?,?,?,?)") &&
              t.insertDiceRoll.Prepare(s->db_,
                                       "INSERT INTO dice_rolls(game, roll, seat, account, cheat, face) "
                                       "VALUES(?,?,?,?,?,?)") &&
              t.loadDiceGame.Prepare(s->db_,
                                     "SELECT d.table_id, d.dice_commit, d.dice_seed, d.client_seeds, g.seats "
                                     "FROM dice_games d JOIN games g ON g.id=d.game "
                                     "WHERE d.game=? AND g.finished IS NOT NULL") &&
              t.loadDiceRolls.Prepare(s->db_,
                                      "SELECT roll, seat, account, cheat, face FROM dice_rolls WHERE game=? "
                                      "ORDER BY roll") &&
              t.diceCounts.Prepare(s->db_,
                                   "SELECT cheat, face, COUNT(*) FROM dice_rolls WHERE account=? "
                                   "GROUP BY cheat, face ORDER BY cheat, face") &&
              t.insertGrant.Prepare(s->db_,
                                    "INSERT OR IGNORE INTO reward_grants(grant_id, account, coins, diamonds, at) "
                                    "VALUES(?,?,?,?,?)");
    if (!ok) return Fail(sqlite3_errmsg(s->db_));
    return s;
}

// Files made before session tokens had a lifetime get the column; their tokens count from now.
bool Storage::Migrate() {
    sqlite3_stmt* probe = nullptr;
    // The query is only prepared, never run: preparing it fails when the column is missing. The
    // probe is then null, which sqlite3_finalize accepts.
    bool has = sqlite3_prepare_v2(db_, "SELECT token_expires FROM accounts LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!has && !Exec("ALTER TABLE accounts ADD COLUMN token_expires INTEGER;")) return false;
    // Runs at every Open, but touches only rows with a hash and no expiry; setToken writes both
    // together, so rows it has written are left alone.
    std::string fill = "UPDATE accounts SET token_expires=" + std::to_string(NowSeconds() + options_.sessionSeconds) +
                       " WHERE token_hash IS NOT NULL AND token_expires IS NULL;";
    return Exec(fill.c_str());
}

bool Storage::Exec(const char* sql) {
    // SQLite allocates this message, so it has to be released with sqlite3_free. It can stay null,
    // hence the fallback text.
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("[DB] ") + (err ? err : "exec failed"));
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool Storage::Begin() {
    // Taken before BEGIN, so time spent waiting for the write lock counts as part of the
    // transaction. One field is enough because a BEGIN inside an open transaction fails.
    txStarted_ = TimeSources::Clock().Now();
    return st_->begin.Run();
}

bool Storage::Commit() {
    bool ok = st_->commit.Run();
    // The server's one thread waits for every commit; a slow disk shows here first.
    double ms = (TimeSources::Clock().Now() - txStarted_) * 1000;
    // The span runs from Begin, so it includes the statements in between as well as the wait for
    // the disk.
    if (ms >= 20) Log::Info("[DB] slow transaction ms=" + std::to_string(int(ms)));
    if (ok) return true;
    Log::Error(std::string("[DB] commit failed: ") + sqlite3_errmsg(db_));
    // A failed COMMIT, for example on a busy database, can leave the transaction open, and the
    // next Begin would then fail.
    Rollback();
    return false;
}

void Storage::Rollback() {
    // Autocommit is off only while a transaction is open. The test makes a second Rollback do
    // nothing, as when a caller rolls back after Commit already has, or after SQLite ended the
    // transaction itself.
    if (!sqlite3_get_autocommit(db_)) st_->rollback.Run();
}

// Must run in the same transaction as the AddBalance it records and with the same signed amounts;
// otherwise UnbalancedAccounts will count the account.
bool Storage::WriteLedger(int64_t account, int64_t coin, int64_t diamond, std::string_view reason, int64_t game) {
    auto& s = st_->ledger;
    s.Bind(account).Bind(coin).Bind(diamond).Bind(reason);
    // Game numbers start at 1, so 0 stands for a change outside any game. It is stored as NULL,
    // which ledgerOf turns back into 0.
    if (game > 0)
        s.Bind(game);
    else
        s.BindNull();
    s.Bind(NowSeconds());
    return s.Run();
}

bool Storage::AddBalance(int64_t account, int64_t coin, int64_t diamond) {
    auto& s = st_->addBalance;
    // Both amounts are bound twice, first for the new sums and then for the tests. With 100 coins
    // and a change of -150 the test sees -50, no row matches and the balance stays at 100.
    s.Bind(coin).Bind(diamond).Bind(account).Bind(coin).Bind(diamond);
    if (!s.Run()) return false;
    // An UPDATE that matches nothing still succeeds, so the row count decides. It is 0 for an
    // unknown account as well as for one that cannot pay.
    return sqlite3_changes(db_) == 1;
}

std::optional<AccountRecord> Storage::Login(std::string_view kind, std::string_view externalId,
                                            const NewAccount& fresh, const TokenHash& tokenHash, bool* created) {
    if (created) *created = false;
    // A login moves no coin of a player who has played: it need not wait for the disk, and a login a
    // power cut takes back is simply made again (a new account's grant goes with its account).
    struct RelaxedSync {
        // Has to be built before Begin, since SQLite does not change the synchronous level inside
        // a transaction. Its destructor restores FULL on every return path, after Commit or
        // Rollback has ended the transaction.
        Storage& s;
        bool on;
        RelaxedSync(Storage& st, bool full) : s(st), on(full) {
            if (on) s.Exec("PRAGMA synchronous=NORMAL;");
        }
        ~RelaxedSync() {
            if (on) s.Exec("PRAGMA synchronous=FULL;");
        }
    } relaxed(*this, options_.fullSync);
    if (!Begin()) return std::nullopt;
    // Account numbers start at 1, so 0 can mean that the identity was not found.
    int64_t id = 0;
    {
        auto& f = st_->findAccount;
        ResetOnExit r{f};
        f.Bind(kind).Bind(externalId);
        if (f.Step() == SQLITE_ROW) id = f.Int(0);
    }
    if (id == 0) {
        auto& ins = st_->insertAccount;
        ins.Bind(kind).Bind(externalId).Bind(std::string_view(fresh.name)).Bind(fresh.avatar).Bind(fresh.country).Bind(
            NowSeconds());
        if (!ins.Run()) {
            Rollback();
            return std::nullopt;
        }
        // Read at once, because the ledger insert below replaces the connection's last row id.
        id = sqlite3_last_insert_rowid(db_);
        // The starting balance goes through AddBalance and the ledger instead of the INSERT, so a
        // new account's balance already equals the sum of its rows. When both amounts are 0 no
        // empty row is written.
        if ((options_.startCoins || options_.startDiamonds) &&
            (!AddBalance(id, options_.startCoins, options_.startDiamonds) ||
             !WriteLedger(id, options_.startCoins, options_.startDiamonds, "grant", 0))) {
            Rollback();
            return std::nullopt;
        }
        if (created) *created = true;
    }
    if (!st_->setToken.Bind(tokenHash).Bind(NowSeconds() + options_.sessionSeconds).Bind(id).Run() ||
        !st_->setLastLogin.Bind(NowSeconds()).Bind(id).Run()) {
        Rollback();
        return std::nullopt;
    }
    if (!Commit()) return std::nullopt;
    // Loaded after the commit, so a new account's record already shows its starting balance.
    return Load(id);
}

bool Storage::Exists(std::string_view kind, std::string_view externalId) {
    auto& f = st_->findAccount;
    ResetOnExit r{f};
    f.Bind(kind).Bind(externalId);
    return f.Step() == SQLITE_ROW;
}

std::optional<AccountRecord> Storage::Load(int64_t account) {
    auto& s = st_->loadAccount;
    ResetOnExit r{s};
    s.Bind(account);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return ReadAccount(s);
}

bool Storage::TokenMatches(int64_t account, const TokenHash& tokenHash) {
    auto& s = st_->getToken;
    ResetOnExit r{s};
    s.Bind(account);
    if (s.Step() != SQLITE_ROW) return false;
    auto stored = s.Blob(0);
    // An account without a token has a NULL hash, which arrives as an empty span and is refused
    // here. The test must come first, because the comparison below reads the full length from both
    // sides.
    if (stored.size() != tokenHash.size()) return false;
    bool same = CRYPTO_memcmp(stored.data(), tokenHash.data(), tokenHash.size()) == 0;
    // The expiry second itself is too late: a token that expires at 1000 passes at 999 and is
    // refused at 1000.
    return same && s.Int(1) > NowSeconds();
}

bool Storage::SetTokenHash(int64_t account, const TokenHash& tokenHash) {
    // Needs no Begin, since a single UPDATE is its own transaction. The row count makes an unknown
    // account return false.
    return st_->setToken.Bind(tokenHash).Bind(NowSeconds() + options_.sessionSeconds).Bind(account).Run() &&
           sqlite3_changes(db_) == 1;
}

Storage::Outcome Storage::Change(int64_t account, int64_t coinDelta, int64_t diamondDelta, std::string_view reason,
                                Balance* after) {
    if (!Begin()) return Outcome::Failed;
    if (!AddBalance(account, coinDelta, diamondDelta)) {
        Rollback();
        // AddBalance gives the same answer for a missing account and for one that cannot pay;
        // looking the account up tells them apart.
        return Load(account) ? Outcome::Insufficient : Outcome::NoAccount;
    }
    if (!WriteLedger(account, coinDelta, diamondDelta, reason, 0) || !Commit()) {
        Rollback();
        return Outcome::Failed;
    }
    if (after) {
        auto a = Load(account);
        if (a) *after = {a->coin, a->diamond};
    }
    return Outcome::Ok;
}

Storage::Outcome Storage::CreditGrant(std::string_view grantId, int64_t account, int64_t coins, int64_t diamonds,
                                     Balance* after, bool* credited) {
    if (credited) *credited = false;
    // A grant can only add. A negative amount would otherwise pass through AddBalance as a debit.
    if (coins < 0 || diamonds < 0) return Outcome::Failed;
    // Checked ahead of the insert, where an unknown account would break the foreign key and come
    // out as Failed instead of NoAccount.
    if (!Load(account)) return Outcome::NoAccount;
    if (!Begin()) return Outcome::Failed;
    if (!st_->insertGrant.Bind(grantId).Bind(account).Bind(coins).Bind(diamonds).Bind(NowSeconds()).Run()) {
        Rollback();
        return Outcome::Failed;
    }
    // INSERT OR IGNORE succeeds on a repeated grant id but changes no row, so the count separates
    // a new grant from a repeat. It must be read before AddBalance runs its own UPDATE.
    bool fresh = sqlite3_changes(db_) == 1;
    if (fresh && (!AddBalance(account, coins, diamonds) || !WriteLedger(account, coins, diamonds, "reward", 0))) {
        Rollback();
        return Outcome::Failed;
    }
    // A repeat has written nothing, so the transaction is simply dropped. The outcome is still Ok
    // and the caller gets the current balance.
    if (!fresh) {
        Rollback();
    } else if (!Commit()) {
        return Outcome::Failed;
    }
    if (credited) *credited = fresh;
    if (after) {
        auto a = Load(account);
        if (a) *after = {a->coin, a->diamond};
    }
    return Outcome::Ok;
}

int64_t Storage::StartGame(int mode, int64_t bet, int seats, std::span<const int64_t> payers, int64_t* poor) {
    if (poor) *poor = 0;
    // A negative bet would credit the payers. A bet of 0 is allowed and still writes a ledger row
    // and a held stake of 0 for each of them.
    if (bet < 0 || !Begin()) return 0;
    if (!st_->insertGame.Bind(int64_t{mode}).Bind(bet).Bind(int64_t{seats}).Bind(NowSeconds()).Run()) {
        Rollback();
        return 0;
    }
    int64_t game = sqlite3_last_insert_rowid(db_);
    // With a bet of 500 and two payers, each loses 500 and has 500 held. If the second cannot pay,
    // the rollback also returns the first one's coins and removes the game row. An account listed
    // twice breaks the key of held_stakes and undoes the start in the same way.
    for (int64_t account : payers) {
        if (!AddBalance(account, -bet, 0)) {
            if (poor) *poor = account;
            Rollback();
            return 0;
        }
        if (!WriteLedger(account, -bet, 0, "stake", game) ||
            !st_->holdStake.Bind(game).Bind(account).Bind(bet).Run()) {
            Rollback();
            return 0;
        }
    }
    return Commit() ? game : 0;
}

bool Storage::FinishGame(int64_t game, int64_t winnerAccount, int64_t pot, int seats,
                         std::span<const SeatOutcome> seatsOut, int64_t winExp, const DiceGame* dice) {
    if (!Begin()) return false;
    auto fail = [&] {
        Rollback();
        Log::Error("[DB] finishing game " + std::to_string(game) + " failed");
        return false;
    };
    // A game that is unknown, already finished or already refunded matches no row and stops here,
    // so its pot cannot be paid a second time.
    if (!st_->finishGame.Bind(NowSeconds()).Bind(winnerAccount).Bind(game).Run() || sqlite3_changes(db_) != 1)
        return fail();
    // The stakes left their accounts in StartGame, so dropping the rows moves no coins. The pot is
    // paid as the caller gives it and is not compared with the amounts held.
    if (!st_->releaseStakes.Bind(game).Run()) return fail();
    if (winnerAccount > 0 && pot > 0) {
        if (!AddBalance(winnerAccount, pot, 0) || !WriteLedger(winnerAccount, pot, 0, "pot", game)) return fail();
    }
    for (const auto& o : seatsOut) {
        // Seats without an account, such as robots, have no row to add statistics to.
        if (o.account <= 0) continue;
        // The seat's own flag and winnerAccount must agree before it counts as a win, so earnings
        // are recorded only for the account that was paid.
        bool won = o.won && o.account == winnerAccount;
        int64_t earn = won ? pot : 0;
        auto& s = st_->stats;
        // A seat that left without winning adds 1 to escapes and nothing to lose.
        s.Bind(int64_t{won}).Bind(int64_t{!won && !o.escaped}).Bind(int64_t{o.escaped});
        // Any won game with more than two seats goes to rank4_win, so a win at three seats counts
        // there too.
        s.Bind(int64_t{won && seats == 2}).Bind(int64_t{won && seats > 2}).Bind(earn).Bind(o.captures).Bind(o.account);
        if (!s.Run()) return fail();
        if (won && winExp > 0 && !st_->addExp.Bind(winExp).Bind(o.account).Run()) return fail();
    }
    if (dice) {
        const std::string seeds = JoinSeeds(dice->clientSeeds);
        auto& g = st_->insertDiceGame;
        g.Bind(game).Bind(std::string_view(dice->table)).Bind(std::string_view(dice->commit));
        if (!g.Bind(std::string_view(dice->seed)).Bind(std::string_view(seeds)).Run()) return fail();
        // Roll numbers must be unique within the game: a repeated one breaks the primary key, and
        // the whole finish is undone, payout included.
        for (const DiceRollRow& r : dice->rolls) {
            auto& s = st_->insertDiceRoll;
            s.Bind(game).Bind(r.roll).Bind(int64_t{r.seat}).Bind(r.account).Bind(int64_t{r.cheat}).Bind(int64_t{r.face});
            if (!s.Run()) return fail();
        }
    }
    return Commit();
}

std::optional<DiceGame> Storage::LoadDice(int64_t game) {
    DiceGame d;
    d.game = game;
    {
        auto& s = st_->loadDiceGame;
        ResetOnExit reset{s};
        s.Bind(game);
        if (s.Step() != SQLITE_ROW) return std::nullopt;
        d.table = s.Text(0);
        d.commit = s.Text(1);
        d.seed = s.Text(2);
        // The seat count comes from the games row, so that seats whose seeds were not stored still
        // get an empty entry.
        d.clientSeeds = SplitSeeds(s.Text(3), int(s.Int(4)));
    }
    auto& s = st_->loadDiceRolls;
    ResetOnExit reset{s};
    s.Bind(game);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) d.rolls.push_back({s.Int(0), int(s.Int(1)), s.Int(2), int(s.Int(3)), int(s.Int(4))});
    // Any other code means the rows broke off early, and a partial list of rolls is not returned.
    if (rc != SQLITE_DONE) return std::nullopt;
    return d;
}

// A face that never came up has no entry instead of a count of 0, and an account without rolls
// gives an empty list.
std::vector<DiceCount> Storage::DiceCountsOf(int64_t account) {
    std::vector<DiceCount> out;
    auto& s = st_->diceCounts;
    ResetOnExit reset{s};
    s.Bind(account);
    while (s.Step() == SQLITE_ROW) out.push_back({int(s.Int(0)), int(s.Int(1)), s.Int(2)});
    return out;
}

bool Storage::RefundStake(int64_t game, int64_t account, Balance* after) {
    if (!Begin()) return false;
    // Means that nothing is held. It cannot be 0, because a game with no bet holds stakes of 0.
    int64_t amount = -1;
    {
        auto& s = st_->heldOne;
        ResetOnExit r{s};
        s.Bind(game).Bind(account);
        if (s.Step() == SQLITE_ROW) amount = s.Int(0);
    }
    // Deleting the held row in the same transaction as the payment keeps a second call from paying
    // again: it finds no row and fails on the amount.
    if (amount < 0 || !st_->releaseOne.Bind(game).Bind(account).Run() || !AddBalance(account, amount, 0) ||
        !WriteLedger(account, amount, 0, "refund", game) || !Commit()) {
        Rollback();
        return false;
    }
    if (after) {
        auto a = Load(account);
        if (a) *after = {a->coin, a->diamond};
    }
    return true;
}

// Takes every game whose finished is NULL, including one being played right now, so it must run
// before the first StartGame.
int Storage::RefundUnfinishedGames() {
    // The numbers are collected first, so no read of games is still open while the loop below
    // updates that table.
    std::vector<int64_t> games;
    {
        auto& s = st_->openGames;
        ResetOnExit r{s};
        while (s.Step() == SQLITE_ROW) games.push_back(s.Int(0));
    }
    int refunded = 0;
    for (int64_t game : games) {
        if (!Begin()) break;
        std::vector<std::pair<int64_t, int64_t>> held;
        {
            auto& s = st_->heldOf;
            ResetOnExit r{s};
            s.Bind(game);
            while (s.Step() == SQLITE_ROW) held.emplace_back(s.Int(0), s.Int(1));
        }
        bool ok = true;
        for (auto [account, amount] : held) {
            // Once one step has failed, the short circuit skips the remaining accounts and the
            // game is rolled back as a whole.
            ok = ok && AddBalance(account, amount, 0) && WriteLedger(account, amount, 0, "refund", game);
        }
        // markRefunded also sets finished, so the game is not picked up again and FinishGame will
        // refuse it. A game with no stakes left is closed in the same way.
        ok = ok && st_->releaseStakes.Bind(game).Run() && st_->markRefunded.Bind(NowSeconds()).Bind(game).Run();
        if (!ok || !Commit()) {
            Rollback();
            Log::Error("[DB] refunding game " + std::to_string(game) + " failed");
            // The failed game stays open and is tried again at the next call, while the others
            // still get their refunds.
            continue;
        }
        // Counts stakes, not games: one game with 4 stakes and one with 2 give 6.
        refunded += int(held.size());
    }
    return refunded;
}

bool Storage::UpdateProfile(int64_t account, std::string_view name, const Avatar& avatar, int64_t country) {
    // SQLite counts a matched row as changed even when the values are the same, so saving an
    // unchanged profile returns true.
    return st_->updateProfile.Bind(name).Bind(avatar).Bind(country).Bind(account).Run() && sqlite3_changes(db_) == 1;
}

int64_t Storage::UnbalancedAccounts() {
    auto& s = st_->unbalanced;
    ResetOnExit r{s};
    // A failed query gives -1, so 0 really means that every balance agrees. A grant of 1000
    // followed by a stake of -100 agrees with a balance of 900, even while that stake is held.
    return s.Step() == SQLITE_ROW ? s.Int(0) : -1;
}

// Oldest row first, with game 0 for changes made outside a game.
std::vector<LedgerRow> Storage::LedgerOf(int64_t account) {
    std::vector<LedgerRow> rows;
    auto& s = st_->ledgerOf;
    ResetOnExit r{s};
    s.Bind(account);
    while (s.Step() == SQLITE_ROW) rows.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Text(4), s.Int(5)});
    return rows;
}

int64_t Storage::HeldStakes(int64_t account) {
    auto& s = st_->heldStakes;
    ResetOnExit r{s};
    s.Bind(account);
    // The sum covers all games the account has stakes in and is 0 when there are none.
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

}  // namespace ludo
