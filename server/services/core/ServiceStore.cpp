/*
 * Keeps sessions, logs, statistics, orders and redeem codes in SQLite through one connection,
 * which the constructor opens and prepares and the destructor closes. Stmt turns failed prepares
 * and steps into exceptions, and Transaction rolls back unless Commit succeeded, so an early
 * return leaves no partial write. PayOrder, MarkDelivered and UseCode also place a Durable ahead
 * of their transaction. An order moves from 'created' through 'paid' to 'delivered'; checks on
 * that state, primary keys and sqlite3_changes tell a repeated request from a first one.
 */
#include "server/services/core/ServiceStore.h"

#include <sqlite3.h>

#include <stdexcept>

namespace ludo::services {

namespace {

// Owns one prepared statement for a scope. Parameters count from 1 and result columns from 0, as
// in SQLite. A Stmt declared after a Transaction is finalized before that transaction ends its
// scope.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare leaves s_ null, so there is nothing to finalize even though the
        // destructor does not run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string need not outlive the
        // call.
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // True means a row is ready for Int and Text, false that the statement has finished; other
    // results, such as a violated key, throw.
    bool Step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
        return false;
    }
    // Executes a write and readies the statement for the next values, so a loop can reuse it.
    // Cleared parameters become NULL and must all be bound again. The reset does not alter
    // sqlite3_changes, which callers read right afterwards.
    void Run() {
        Step();
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    int64_t Int(int c) const { return sqlite3_column_int64(s_, c); }
    std::string Text(int c) const {
        // The text is fetched before its byte count because the fetch may convert the value and
        // change its length. NULL becomes an empty string.
        auto* t = sqlite3_column_text(s_, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s_, c))) : "";
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite commit: ") + sqlite3_errmsg(db_));
        // Set only once COMMIT has succeeded; after a failed one the exception unwinds into the
        // destructor, which still rolls back.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// Payment and code-use commits wait for the disk.
class Durable {
public:
    // SQLite does not change this setting inside a transaction, so a Durable must be declared
    // before its Transaction. Reverse destruction then ends the transaction before NORMAL returns.
    explicit Durable(sqlite3* db) : db_(db) { sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr); }
    ~Durable() { sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); }

private:
    sqlite3* db_;
};

// Runs at each open and leaves existing tables as they are, so an edited column list does not
// reach an older file. Several inserts name no columns and depend on the order given here.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS sessions(sid TEXT PRIMARY KEY, udid TEXT, app_id TEXT, pkg_type TEXT,
  pkg_version TEXT, info TEXT, started INTEGER, last_alive INTEGER);
CREATE TABLE IF NOT EXISTS logs(id INTEGER PRIMARY KEY, sid TEXT, type TEXT, time INTEGER, uid TEXT,
  name TEXT, body TEXT);
CREATE TABLE IF NOT EXISTS stat_batches(batch TEXT PRIMARY KEY, udid TEXT, app_id TEXT, received INTEGER);
CREATE TABLE IF NOT EXISTS stat_events(id INTEGER PRIMARY KEY, batch TEXT, name TEXT, time INTEGER, params TEXT);
CREATE TABLE IF NOT EXISTS orders(order_id TEXT PRIMARY KEY, app_id TEXT, udid TEXT, uid TEXT,
  product_id INTEGER, count INTEGER, pay_type TEXT, state TEXT, created INTEGER, paid INTEGER);
CREATE TABLE IF NOT EXISTS codes(code TEXT PRIMARY KEY, coins INTEGER, diamonds INTEGER);
CREATE TABLE IF NOT EXISTS code_uses(code TEXT, account TEXT, time INTEGER, PRIMARY KEY(code, account));
CREATE TABLE IF NOT EXISTS code_grants(code TEXT, account TEXT, grant_id TEXT UNIQUE, coins INTEGER,
  diamonds INTEGER, PRIMARY KEY(code, account));
)";

}  // namespace

ServiceStore::ServiceStore(const std::string& path) {
    // NOMUTEX drops SQLite's own lock on the connection: two threads must not use one store at the
    // same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // its error text is copied first because it goes with the handle.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + error);
    }
    // Waits up to two seconds for another connection's lock; set first so that the statements
    // below have it too.
    sqlite3_busy_timeout(db_, 2000);
    Exec("PRAGMA journal_mode=WAL;");
    // Logs and heartbeats survive a crash of the process; payments and code uses also one of the machine
    // (see Durable).
    Exec("PRAGMA synchronous=NORMAL;");
    Exec(kSchema);
}

ServiceStore::~ServiceStore() { sqlite3_close(db_); }

void ServiceStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + text);
    }
}

