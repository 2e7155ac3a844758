#include "platform/service/ArdoCenter.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"
#include "platform/http/HttpManager.h"

#include <charconv>
#include <cstdio>
#include <exception>

namespace ludo {

namespace {

std::unique_ptr<ArdoCenter>& Instance() {
    static std::unique_ptr<ArdoCenter> centre;
    return centre;
}

std::optional<int64_t> ParseInt(std::string_view text) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

JObjectPtr Log3(const char* type, const std::string& sid, int64_t time) {
    auto o = JObject::New();
    o->Add("type", type);
    o->Add("sid", sid);
    o->Add("time", time);
    return o;
}

}  // namespace

ArdoCenter& ArdoCenter::Ins() {
    auto& c = Instance();
    if (!c) c = std::make_unique<ArdoCenter>();
    return *c;
}

void ArdoCenter::Reset() { Instance().reset(); }

int64_t ArdoCenter::NowTime() { return TimeSources::Unix().NowSeconds(); }

void ArdoCenter::Init(std::shared_ptr<ArdoConfig> config) {
    if (!AppConfig) {
        hbInterval = PlayerPrefs::GetInt(PREF_HB_INTERVAL, 0);
        Config = JObject::OptParse(PlayerPrefs::GetString(PREF_CONFIG));
        std::string now = PlayerPrefs::GetString(PREF_SE_NOW);
        if (!now.empty()) {
            size_t comma = now.find(',');
            sessionID = now.substr(0, comma);
            sessionStart = comma == std::string::npos ? 0 : ParseInt(now.substr(comma + 1)).value_or(0);
        }
        JArrayPtr stored = JArray::OptParse(PlayerPrefs::GetString(PREF_SE_LOG));
        // A stored log that is not an object is a broken store: the wrong-kind error surfaces here.
        for (const JTokenPtr& log : *stored) logList.push_back(log->AsObject());
    }
    AppConfig = std::move(config);

    const int64_t now = NowTime();
    bool continued = false;
    if (!sessionID.empty()) {
        int64_t alive = ParseInt(PlayerPrefs::GetString(PREF_SE_ALIVE)).value_or(0);
        if (alive >= sessionStart && alive <= now) {
            if (now - alive > SESSION_INTERVAL) {
                AddLog(Log3("close", sessionID, alive));
            } else {
                continued = true;
            }
        }
    }
    if (!continued) NewSession();
    OnConfigInited.Emit(Config);
}

void ArdoCenter::NewSession() {
    auto& r = TimeSources::Random();
    char id[33];
    std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(r.NextU64()),
                  static_cast<unsigned long long>(r.NextU64()));
    sessionID = id;
    sessionStart = NowTime();
    PlayerPrefs::SetString(PREF_SE_NOW, sessionID + "," + std::to_string(sessionStart));
    AddLog(Log3("open", sessionID, sessionStart));
}

void ArdoCenter::SetAccount(const std::string& uid, const std::string& name) {
    CurUid = uid;
    auto o = JObject::New();
    o->Add("type", "login");
    o->Add("time", NowTime());
    o->Add("sid", sessionID);
    o->Add("uid", uid);
    o->Add("name", name);
    AddLog(o);
}

void ArdoCenter::SetTodayValid() {
    auto o = JObject::New();
    o->Add("type", "valid");
    o->Add("time", NowTime());
    o->Add("sid", sessionID);
    o->Add("uid", CurUid.value_or(""));
    AddLog(o);
}

void ArdoCenter::AddLog(JObjectPtr log) {
    logList.push_back(std::move(log));
    StoreLogs();
}

void ArdoCenter::StoreLogs() {
    auto all = JArray::New();
    if (sendingList)
        for (const auto& l : *sendingList) all->Add(l);
    for (const auto& l : logList) all->Add(l);
    PlayerPrefs::SetString(PREF_SE_LOG, all->ToString());
}

