#pragma once
// The analytics client: usage periods, the account and named events are queued in a file in the user
// data folder and sent to the service platform in batches ("Stat.Events"). A batch leaves the file only
// once the platform answered it; a retried batch keeps its id, so the platform counts it once.
#include "foundation/json/Json.h"
#include "platform/service/ArdoCenter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

class AnalyticsQueue {
public:
    using Sender = std::function<void(const std::string& a, const JObjectPtr& p, ArdoCenter::ApiCallback cb)>;
    struct Settings {
        std::string file;            // where the queue is kept
        size_t batchSize = 100;      // events per upload at most
        double flushSeconds = 10;    // a smaller batch waits this long for company
        double retrySeconds = 15;    // after a network failure
        Sender send;                 // default: ArdoCenter's RequestAPI
    };

    explicit AnalyticsQueue(Settings settings);

    // Identity sent with every batch.
    std::string AppID;
    std::string UDID;

    void Add(const std::string& name, const JObjectPtr& params);
    void Update(double deltaSeconds);

    size_t Pending() const { return pending_.size(); }
    bool InFlight() const { return batchId_.has_value(); }

private:
    void Save();
    void Load();
    void Send();

    Settings settings_;
    std::vector<JObjectPtr> pending_;
    std::optional<std::string> batchId_;
    std::vector<JObjectPtr> batch_;
    bool awaiting_ = false;
    double sinceFlush_ = 0;
    double retryIn_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ludo
