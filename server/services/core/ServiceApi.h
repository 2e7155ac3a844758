#pragma once
// The "/api" actions of the service platform. Every answer is one JSON object: {"P": result} on
// success, {"E": text} on any failure, including input that is not what the action takes.
//
//     ServiceStore store("services.db");
//     ServiceApi api(store, settings);
//     std::string answer = api.HandleBody("A=Client.Alive&P=%7B%22sessionId%22%3A%22...%22%7D");
#include "foundation/json/Json.h"
#include "server/services/core/FormRequest.h"
#include "server/services/core/ServiceStore.h"
#include "server/services/grant/RewardGrant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ludo::services {

class ServiceApi {
public:
    struct Settings {
        int32_t hbTime = 60;                      // heartbeat period handed to every report
        JObjectPtr config = JObject::New();       // the remote configuration handed to every report
        JArrayPtr products = JArray::New();       // the product list of "Order.GetList"
        std::function<int64_t()> now;             // Unix seconds; the system clock when empty
        std::function<std::string()> newOrderId;  // 32 hex digits; random when empty
        std::function<std::string()> newGrantId;  // 32 hex digits; random when empty
        // Signs the coins and diamonds of redeem codes and paid orders for the game server, which holds
        // the same secret (at least 16 bytes; never logged). Without it both are refused.
        std::string grantSecret;
        int64_t grantSeconds = RewardGrant::Lifetime;  // how long a handed-out grant stays good
    };

    ServiceApi(ServiceStore& store, Settings settings);

    // A whole form body: the parsed request's answer, or {"E"} when the form itself is bad.
    std::string HandleBody(std::string_view body);
    std::string Handle(const ApiRequest& request);

    // The product list from a data file: a JSON array of products with "id" (integer), "name",
    // "payload" ([["diamond", 100], ...]), "usPrice", "cnPrice", "order", "info". Throws on a bad file.
    static JArrayPtr LoadProducts(const std::string& path);

private:
    JTokenPtr Report(const JObjectPtr& p);
    JTokenPtr Alive(const JObjectPtr& p);
    JTokenPtr RedPoint(const JObjectPtr& p);
    JTokenPtr UseRedeemCode(const JObjectPtr& p);
    JTokenPtr OrderList(const JObjectPtr& p);
    JTokenPtr CreateOrder(const JObjectPtr& p);
    JTokenPtr ConfirmTestPay(const JObjectPtr& p);
    JTokenPtr PayResult(const JObjectPtr& p);
    JTokenPtr Delivered(const JObjectPtr& p);
    JObjectPtr SignedGrant(const std::string& id, int64_t account, int64_t coins, int64_t diamonds) const;
    JTokenPtr Restore(const JObjectPtr& p);
    JTokenPtr StatEvents(const JObjectPtr& p);
    JObjectPtr Product(int64_t id) const;
    int64_t Now() const;

    ServiceStore& store_;
    Settings settings_;
};

}  // namespace ludo::services
