/*
 * Feeds two receivers: the session-log centre, which gets the app's identity and frame steps, and
 * the event queue, which stores named events for upload. Init must run first, since it creates the
 * queue; before that, events are dropped. The setting is read at each event, so a change takes
 * effect without a restart.
 */
#include "platform/analytics/AnalytcsModule.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "platform/native/NativeModule.h"

namespace ludo {

namespace {

NativeModule* Native() { return Client::Ins ? Client::Ins->Get<NativeModule>(ModuleSlot::Native) : nullptr; }

}  // namespace

std::string AnalytcsModule::AppArdoConfig::AppID() const {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config->ServiceAppID : "";
}
JObjectPtr AnalytcsModule::AppArdoConfig::DeviceInfo() const {
    return Native() ? Native()->GetDeviceInfo() : JObject::New();
}
std::string AnalytcsModule::AppArdoConfig::PkgType() const { return Native() ? Native()->GetPkgType() : ""; }
std::string AnalytcsModule::AppArdoConfig::PkgVersion() const {
    // No patches are installed until the update check exists: the patch version code is 0.
    int32_t code = Client::Ins && Client::Ins->Config ? Client::Ins->Config->VersionCode : 0;
    // Version code 12 gives "12.0"; without a host or configuration the result is "0.0".
    return std::to_string(code) + ".0";
}
std::string AnalytcsModule::AppArdoConfig::UDID() const { return Native() ? Native()->GetDeviceID() : ""; }

// A setting that was never stored counts as on.
bool AnalytcsModule::Enabled() { return PlayerPrefs::GetInt(PREF_ENABLED, 1) != 0; }

void AnalytcsModule::Init(Callback cb) {
    config_ = std::make_shared<AppArdoConfig>();
    ArdoCenter::Ins().Init(config_);
    AnalyticsQueue::Settings s;
    s.file = PlayerPrefs::DataDir() + "/analytics-queue.json";
    // Building the queue loads its file, so events left by an earlier run come back here, before
    // the new session start is added.
    queue_ = std::make_unique<AnalyticsQueue>(s);
    queue_->AppID = config_->AppID();
    queue_->UDID = config_->UDID();
    // Has to precede OnStart, which puts both values into the session start event; without a
    // native module they go out empty.
    if (auto* n = Native()) {
        tdAppId_ = n->GetTDAppID();
        channel_ = n->GetChannelName();
    }
    OnStart();
    SetAccount(config_->UDID(), "none");
    cb();
}

void AnalytcsModule::OnApplicationPause(bool pause) {
    // Each pause ends a session and each resume starts one, so a single run can report several
    // start and end pairs.
    if (pause) {
        OnEnd();
        ArdoCenter::Ins().OnApplicationPause(true);
    } else {
        OnStart();
        ArdoCenter::Ins().OnApplicationPause(false);
    }
}

void AnalytcsModule::Destroy() { ArdoCenter::Ins().SetAlive(); }

void AnalytcsModule::OnStart() {
    if (!queue_ || !Enabled()) return;
    auto p = JObject::New();
    p->Add("appId", tdAppId_);
    p->Add("channel", channel_);
    queue_->Add("_session_start", p);
}

void AnalytcsModule::OnEnd() {
    if (queue_ && Enabled()) queue_->Add("_session_end", nullptr);
}

void AnalytcsModule::SetAccount(const std::string& id, const std::string& name) {
    ArdoCenter::Ins().SetAccount(id, name);
    if (!queue_ || !Enabled()) return;
    auto p = JObject::New();
    p->Add("id", id);
    p->Add("name", name);
    queue_->Add("_account", p);
}

void AnalytcsModule::SetValid() { ArdoCenter::Ins().SetTodayValid(); }

JObjectPtr AnalytcsModule::CopyParams(const JObjectPtr& param) {
    // Null stays null, and the queue then leaves "params" out of the event.
    if (!param) return nullptr;
    auto copy = JObject::New();
    for (const auto& m : param->Members()) {
        const JTokenPtr& v = m.value;
        // {"n": 3, "on": false} becomes {"n": 3, "on": "False"}.
        if (v->IsString() || v->IsNumber()) copy->Add(m.key, v);
        else if (v->IsBool()) copy->Add(m.key, std::string(v->AsBool() ? "True" : "False"));
        else copy->Add(m.key, v->ToString());
    }
    return copy;
}

void AnalytcsModule::Event(const std::string& id, const std::string&, const JObjectPtr& param) {
    if (queue_ && Enabled()) queue_->Add(id, CopyParams(param));
}

void AnalytcsModule::Update(double deltaSeconds) {
    ArdoCenter::Ins().Update(deltaSeconds);
    // Only adding events depends on the setting; what is already queued is still uploaded.
    if (queue_) queue_->Update(deltaSeconds);
}

}  // namespace ludo
