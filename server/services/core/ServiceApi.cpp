#include "server/services/core/ServiceApi.h"

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ludo::services {

namespace {

constexpr size_t kMaxText = 256;
constexpr size_t kMaxInfo = 4096;
constexpr int32_t kMaxLogs = 1000;
constexpr int32_t kMaxEvents = 1000;

// Input the action does not take; its text goes back as the {"E"} answer.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

int64_t Number(const JObjectPtr& o, std::string_view key, int64_t min, int64_t max, std::optional<int64_t> def = {}) {
    JTokenPtr v = (*o)[key];
    if (v->IsNone() && def) return *def;
    auto n = v->IsNumber() ? v->GetLong() : std::nullopt;
    if (!n || static_cast<double>(*n) != v->OptDouble(0)) throw BadInput(std::string(key) + " must be a whole number");
    if (*n < min || *n > max) throw BadInput(std::string(key) + " is out of range");
    return *n;
}

JObjectPtr Object(const JTokenPtr& v, std::string_view what) {
    if (!v->IsObject()) throw BadInput(std::string(what) + " must be an object");
    return v->AsObject();
}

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

std::string RandomHex32() {
    auto& r = TimeSources::Random();
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(r.NextU64()),
                  static_cast<unsigned long long>(r.NextU64()));
    return text;
}

}  // namespace

ServiceApi::ServiceApi(ServiceStore& store, Settings settings) : store_(store), settings_(std::move(settings)) {
    if (!settings_.config) settings_.config = JObject::New();
    if (!settings_.products) settings_.products = JArray::New();
    if (!settings_.newOrderId) settings_.newOrderId = RandomHex32;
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
    static const std::map<std::string, Handler, std::less<>> actions = {
        {"Client.Report", &ServiceApi::Report},           {"Client.Alive", &ServiceApi::Alive},
        {"Feedback.RedPoint", &ServiceApi::RedPoint},     {"Client.UseRedeemCode", &ServiceApi::UseRedeemCode},
        {"Order.GetList", &ServiceApi::OrderList},        {"Order.CreateOrder", &ServiceApi::CreateOrder},
        {"Order.ConfirmTestPay", &ServiceApi::ConfirmTestPay}, {"Order.GetPayResult", &ServiceApi::PayResult},
        {"Order.Restore", &ServiceApi::Restore},          {"Stat.Events", &ServiceApi::StatEvents},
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
        Log::Error(std::string("[services] ") + request.A + " failed: " + e.what());
        return Answer("E", JToken::Create(std::string("service error")));
    }
}

JTokenPtr ServiceApi::Report(const JObjectPtr& p) {
    JArrayPtr logs = Array(p, "logs", kMaxLogs);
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
            opens.push_back({r.sid, {}, {}, {}, {}, {}, r.time});
        }
        records.push_back(std::move(r));
    }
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
    if (!store_.TouchSession(Text(p, "sessionId"), Now())) throw BadInput("unknown session");
    return JToken::Create(true);
}

JTokenPtr ServiceApi::RedPoint(const JObjectPtr& p) {
    Text(p, "appId", false);
    Text(p, "udid", false);
    Text(p, "uid", false);
    // Feedback answers are not kept by this platform, so there is never an unread one.
    return JToken::Create(false);
}

JTokenPtr ServiceApi::UseRedeemCode(const JObjectPtr& p) {
    Text(p, "appId");
    std::string uid = Text(p, "uid");
    std::string code = Text(p, "code", true, 64);
    Text(p, "lang", false, 16);
    if (uid.empty()) throw BadInput("log in to use a redeem code");
    auto use = store_.UseCode(code, uid, Now());
    if (use.outcome == ServiceStore::CodeUse::Unknown) throw BadInput("unknown redeem code");
    if (use.outcome == ServiceStore::CodeUse::Used) throw BadInput("this redeem code was already used");
    auto rewards = JArray::New();
    auto pair = [&](const char* name, int64_t count) {
        if (count <= 0) return;
        auto r = JArray::New();
        r->Add(JToken::Create(std::string(name)));
        r->Add(JToken::Create(count));
        rewards->Add(r);
    };
    pair("coin", use.coins);
    pair("diamond", use.diamonds);
    return rewards;
}

JTokenPtr ServiceApi::OrderList(const JObjectPtr& p) {
    Text(p, "appId", false);
    return settings_.products;
}

JObjectPtr ServiceApi::Product(int64_t id) const {
    for (const JTokenPtr& item : *settings_.products)
        if (item->IsObject() && (*item)["id"]->OptLong(-1) == id) return item->AsObject();
    return nullptr;
}

JTokenPtr ServiceApi::CreateOrder(const JObjectPtr& p) {
    OrderRecord o{settings_.newOrderId(), Text(p, "appId"), Text(p, "udid"), Text(p, "uid", false),
                  Text(p, "payType", false, 64), Number(p, "id", 0, INT32_MAX), Number(p, "count", 1, 100, 1)};
    JObjectPtr product = Product(o.productId);
    if (!product) throw BadInput("unknown product");
    store_.CreateOrder(o, Now());
    auto ret = JObject::New();
    ret->Add("orderId", o.orderId);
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
    if (result == ServiceStore::PayResult::Unknown) throw BadInput("unknown order");
    // A repeated confirmation (the answer to the first was lost) is still a success, and pays nothing more.
    return JToken::Create(true);
}

JTokenPtr ServiceApi::PayResult(const JObjectPtr& p) {
    auto paid = store_.TakePaidOrders(Text(p, "appId"), Text(p, "udid"), Text(p, "uid", false));
    auto ret = JArray::New();
    for (const PaidOrder& o : paid) {
        JObjectPtr product = Product(o.productId);
        auto item = JObject::New();
        item->Add("payload", product ? (*product)["payload"]->OptArray() : JArray::New());
        item->Add("count", o.count);
        ret->Add(item);
    }
    return ret;
}

JTokenPtr ServiceApi::Restore(const JObjectPtr& p) {
    return JToken::Create(store_.HasPaid(Text(p, "appId"), Text(p, "udid"), Text(p, "uid", false), Number(p, "id", 0, INT32_MAX)));
}

JTokenPtr ServiceApi::StatEvents(const JObjectPtr& p) {
    std::string batch = Text(p, "batch", true, 64);
    std::string udid = Text(p, "udid"), appId = Text(p, "appId", false);
    JArrayPtr events = Array(p, "events", kMaxEvents);
    std::vector<StatRecord> records;
    for (const JTokenPtr& item : *events) {
        JObjectPtr e = Object(item, "an event");
        JTokenPtr params = (*e)["params"];
        std::string paramText = params->IsNone() ? "{}" : Object(params, "params")->ToString();
        if (paramText.size() > kMaxInfo) throw BadInput("params are too long");
        records.push_back({Text(e, "name", true, 128), paramText, Number(e, "time", 0, INT64_MAX / 2)});
    }
    bool added = store_.AddStatBatch(batch, udid, appId, records);
    auto ret = JObject::New();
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
    for (const JTokenPtr& item : *list)
        if (!item->IsObject() || !(*item)["id"]->IsNumber() || !(*item)["payload"]->IsArray())
            throw std::runtime_error(path + ": every product needs an id and a payload");
    return list;
}

}  // namespace ludo::services
