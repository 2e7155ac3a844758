#pragma once
// Carries what the service platform owes the player to the game server's ledger. The platform hands
// out grants it signed (a redeem code's coins and diamonds, the goods of paid orders); the game server
// checks the signature and credits each grant once ("User.RedeemGrant"); the client never names an
// amount itself. Paid orders stay listed by the platform until Acknowledge, so an answer lost on its
// way, or a client that stops between payment and delivery, loses nothing.
//
//     GrantRedeemer redeemer([](const std::string& action, JObjectPtr p, GrantRedeemer::GameDone done) {
//         NetworkModule::Ins().Req(action, p, [done](RPCResp r) { done(r.Error, r.Ret); });
//     });
//     redeemer.UseCode(code, lang, [](const GrantRedeemer::Credit& c) {
//         if (c.error) return ShowTip(*c.error);          // the platform's or the game server's text
//         if (!c.credited) return ShowTip(alreadyUsed);   // this account had the code before
//         SetBalances(c.coin, c.diamond);                 // c.coins and c.diamonds came in now
//     });
//     redeemer.DeliverOrders([&](const GrantRedeemer::Delivery& d) {
//         Apply(d.goods);                                 // remove-ads and other goods the client holds
//         redeemer.Acknowledge(d.orderIds, nullptr);      // only what was applied
//     });
#include "foundation/json/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

class GrantRedeemer {
public:
    static constexpr const char* Action = "User.RedeemGrant";

    // The game server's answer: an error text, or the result.
    using GameDone = std::function<void(const std::optional<std::string>& error, JTokenPtr result)>;
    // One request to the game server (the client's network session).
    using GameCall = std::function<void(const std::string& action, JObjectPtr param, GameDone done)>;

    explicit GrantRedeemer(GameCall call);

    struct Credit {
        std::optional<std::string> error;  // shown as it stands; nothing was credited
        bool credited = false;             // false: the grant was credited before (a code used again)
        int64_t coins = 0;                 // credited now
        int64_t diamonds = 0;
        int64_t coin = 0;                  // the balances afterwards
        int64_t diamond = 0;
    };
    // "Client.UseRedeemCode" with the platform's current user, then the grant it answered with.
    void UseCode(const std::string& code, const std::string& lang, std::function<void(const Credit&)> done);

    struct Delivery {
        std::optional<std::string> error;   // the orders listed before the failure were still credited
        std::vector<std::string> orderIds;  // credited (now or before): acknowledge them once applied
        JArrayPtr goods = JArray::New();    // every good of those orders, each repeated by its count
        int64_t coins = 0;                  // credited now
        int64_t diamonds = 0;
        std::optional<int64_t> coin;        // the balances after the last credit, when there was one
        std::optional<int64_t> diamond;
    };
    // "Order.GetPayResult", then each order's grant in turn; an order whose credit fails stays listed.
    void DeliverOrders(std::function<void(const Delivery&)> done);
    // "Order.Delivered": the platform stops listing these orders. done(false) when it could not be told;
    // they are then listed again and credit nothing the second time.
    void Acknowledge(const std::vector<std::string>& orderIds, std::function<void(bool)> done);

private:
    struct Run;
    static void Next(const GameCall& call, std::shared_ptr<Run> run);
    GameCall call_;
};

}  // namespace ludo