void ArdoCenter::SendLogs() {
    if (sendingList || logList.empty()) return;
    sendingList = std::move(logList);
    logList.clear();
    auto batch = JArray::New();
    bool hasOpen = false;
    for (const auto& l : *sendingList) {
        batch->Add(l);
        hasOpen = hasOpen || (*l)["type"]->OptString() == "open";
    }
    auto body = JObject::New();
    body->Add("logs", batch);
    body->Add("time", NowTime());
    if (hasOpen) {
        std::string appId = AppConfig ? AppConfig->AppID() : "";
        if (appId.empty()) {
            // The batch stays in flight and stored: nothing more is reported until the next start.
            Log::Error("[ArdoCenter] Report failed: AppID is null");
            return;
        }
        body->Add("appId", appId);
        body->Add("pkgType", AppConfig->PkgType());
        body->Add("pkgVersion", AppConfig->PkgVersion());
        body->Add("udid", AppConfig->UDID());
        JObjectPtr info = AppConfig->DeviceInfo();
        body->Add("info", info ? info : JObject::New());
    }
    std::weak_ptr<int> life = life_;
    RequestAPI("Client.Report", body, [this, life](const std::optional<std::string>& netErr,
                                                   const std::optional<std::string>& err, JTokenPtr ret) {
        if (life.expired()) return;
        if (netErr) {
            Log::Error("[ArdoCenter] Report failed: " + *netErr);
            std::vector<JObjectPtr> back = std::move(*sendingList);
            back.insert(back.end(), logList.begin(), logList.end());
            logList = std::move(back);
            sendingList.reset();
            return;
        }
        if (err) Log::Error("[ArdoCenter] Report error: " + *err);
        sendingList.reset();
        StoreLogs();
        if (ret && ret->IsObject()) {
            hbInterval = (*ret)["hbTime"]->OptInt(0);
            PlayerPrefs::SetInt(PREF_HB_INTERVAL, hbInterval);
            JTokenPtr config = (*ret)["config"];
            if (config->IsObject()) {
                Config = config->AsObject();
                PlayerPrefs::SetString(PREF_CONFIG, Config->ToString());
            }
            OnConfigInited.Emit(Config);
        }
    });
}

void ArdoCenter::RequestAPI(const std::string& a, const JObjectPtr& p, ApiCallback cb) {
    std::string param = p ? p->ToString() : "{}";
    HttpManager::Ins().SimplePost(
        BASE_URL + "/api", {{"A", a}, {"P", param}},
        [a, cb = std::move(cb)](const std::optional<std::string>& error, const WebRequest& www) {
            if (!cb) return;
            try {
                if (error) return cb(error, std::nullopt, nullptr);
                JObjectPtr body = JObject::OptParse(www.text, nullptr);
                if (!body) return cb(std::nullopt, std::string("Response format error!"), nullptr);
                JTokenPtr e = (*body)["E"];
                if (e->IsString()) return cb(std::nullopt, e->AsString(), nullptr);
                cb(std::nullopt, std::nullopt, (*body)["P"]);
            } catch (const std::exception& ex) {
                Log::Error("[ArdoCenter] " + a + " callback threw: " + ex.what());
            }
        });
}

void ArdoCenter::CheckFeedbackRedPoint(const std::string&, std::function<void(bool)> cb) {
    auto p = JObject::New();
    p->Add("appId", AppConfig ? AppConfig->AppID() : "");
    p->Add("udid", AppConfig ? AppConfig->UDID() : "");
    p->Add("uid", CurUid.value_or(""));
    RequestAPI("Feedback.RedPoint", p,
               [cb = std::move(cb)](const std::optional<std::string>&, const std::optional<std::string>&, JTokenPtr ret) {
                   if (cb) cb(ret && ret->IsBool() && ret->AsBool());
               });
}

std::string ArdoCenter::FeedBackURL() const {
    return BASE_URL + "/feedback?appId=" + (AppConfig ? AppConfig->AppID() : "") +
           "&udid=" + (AppConfig ? AppConfig->UDID() : "") + "&uid=" + CurUid.value_or("");
}

void ArdoCenter::Update(double deltaSeconds) {
    if (IsReachable()) {
        SendLogs();
        if (hbInterval > 0) {
            lastHeartbeat += deltaSeconds;
            if (lastHeartbeat >= hbInterval) {
                lastHeartbeat = 0;
                auto p = JObject::New();
                p->Add("sessionId", sessionID);
                RequestAPI("Client.Alive", p, nullptr);
            }
        }
    }
    lastSetAlive += deltaSeconds;
    if (lastSetAlive > 10) {
        lastSetAlive = 0;
        SetAlive();
    }
}

void ArdoCenter::SetAlive() { PlayerPrefs::SetString(PREF_SE_ALIVE, std::to_string(NowTime())); }

void ArdoCenter::OnApplicationPause(bool pause) {
    if (pause) SetAlive();
    else if (AppConfig) Init(AppConfig);
}

void ArdoCenter::PlugIntoConfig() {
    ClientConfig::ServiceCentre centre;
    centre.SubscribeConfig = [](std::function<void(const JObjectPtr&)> fn) -> std::function<void()> {
        int id = ArdoCenter::Ins().OnConfigInited.Add(std::move(fn));
        return [id] {
            if (Instance()) Instance()->OnConfigInited.Remove(id);
        };
    };
    centre.CheckUpdateURL = [] { return std::optional<std::string>(ArdoCenter::Ins().CheckUpdateURL()); };
    centre.FeedbackURL = [] { return std::optional<std::string>(ArdoCenter::Ins().FeedBackURL()); };
    ClientConfig::SetServiceCentre(std::move(centre));
}

}  // namespace ludo