void ServiceStore::AddReport(const std::vector<SessionOpen>& opens, const std::vector<LogRecord>& logs) {
    Transaction tx(db_);
    Stmt open(db_, "INSERT OR IGNORE INTO sessions VALUES(?,?,?,?,?,?,?,?)");
    // The start time is bound twice, since a new session was last alive when it began. Logs carry
    // no foreign key, so their session need not be known.
    for (const auto& s : opens)
        open.Bind(1, s.sid).Bind(2, s.udid).Bind(3, s.appId).Bind(4, s.pkgType).Bind(5, s.pkgVersion)
            .Bind(6, s.info).Bind(7, s.started).Bind(8, s.started).Run();
    Stmt log(db_, "INSERT INTO logs(sid, type, time, uid, name, body) VALUES(?,?,?,?,?,?)");
    for (const auto& l : logs)
        log.Bind(1, l.sid).Bind(2, l.type).Bind(3, l.time).Bind(4, l.uid).Bind(5, l.name).Bind(6, l.body).Run();
    tx.Commit();
}

bool ServiceStore::TouchSession(const std::string& sid, int64_t now) {
    Stmt s(db_, "UPDATE sessions SET last_alive = ? WHERE sid = ?");
    s.Bind(1, now).Bind(2, sid).Run();
    return sqlite3_changes(db_) > 0;
}

// The batch row and its events commit together. If an event fails, the batch id is rolled back
// too, and a retry is not mistaken for a duplicate.
bool ServiceStore::AddStatBatch(const std::string& batch, const std::string& udid, const std::string& appId,
                                const std::vector<StatRecord>& events) {
    Transaction tx(db_);
    Stmt b(db_, "INSERT OR IGNORE INTO stat_batches VALUES(?,?,?,strftime('%s','now'))");
    b.Bind(1, batch).Bind(2, udid).Bind(3, appId).Run();
    // Zero changes means the primary key already held this batch and the insert was ignored.
    if (sqlite3_changes(db_) == 0) return false;
    Stmt e(db_, "INSERT INTO stat_events(batch, name, time, params) VALUES(?,?,?,?)");
    for (const auto& ev : events) e.Bind(1, batch).Bind(2, ev.name).Bind(3, ev.time).Bind(4, ev.params).Run();
    tx.Commit();
    return true;
}

// An order id that already exists violates the primary key and throws. The literals take no
// parameter number, so the creation time is parameter 8.
void ServiceStore::CreateOrder(const OrderRecord& o, int64_t now) {
    Stmt s(db_, "INSERT INTO orders VALUES(?,?,?,?,?,?,?,'created',?,0)");
    s.Bind(1, o.orderId).Bind(2, o.appId).Bind(3, o.udid).Bind(4, o.uid).Bind(5, o.productId).Bind(6, o.count)
        .Bind(7, o.payType).Bind(8, now).Run();
}

ServiceStore::PayResult ServiceStore::PayOrder(const std::string& orderId, int64_t now) {
    Durable durable(db_);
    Transaction tx(db_);
    Stmt q(db_, "SELECT state FROM orders WHERE order_id = ?");
    q.Bind(1, orderId);
    if (!q.Step()) return PayResult::Unknown;
    // This covers 'delivered' as well, so a repeated payment notice cannot turn a delivered order
    // back into a paid one.
    if (q.Text(0) != "created") return PayResult::AlreadyPaid;
    Stmt u(db_, "UPDATE orders SET state = 'paid', paid = ? WHERE order_id = ?");
    u.Bind(1, now).Bind(2, orderId).Run();
    tx.Commit();
    return PayResult::Paid;
}

// Reading changes no state: an order is returned again until MarkDelivered moves it on. The order
// id settles ties between equal payment times.
std::vector<PaidOrder> ServiceStore::PaidOrders(const std::string& appId, const std::string& udid,
                                                const std::string& uid) {
    std::vector<PaidOrder> out;
    Stmt q(db_, "SELECT order_id, product_id, count FROM orders WHERE state = 'paid' AND app_id = ? AND udid = ? "
                "AND uid = ? ORDER BY paid, order_id LIMIT 100");
    q.Bind(1, appId).Bind(2, udid).Bind(3, uid);
    while (q.Step()) out.push_back({q.Text(0), q.Int(1), q.Int(2)});
    return out;
}

int ServiceStore::MarkDelivered(const std::string& appId, const std::string& udid, const std::string& uid,
                                const std::vector<std::string>& orderIds) {
    Durable durable(db_);
    Transaction tx(db_);
    int changed = 0;
    Stmt u(db_, "UPDATE orders SET state = 'delivered' WHERE order_id = ? AND state = 'paid' AND app_id = ? "
                "AND udid = ? AND uid = ?");
    for (const auto& id : orderIds) {
        u.Bind(1, id).Bind(2, appId).Bind(3, udid).Bind(4, uid).Run();
        // An id listed twice counts once, because the first update already took it out of 'paid'.
        // With A paid and B only created, the list A, A, B yields 1.
        changed += sqlite3_changes(db_);
    }
    tx.Commit();
    return changed;
}

