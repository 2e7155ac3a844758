/*
 * Answers the actions of the service platform: HandleBody parses the form, Handle finds the
 * action's method in a table, and the method's result or exception becomes one JSON answer. The
 * methods read their parameters through the small helpers at the top, which throw BadInput, so an
 * action checks its input before it writes to the store. Coins and diamonds leave as signed grants
 * from SignedGrant, for redeem codes and for paid orders alike. An order runs through CreateOrder,
 * ConfirmTestPay, PayResult and Delivered in that order. The product list, the configuration and
 * the secret are shared by all actions and stay as the constructor left them.
 */
#include "server/services/core/ServiceApi.h"

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ludo::services {

namespace {

// Sizes are in bytes, not characters. kMaxInfo is held against the JSON text that "info" and
// "params" are written back to, not against what the client sent.
constexpr size_t kMaxText = 256;
constexpr size_t kMaxInfo = 4096;
constexpr int32_t kMaxLogs = 1000;
constexpr int32_t kMaxEvents = 1000;

// Input the action does not take; its text goes back as the {"E"} answer.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON null counts as absent. An empty text counts as present even when required is true, so an
// action that needs content has to test for it, as UseRedeemCode does with uid. An optional field
// of the wrong type is still refused.
std::string Text(const JObjectPtr& o, std::string_view key, bool required = true, size_t max = kMaxText) {
    JTokenPtr v = (*o)[key];
    if (v->IsNone() || v->IsNull()) {
        if (required) throw BadInput("missing " + std::string(key));
        return {};
    }
    if (!v->IsString()) throw BadInput(std::string(key) + " must be a text");
    const std::string& s = v->AsString();
    if (s.size() > max) throw BadInput(std::string(key) + " is too long");
    return s;
}

// The default stands in for an absent key; a null is refused.
int64_t Number(const JObjectPtr& o, std::string_view key, int64_t min, int64_t max, std::optional<int64_t> def = {}) {
    JTokenPtr v = (*o)[key];
    if (v->IsNone() && def) return *def;
    auto n = v->IsNumber() ? v->GetLong() : std::nullopt;
    // The comparison refuses fractions: for 2.5 a whole part of 2 would differ from 2.5.
    if (!n || static_cast<double>(*n) != v->OptDouble(0)) throw BadInput(std::string(key) + " must be a whole number");
    if (*n < min || *n > max) throw BadInput(std::string(key) + " is out of range");
    return *n;
}

JObjectPtr Object(const JTokenPtr& v, std::string_view what) {
    if (!v->IsObject()) throw BadInput(std::string(what) + " must be an object");
    return v->AsObject();
}

// An absent key is refused like any other value that is not an array, while an empty array passes.
// The count is checked before the caller walks the entries.
JArrayPtr Array(const JObjectPtr& o, std::string_view key, int32_t maxCount) {
    JTokenPtr v = (*o)[key];
    if (!v->IsArray()) throw BadInput(std::string(key) + " must be an array");
    JArrayPtr a = v->AsArray();
    if (a->Count() > maxCount) throw BadInput(std::string(key) + " has too many entries");
    return a;
}

std::string Answer(std::string_view member, JTokenPtr value) {
    auto o = JObject::New();
    o->Add(member, std::move(value));
    return o->ToString();
}

// The game server's account id the client names as "uid": rewards are granted to it.
int64_t AccountOf(const std::string& uid) {
    int64_t id = 0;
    // Eighteen digits reach at most 999999999999999999, which fits in int64_t, so the sum below
    // cannot overflow. Refusing a leading zero leaves each account one spelling and rules out
    // account 0.
    if (uid.empty() || uid.size() > 18 || uid[0] == '0' || uid.find_first_not_of("0123456789") != std::string::npos)
        throw BadInput("uid must be a game account id");
    for (char c : uid) id = id * 10 + (c - '0');
    return id;
}

// The coins and diamonds among an order's goods: ["coin", n], ["diamond", n] or [1000, n] (the store's
// diamond type); other goods (such as removing advertisements) are the client's to apply.
struct Currency {
    int64_t coins = 0;
    int64_t diamonds = 0;
    bool Any() const { return coins > 0 || diamonds > 0; }
};
// With payload [["coin", 50], ["diamond", 10]] and count 3 the result is 150 coins and 30
// diamonds. A null payload gives none, and entries that are not arrays of at least two are
// skipped.
Currency CurrencyOf(const JArrayPtr& payload, int64_t count) {
    Currency c;
    if (!payload) return c;
    for (const JTokenPtr& good : *payload) {
        if (!good->IsArray() || good->AsArray()->Count() < 2) continue;
        JTokenPtr type = (*good)[0];
        // A negative amount becomes 0, so one good cannot take away from another. The totals are
        // capped again below, because the count and repeated goods can lift them over the limit.
        int64_t n = std::clamp<int64_t>((*good)[1]->OptLong(0), 0, RewardGrant::MaxAmount);
        if (type->OptString() == "coin") c.coins += n * count;
        else if (type->OptString() == "diamond" || (type->IsNumber() && type->OptLong(0) == 1000)) c.diamonds += n * count;
    }
    c.coins = std::min(c.coins, RewardGrant::MaxAmount);
    c.diamonds = std::min(c.diamonds, RewardGrant::MaxAmount);
    return c;
}

// Each 64-bit number is padded with zeros to 16 digits, so the length is always 32; the array has
// one more place for the closing null.
std::string RandomHex32() {
    auto& r = TimeSources::Random();
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(r.NextU64()),
                  static_cast<unsigned long long>(r.NextU64()));
    return text;
}

}  // namespace

