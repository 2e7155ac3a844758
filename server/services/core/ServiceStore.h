#pragma once
// The service platform's records in one SQLite file (WAL): sessions and their logs, analytics event
// batches, pay orders and redeem codes. Every write that belongs together is one transaction.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct sqlite3;

namespace ludo::services {

struct SessionOpen {
    std::string sid, udid, appId, pkgType, pkgVersion, info;
    int64_t started = 0;
};
struct LogRecord {
    std::string sid, type, uid, name, body;
    int64_t time = 0;
};
struct StatRecord {
    std::string name, params;
    int64_t time = 0;
};
struct OrderRecord {
    std::string orderId, appId, udid, uid, payType;
    int64_t productId = 0;
    int64_t count = 1;
};
struct PaidOrder {
    std::string orderId;
    int64_t productId = 0;
    int64_t count = 0;
};

class ServiceStore {
public:
    // Opens or creates the file (":memory:" for a throwaway one); throws std::runtime_error when it cannot.
    explicit ServiceStore(const std::string& path);
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    // One upload of session logs; a session already known keeps its first record.
    void AddReport(const std::vector<SessionOpen>& opens, const std::vector<LogRecord>& logs);
    // False for a session never opened.
    bool TouchSession(const std::string& sid, int64_t now);

    // A batch id seen before adds nothing and returns false, so a retried upload counts once.
    bool AddStatBatch(const std::string& batch, const std::string& udid, const std::string& appId,
                      const std::vector<StatRecord>& events);

    void CreateOrder(const OrderRecord& order, int64_t now);
    enum class PayResult { Paid, AlreadyPaid, Unknown };
    PayResult PayOrder(const std::string& orderId, int64_t now);
    // The paid orders of this device and account that the client has not acknowledged yet, oldest
    // payment first, at most 100 (the rest on a later query): an answer lost on its way hands them out again.
    std::vector<PaidOrder> PaidOrders(const std::string& appId, const std::string& udid, const std::string& uid);
    // The client applied these orders' goods: they are delivered and not handed out again. Ids that are
    // not paid orders of this device and account are passed over. Returns how many changed.
    int MarkDelivered(const std::string& appId, const std::string& udid, const std::string& uid,
                      const std::vector<std::string>& orderIds);

    // Whether this device and account ever paid for the product (for restoring a lasting purchase).
    bool HasPaid(const std::string& appId, const std::string& udid, const std::string& uid, int64_t productId);

    void AddCode(const std::string& code, int64_t coins, int64_t diamonds);
    struct CodeUse {
        // Granted: first use, under the new grant id. Again: this account used the code before and gets
        // its grant once more (the game server pays a grant id once). Used: a use from before grants.
        enum { Granted, Again, Unknown, Used } outcome;
        int64_t coins = 0;
        int64_t diamonds = 0;
        std::string grantId;
    };
    CodeUse UseCode(const std::string& code, const std::string& account, int64_t now, const std::string& newGrantId);

    // Recent sessions and logs, log counts by type, event counts by name, orders by state.
    void Report(std::ostream& out, int recentSessions = 20);

private:
    void Exec(const char* sql);
    sqlite3* db_ = nullptr;
};

}  // namespace ludo::services