bool ServiceStore::HasPaid(const std::string& appId, const std::string& udid, const std::string& uid, int64_t productId) {
    Stmt q(db_, "SELECT 1 FROM orders WHERE state IN ('paid', 'delivered') AND app_id = ? AND udid = ? AND uid = ? "
                "AND product_id = ? LIMIT 1");
    q.Bind(1, appId).Bind(2, udid).Bind(3, uid).Bind(4, productId);
    return q.Step();
}

// Replaces the amounts of an existing code but leaves its recorded uses, so an account that used
// it before does not get a fresh grant.
void ServiceStore::AddCode(const std::string& code, int64_t coins, int64_t diamonds) {
    Stmt s(db_, "INSERT OR REPLACE INTO codes VALUES(?,?,?)");
    s.Bind(1, code).Bind(2, coins).Bind(3, diamonds).Run();
}

// Looks up the code, claims it for the account, then records the grant. Say a code worth 500 coins
// is used with grant id g1 and later raised to 800: the same account calling with g2 gets Again,
// 500 coins and g1, and g2 is dropped.
ServiceStore::CodeUse ServiceStore::UseCode(const std::string& code, const std::string& account, int64_t now,
                                            const std::string& newGrantId) {
    Durable durable(db_);
    Transaction tx(db_);
    Stmt q(db_, "SELECT coins, diamonds FROM codes WHERE code = ?");
    q.Bind(1, code);
    if (!q.Step()) return {CodeUse::Unknown, 0, 0, {}};
    CodeUse use{CodeUse::Granted, q.Int(0), q.Int(1), newGrantId};
    Stmt u(db_, "INSERT OR IGNORE INTO code_uses VALUES(?,?,?)");
    // The key of code and account admits one use per account, so the insert itself decides whether
    // this is the first.
    u.Bind(1, code).Bind(2, account).Bind(3, now).Run();
    if (sqlite3_changes(db_) == 0) {
        // The grant is handed out as it was first made, even when the operator changed the code since.
        Stmt g(db_, "SELECT grant_id, coins, diamonds FROM code_grants WHERE code = ? AND account = ?");
        g.Bind(1, code).Bind(2, account);
        // A recorded use without a grant row has nothing to hand out again.
        if (!g.Step()) return {CodeUse::Used, 0, 0, {}};
        return {CodeUse::Again, g.Int(1), g.Int(2), g.Text(0)};
    }
    // Saved in the same transaction as the use, so a use made here cannot remain without its
    // grant. A grant id already taken throws and undoes both.
    Stmt g(db_, "INSERT INTO code_grants VALUES(?,?,?,?,?)");
    g.Bind(1, code).Bind(2, account).Bind(3, newGrantId).Bind(4, use.coins).Bind(5, use.diamonds).Run();
    tx.Commit();
    return use;
}

void ServiceStore::Report(std::ostream& out, int recentSessions) {
    out << "recent sessions:\n";
    Stmt s(db_, "SELECT sid, udid, pkg_type, pkg_version, started, last_alive, "
                "(SELECT COUNT(*) FROM logs WHERE logs.sid = sessions.sid) FROM sessions "
                "ORDER BY started DESC, sid LIMIT ?");
    // The same limit serves sessions and logs; SQLite reads a negative one as no limit.
    s.Bind(1, static_cast<int64_t>(recentSessions));
    while (s.Step())
        out << "  session " << s.Text(0) << " udid=" << s.Text(1) << " pkg=" << s.Text(2) << " " << s.Text(3)
            << " started=" << s.Int(4) << " alive=" << s.Int(5) << " logs=" << s.Int(6) << "\n";
    out << "recent logs:\n";
    // Ids grow with insertion, so this lists the latest stored logs, whatever time they carry.
    Stmt r(db_, "SELECT sid, type, time, uid, name FROM logs ORDER BY id DESC LIMIT ?");
    r.Bind(1, static_cast<int64_t>(recentSessions));
    while (r.Step()) {
        out << "  " << r.Text(1) << " sid=" << r.Text(0) << " time=" << r.Int(2);
        if (!r.Text(3).empty()) out << " uid=" << r.Text(3);
        if (!r.Text(4).empty()) out << " name=" << r.Text(4);
        out << "\n";
    }
    out << "logs by type:\n";
    Stmt l(db_, "SELECT type, COUNT(*) FROM logs GROUP BY type ORDER BY type");
    while (l.Step()) out << "  " << l.Text(0) << " " << l.Int(1) << "\n";
    out << "events by name:\n";
    Stmt e(db_, "SELECT name, COUNT(*) FROM stat_events GROUP BY name ORDER BY name");
    while (e.Step()) out << "  " << e.Text(0) << " " << e.Int(1) << "\n";
    out << "orders by state:\n";
    Stmt o(db_, "SELECT state, COUNT(*) FROM orders GROUP BY state ORDER BY state");
    while (o.Step()) out << "  " << o.Text(0) << " " << o.Int(1) << "\n";
}

}  // namespace ludo::services