// Fills the gaps so that the actions can use the config, the products and the id makers without
// testing for null. An empty secret is allowed and turns rewards off; one that is too short
// throws, so the program stops at its start and not at the first grant.
ServiceApi::ServiceApi(ServiceStore& store, Settings settings) : store_(store), settings_(std::move(settings)) {
    if (!settings_.config) settings_.config = JObject::New();
    if (!settings_.products) settings_.products = JArray::New();
    if (!settings_.newOrderId) settings_.newOrderId = RandomHex32;
    if (!settings_.newGrantId) settings_.newGrantId = RandomHex32;
    if (!settings_.grantSecret.empty() && settings_.grantSecret.size() < RewardGrant::MinSecretBytes)
        throw std::invalid_argument("the grant secret needs at least 16 bytes");
}

int64_t ServiceApi::Now() const {
    if (settings_.now) return settings_.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string ServiceApi::HandleBody(std::string_view body) {
    Result<ApiRequest> request = ParseApiForm(body);
    if (!request) return Answer("E", JToken::Create(request.Error()));
    return Handle(*request);
}

std::string ServiceApi::Handle(const ApiRequest& request) {
    using Handler = JTokenPtr (ServiceApi::*)(const JObjectPtr&);
    // Built once, at the first call. A new action needs its line here as well as its method, or it
    // is answered with "unknown action".
    static const std::map<std::string, Handler, std::less<>> actions = {
        {"Client.Report", &ServiceApi::Report},           {"Client.Alive", &ServiceApi::Alive},
        {"Feedback.RedPoint", &ServiceApi::RedPoint},     {"Client.UseRedeemCode", &ServiceApi::UseRedeemCode},
        {"Order.GetList", &ServiceApi::OrderList},        {"Order.CreateOrder", &ServiceApi::CreateOrder},
        {"Order.ConfirmTestPay", &ServiceApi::ConfirmTestPay}, {"Order.GetPayResult", &ServiceApi::PayResult},
        {"Order.Restore", &ServiceApi::Restore},          {"Stat.Events", &ServiceApi::StatEvents},
        {"Order.Delivered", &ServiceApi::Delivered},
    };
    auto it = actions.find(request.A);
    if (it == actions.end()) return Answer("E", JToken::Create("unknown action " + request.A));
    try {
        JObjectPtr p = JObject::Parse(request.P);
        if (!p) throw BadInput("P must be a JSON object");
        return Answer("P", (this->*it->second)(p));
    } catch (const BadInput& e) {
        return Answer("E", JToken::Create(std::string(e.what())));
    } catch (const JsonException& e) {
        return Answer("E", JToken::Create(std::string("P is not JSON: ") + e.what()));
    } catch (const std::exception& e) {
        // The details of an unexpected failure go to the log, and the client learns no more than
        // that there was one.
        Log::Error(std::string("[services] ") + request.A + " failed: " + e.what());
        return Answer("E", JToken::Create(std::string("service error")));
    }
}

// Collects and checks the whole report before the single call to the store, so one bad log among
// many means that none of them is written.
JTokenPtr ServiceApi::Report(const JObjectPtr& p) {
    JArrayPtr logs = Array(p, "logs", kMaxLogs);
    // The time of the report has to be there and in range, but its value is not used.
    Number(p, "time", 0, INT64_MAX / 2);
    std::vector<SessionOpen> opens;
    std::vector<LogRecord> records;
    bool hasOpen = false;
    for (const JTokenPtr& item : *logs) {
        JObjectPtr log = Object(item, "a log");
        LogRecord r{Text(log, "sid"), Text(log, "type"), Text(log, "uid", false), Text(log, "name", false),
                    log->ToString(), Number(log, "time", 0, INT64_MAX / 2)};
        if (r.type != "open" && r.type != "close" && r.type != "login" && r.type != "valid")
            throw BadInput("unknown log type " + r.type);
        if (r.type == "open") {
            hasOpen = true;
            // Just the session id and the time are known here; the fields about the installation
            // are filled in once the loop has ended.
            opens.push_back({r.sid, {}, {}, {}, {}, {}, r.time});
        }
        records.push_back(std::move(r));
    }
    // The installation fields are required when the report opens a session. One with nothing but
    // "close" or "login" logs passes without udid or appId.
    if (hasOpen) {
        std::string info = (*p)["info"]->IsNone() ? "{}" : Object((*p)["info"], "info")->ToString();
        if (info.size() > kMaxInfo) throw BadInput("info is too long");
        std::string udid = Text(p, "udid"), appId = Text(p, "appId"), pkgType = Text(p, "pkgType"),
                    pkgVersion = Text(p, "pkgVersion");
        for (auto& o : opens) o.udid = udid, o.appId = appId, o.pkgType = pkgType, o.pkgVersion = pkgVersion, o.info = info;
    }
    store_.AddReport(opens, records);
    auto ret = JObject::New();
    ret->Add("hbTime", settings_.hbTime);
    ret->Add("config", settings_.config);
    return ret;
}

JTokenPtr ServiceApi::Alive(const JObjectPtr& p) {
    // The time written is the server's, so a wrong clock on the client does not matter.
    if (!store_.TouchSession(Text(p, "sessionId"), Now())) throw BadInput("unknown session");
    return JToken::Create(true);
}

JTokenPtr ServiceApi::RedPoint(const JObjectPtr& p) {
    // These calls check type and length; the values are dropped.
    Text(p, "appId", false);
    Text(p, "udid", false);
    Text(p, "uid", false);
    // Feedback answers are not kept by this platform, so there is never an unread one.
    return JToken::Create(false);
}

// The expiry is part of what is built before signing: at time 1000 with grantSeconds 600 it is
// 1600. Callers test for an empty secret first, as this method does not.
JObjectPtr ServiceApi::SignedGrant(const std::string& id, int64_t account, int64_t coins, int64_t diamonds) const {
    RewardGrant g{id, account, coins, diamonds, Now() + settings_.grantSeconds, {}};
    g.Sign(settings_.grantSecret);
    return g.ToJson();
}

// The rewards go to the game server as a signed grant (the last entry, ["grant", {...}]): the client
// cannot raise them, and the game server pays each grant id once. Using the code again from the same
// account hands out the same grant, so an answer lost on its way loses nothing.
JTokenPtr ServiceApi::UseRedeemCode(const JObjectPtr& p) {
    Text(p, "appId");
    std::string uid = Text(p, "uid");
    std::string code = Text(p, "code", true, 64);
    Text(p, "lang", false, 16);
    if (uid.empty()) throw BadInput("log in to use a redeem code");
    // Comes before UseCode, so a uid that is not an account is refused while the code is still
    // unspent.
    int64_t account = AccountOf(uid);
    // Refused before the code is spent: a use that cannot be paid must not count.
    if (settings_.grantSecret.empty()) throw BadInput("redeem codes are off: the service platform has no grant secret");
    // The id made here is an offer to the store. The grant below is built from use.grantId,
    // because a repeated use has to carry the id of the first.
    auto use = store_.UseCode(code, uid, Now(), settings_.newGrantId());
    if (use.outcome == ServiceStore::CodeUse::Unknown) throw BadInput("unknown redeem code");
    if (use.outcome == ServiceStore::CodeUse::Used) throw BadInput("this redeem code was already used");
    auto rewards = JArray::New();
    // Adds one ["name", value] entry. A code worth 50 coins and no diamonds gives [["coin", 50],
    // ["grant", {...}]].
    auto pair = [&](const char* name, JTokenPtr value) {
        auto r = JArray::New();
        r->Add(JToken::Create(std::string(name)));
        r->Add(std::move(value));
        rewards->Add(r);
    };
    if (use.coins > 0) pair("coin", JToken::Create(use.coins));
    if (use.diamonds > 0) pair("diamond", JToken::Create(use.diamonds));
    pair("grant", SignedGrant(use.grantId, account, std::max<int64_t>(use.coins, 0), std::max<int64_t>(use.diamonds, 0)));
    return rewards;
}

JTokenPtr ServiceApi::OrderList(const JObjectPtr& p) {
    Text(p, "appId", false);
    return settings_.products;
}

// The first match wins when an id occurs twice. An entry whose id is no number reads as -1, which
// CreateOrder cannot ask for since its ids start at 0. The result is null when nothing matches, so
// callers must test it.
JObjectPtr ServiceApi::Product(int64_t id) const {
    for (const JTokenPtr& item : *settings_.products)
        if (item->IsObject() && (*item)["id"]->OptLong(-1) == id) return item->AsObject();
    return nullptr;
}

JTokenPtr ServiceApi::CreateOrder(const JObjectPtr& p) {
    // A braced list is evaluated from left to right, so with several bad fields the first in this
    // order is the one reported. An absent count means 1.
    OrderRecord o{settings_.newOrderId(), Text(p, "appId"), Text(p, "udid"), Text(p, "uid", false),
                  Text(p, "payType", false, 64), Number(p, "id", 0, INT32_MAX), Number(p, "count", 1, 100, 1)};
    JObjectPtr product = Product(o.productId);
    if (!product) throw BadInput("unknown product");
    // Nothing is sold that could not be delivered: coins and diamonds need an account and the secret.
    if (CurrencyOf((*product)["payload"]->OptArray(), o.count).Any()) {
        // Called for its exception alone. An order without coins or diamonds needs no account, so
        // its uid may be empty.
        AccountOf(o.uid);
        if (settings_.grantSecret.empty()) throw BadInput("the store is closed: the service platform has no grant secret");
    }
    store_.CreateOrder(o, Now());
    auto ret = JObject::New();
    ret->Add("orderId", o.orderId);
    // The listed price of the product, not multiplied by the count.
    ret->Add("usPrice", (*product)["usPrice"]->OptDouble(0));
    ret->Add("cnPrice", (*product)["cnPrice"]->OptDouble(0));
    auto ext = JObject::New();
    ext->Add("productId", o.productId);
    ext->Add("count", o.count);
    ret->Add("ext", ext);
    return ret;
}

JTokenPtr ServiceApi::ConfirmTestPay(const JObjectPtr& p) {
    auto result = store_.PayOrder(Text(p, "orderId", true, 64), Now());
    // Any result other than Unknown is answered as a success.
    if (result == ServiceStore::PayResult::Unknown) throw BadInput("unknown order");
    // A repeated confirmation (the answer to the first was lost) is still a success, and pays nothing more.
    return JToken::Create(true);
}

// Paid orders stay listed until the client acknowledges them ("Order.Delivered"). Their coins and
// diamonds travel as a grant whose id is the order id, so handing an order over twice pays once.
JTokenPtr ServiceApi::PayResult(const JObjectPtr& p) {
    std::string appId = Text(p, "appId"), udid = Text(p, "udid"), uid = Text(p, "uid", false);
    auto paid = store_.PaidOrders(appId, udid, uid);
    auto ret = JArray::New();
    for (const PaidOrder& o : paid) {
        JObjectPtr product = Product(o.productId);
        // The goods are looked up in the current product list, not in the order. If the product
        // has left the list, the order is still returned, with an empty payload and no grant.
        JArrayPtr payload = product ? (*product)["payload"]->OptArray() : JArray::New();
        auto item = JObject::New();
        item->Add("orderId", o.orderId);
        item->Add("payload", payload);
        item->Add("count", o.count);
        Currency c = CurrencyOf(payload, o.count);
        if (c.Any()) {
            // The refusal ends the whole answer, so orders without coins or diamonds are held back
            // with it.
            if (settings_.grantSecret.empty())
                throw BadInput("paid orders cannot be delivered: the service platform has no grant secret");
            item->Add("grant", SignedGrant(o.orderId, AccountOf(uid), c.coins, c.diamonds));
        }
        ret->Add(item);
    }
    return ret;
}

JTokenPtr ServiceApi::Delivered(const JObjectPtr& p) {
    std::string appId = Text(p, "appId"), udid = Text(p, "udid"), uid = Text(p, "uid", false);
    std::vector<std::string> ids;
    // Every id is checked before the store is called, so one bad entry means that none is marked.
    // A call takes at most 100.
    for (const JTokenPtr& id : *Array(p, "orderIds", 100)) {
        if (!id->IsString() || id->AsString().size() > 64) throw BadInput("orderIds must be texts");
        ids.push_back(id->AsString());
    }
    auto ret = JObject::New();
    ret->Add("delivered", static_cast<int64_t>(store_.MarkDelivered(appId, udid, uid, ids)));
    return ret;
}

JTokenPtr ServiceApi::Restore(const JObjectPtr& p) {
    // The id has no default and must be given; an absent uid is passed on as an empty text.
    return JToken::Create(store_.HasPaid(Text(p, "appId"), Text(p, "udid"), Text(p, "uid", false), Number(p, "id", 0, INT32_MAX)));
}

// Like Report, it checks all events before the one write, so a batch goes to the store complete or
// not at all.
JTokenPtr ServiceApi::StatEvents(const JObjectPtr& p) {
    std::string batch = Text(p, "batch", true, 64);
    std::string udid = Text(p, "udid"), appId = Text(p, "appId", false);
    JArrayPtr events = Array(p, "events", kMaxEvents);
    std::vector<StatRecord> records;
    for (const JTokenPtr& item : *events) {
        JObjectPtr e = Object(item, "an event");
        JTokenPtr params = (*e)["params"];
        // Absent params are stored as "{}"; a null is refused because it is not an object.
        std::string paramText = params->IsNone() ? "{}" : Object(params, "params")->ToString();
        if (paramText.size() > kMaxInfo) throw BadInput("params are too long");
        records.push_back({Text(e, "name", true, 128), paramText, Number(e, "time", 0, INT64_MAX / 2)});
    }
    bool added = store_.AddStatBatch(batch, udid, appId, records);
    auto ret = JObject::New();
    // When the store did not add the batch the answer is still a success, with 0 accepted.
    ret->Add("accepted", added ? static_cast<int64_t>(records.size()) : int64_t{0});
    return ret;
}

JArrayPtr ServiceApi::LoadProducts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    JArrayPtr list = JArray::Parse(text.str());
    if (!list) throw std::runtime_error(path + " is not a JSON array");
    // Checked at loading so that a broken entry shows up at the start and not when somebody orders
    // it. Prices are not checked: CreateOrder answers 0 for one that is absent. An empty array
    // passes.
    for (const JTokenPtr& item : *list)
        if (!item->IsObject() || !(*item)["id"]->IsNumber() || !(*item)["payload"]->IsArray())
            throw std::runtime_error(path + ": every product needs an id and a payload");
    return list;
}

}  // namespace ludo::services
