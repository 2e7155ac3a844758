/*
 * Carries grants from the service platform to the game server in two steps: a platform request
 * made with the current player's identity, then a game call that passes on the grant it answered
 * with. A redeem code takes this path once, while paid orders take it one after another, sharing
 * one run object that collects the outcome. The caller hears back through a single callback, with
 * failures as text. The order ids collected there are what the caller later hands back to
 * Acknowledge.
 */
#include "platform/service/GrantRedeemer.h"

#include "foundation/log/Log.h"
#include "platform/service/ArdoCenter.h"

namespace ludo {
namespace {

// The identity every service call of the current player carries.
JObjectPtr Who() {
    // Without an AppConfig or a current user the fields go out as empty strings, so the request is
    // still made. Each call builds a new object, which lets callers add or remove fields freely.
    ArdoCenter& centre = ArdoCenter::Ins();
    auto p = JObject::New();
    p->Add("appId", centre.AppConfig ? centre.AppConfig->AppID() : "");
    p->Add("pkgType", centre.AppConfig ? centre.AppConfig->PkgType() : "");
    p->Add("udid", centre.AppConfig ? centre.AppConfig->UDID() : "");
    p->Add("uid", centre.CurUid.value_or(""));
    return p;
}

// The network error wins when both are set: "timeout" with "bad code" gives "timeout". With
// neither set the text is empty, so callers check for a failure first.
std::string ServiceError(const std::optional<std::string>& netErr, const std::optional<std::string>& err) {
    return netErr ? *netErr : err.value_or("");
}

}  // namespace

GrantRedeemer::GrantRedeemer(GameCall call) : call_(std::move(call)) {}

void GrantRedeemer::UseCode(const std::string& code, const std::string& lang, std::function<void(const Credit&)> done) {
    JObjectPtr p = Who();
    // This request goes out without the device id that the two order calls send.
    p->Remove("udid");
    p->Add("code", code);
    p->Add("lang", lang);
    GameCall call = call_;
    ArdoCenter::Ins().RequestAPI(
        "Client.UseRedeemCode", p,
        [call, done](const std::optional<std::string>& netErr, const std::optional<std::string>& err, JTokenPtr ret) {
            Credit credit;
            if (netErr || err) {
                credit.error = ServiceError(netErr, err);
                return done(credit);
            }
            JTokenPtr grant;
            // The answer is read as a list of pairs, such as [["grant", {"coins": 50}]]. Entries
            // that are not arrays are skipped, and the loop runs to the end, so the last "grant"
            // wins.
            if (ret && ret->IsArray())
                for (const JTokenPtr& reward : *ret->AsArray())
                    if (reward->IsArray() && (*reward)[0]->OptString() == "grant") grant = (*reward)[1];
            if (!grant || !grant->IsObject()) {
                Log::Error("[Grant] the redeem answer carries no grant");
                credit.error = "Response format error!";
                return done(credit);
            }
            auto param = JObject::New();
            param->Add("grant", grant);
            call(Action, param, [done, grant](const std::optional<std::string>& error, JTokenPtr result) {
                Credit c;
                if (error) c.error = *error;
                else if (!result || !result->IsObject()) c.error = "Response format error!";
                // Leaving here keeps credited false and all amounts at 0, so a failure never
                // reports coins.
                if (c.error) return done(c);
                c.credited = (*result)["credited"]->OptBool(false);
                // The amounts come from the grant but count only if this call credited it. With a
                // grant of 50 coins and a balance of 120 afterwards, a first use reports coins 50
                // and coin 120; a repeated use reports coins 0 and coin 120.
                if (c.credited) {
                    c.coins = (*grant)["coins"]->OptLong(0);
                    c.diamonds = (*grant)["diamonds"]->OptLong(0);
                }
                c.coin = (*result)["coin"]->OptLong(0);
                c.diamond = (*result)["diamond"]->OptLong(0);
                done(c);
            });
        });
}

// The state of one DeliverOrders call. The pending callbacks share ownership of it, so it lives
// until the last of them is released; next is the index of the order to take up next.
struct GrantRedeemer::Run {
    JArrayPtr orders;
    int32_t next = 0;
    Delivery delivery;
    std::function<void(const Delivery&)> done;
};

void GrantRedeemer::DeliverOrders(std::function<void(const Delivery&)> done) {
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    // Answers may come after the redeemer is gone: they hold copies, never the redeemer.
    ArdoCenter::Ins().RequestAPI(
        "Order.GetPayResult", Who(),
        [call = call_, run](const std::optional<std::string>& netErr, const std::optional<std::string>& err, JTokenPtr ret) {
            if (netErr || err) {
                run->delivery.error = ServiceError(netErr, err);
                return run->done(run->delivery);
            }
            // An answer that is not an array counts as no orders: done then gets an empty delivery
            // without an error.
            run->orders = ret && ret->IsArray() ? ret->AsArray() : JArray::New();
            Next(call, run);
        });
}

// One order at a time, in the platform's order, so balances come back in the order they were paid.
void GrantRedeemer::Next(const GameCall& call, std::shared_ptr<Run> run) {
    // The end of the list is the only successful way out, and it reports everything gathered on
    // the way.
    if (run->next >= run->orders->Count()) return run->done(run->delivery);
    // The index moves on before the order is handled, so every later call of Next, from here or
    // from an answer, takes the following order.
    JTokenPtr order = (*run->orders)[run->next++];
    std::string id = (*order)["orderId"]->OptString();
    if (id.empty()) return Next(call, run);  // nothing to acknowledge it by
    // Runs only once the order needs no more crediting, so an id in the delivery means it may be
    // acknowledged. Two goods with a count of 3 add six entries; a count of 0 adds none, yet the
    // id is still listed.
    auto applied = [run, order, id] {
        run->delivery.orderIds.push_back(id);
        JArrayPtr payload = (*order)["payload"]->OptArray();
        for (int32_t n = 0, count = (*order)["count"]->OptInt(1); n < count; ++n)
            for (const JTokenPtr& good : *payload) run->delivery.goods->Add(good);
    };
    JTokenPtr grant = (*order)["grant"];
    // An order without a grant object has nothing to credit, so its goods are delivered without
    // asking the game server.
    if (!grant->IsObject()) {
        applied();
        return Next(call, run);
    }
    auto param = JObject::New();
    param->Add("grant", grant);
    call(Action, param, [call, run, grant, applied](const std::optional<std::string>& error, JTokenPtr result) {
        if (error || !result || !result->IsObject()) {
            // The order stays listed; later ones wait too, so nothing is acknowledged out of turn.
            run->delivery.error = error.value_or("Response format error!");
            return run->done(run->delivery);
        }
        applied();
        // A grant credited earlier still lists its order and goods but adds no amounts. With
        // orders of 100 and 50 coins, the second credited before, the delivery has both ids and
        // coins 100.
        if ((*result)["credited"]->OptBool(false)) {
            run->delivery.coins += (*grant)["coins"]->OptLong(0);
            run->delivery.diamonds += (*grant)["diamonds"]->OptLong(0);
        }
        // Balances are replaced, not summed, so the values of the last answered order remain.
        run->delivery.coin = (*result)["coin"]->OptLong(0);
        run->delivery.diamond = (*result)["diamond"]->OptLong(0);
        Next(call, run);
    });
}

void GrantRedeemer::Acknowledge(const std::vector<std::string>& orderIds, std::function<void(bool)> done) {
    // Nothing to acknowledge counts as success and sends no request; done runs before this method
    // returns.
    if (orderIds.empty()) {
        if (done) done(true);
        return;
    }
    JObjectPtr p = Who();
    auto ids = JArray::New();
    for (const auto& id : orderIds) ids->Add(JToken::Create(id));
    p->Add("orderIds", ids);
    ArdoCenter::Ins().RequestAPI(
        "Order.Delivered", p,
        [done](const std::optional<std::string>& netErr, const std::optional<std::string>& err, JTokenPtr) {
            if (netErr || err) Log::Error("[Grant] Order.Delivered failed: " + ServiceError(netErr, err));
            if (done) done(!netErr && !err);
        });
}

}  // namespace ludo
