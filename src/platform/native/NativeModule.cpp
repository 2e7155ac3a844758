#include "platform/native/NativeModule.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "foundation/time/TimeSource.h"

#include <algorithm>
#include <cstdio>

namespace ludo {

namespace {

std::unique_ptr<NativePluginBase>& Installed() {
    static std::unique_ptr<NativePluginBase> plugin;
    return plugin;
}

// Without a platform layer every call is visible in the log and nothing answers.
class LoggingPlugin : public NativePluginBase {
public:
    void setCallback(NativeReceiver*) override {}
    NativeArg Call(std::string_view method, const NativeArgs&) override {
        Log::Error("[Native] no platform layer for " + std::string(method));
        return std::string();
    }
};

// Answers reach the current host's module, so a plugin holding an old receiver never reaches a
// destroyed registry.
class PluginReceiver : public NativeReceiver {
public:
    void onCallback(int32_t id, const std::string& content) override {
        if (auto* m = Current()) m->nativeDelegate->OnCallback(id, content);
    }
    void onEvent(const std::string& evt, const std::string& content) override {
        if (auto* m = Current()) m->OnEvent(evt, content);
    }

private:
    static NativeModule* Current() {
        if (!Client::Ins) return nullptr;
        auto* m = Client::Ins->Get<NativeModule>(ModuleSlot::Native);
        return m && m->nativeDelegate ? m : nullptr;
    }
};

std::string Compact(const JObjectPtr& o) { return o ? o->ToString() : "{}"; }

std::string RandomUuid() {
    auto& r = TimeSources::Random();
    uint64_t a = r.NextU64(), b = r.NextU64();
    a = (a & ~0xF000ull) | 0x4000ull;                      // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace

NativePluginBase& NativePluginBase::ins() {
    auto& p = Installed();
    if (!p) p = std::make_unique<LoggingPlugin>();
    return *p;
}

void NativePluginBase::Install(std::unique_ptr<NativePluginBase> plugin) { Installed() = std::move(plugin); }

std::string NativePluginBase::CallText(std::string_view method, const NativeArgs& args) {
    NativeArg r = Call(method, args);
    if (auto* s = std::get_if<std::string>(&r)) return *s;
    return {};
}

bool NativePluginBase::CallBool(std::string_view method, const NativeArgs& args) {
    NativeArg r = Call(method, args);
    if (auto* b = std::get_if<bool>(&r)) return *b;
    return false;
}

NativeModule::NativeModule() : nativeDelegate(std::make_unique<NativeDelegate>()) {}
NativeModule::~NativeModule() {
    if (receiver_) ins().setCallback(nullptr);
}

void NativeModule::Init(Callback cb) {
    nativeDelegate = std::make_unique<NativeDelegate>();
    receiver_ = std::make_unique<PluginReceiver>();
    ins().setCallback(receiver_.get());
    int32_t id = Wrap([this, cb = std::move(cb)](const JObjectPtr& answer) {
        JObjectPtr config = answer ? (*answer)["Config"]->OptObject(nullptr) : nullptr;
        if (Client::Ins && Client::Ins->Config) Client::Ins->Config->SetNativeConfig(config ? config : JObject::New());
        LoginData = answer ? (*answer)["LoginData"]->OptObject(nullptr) : nullptr;
        cb();
    });
    ins().Call("init", {id});
}

void NativeModule::Destroy() {
    ins().setCallback(nullptr);
    receiver_.reset();
}

std::string NativeModule::GetDeviceID() {
    if (!_deviceID.empty()) return _deviceID;
    std::string stored = PlayerPrefsAES::GetString("UDID", "");
    if (!stored.empty()) return _deviceID = stored;
    std::string id = ins().CallText("getDeviceID", {});
    std::erase(id, ' ');
    if (id.empty() || id == "00000000-0000-0000-0000-000000000000") id = RandomUuid();
    PlayerPrefsAES::SetString("UDID", id);
    return _deviceID = id;
}

std::string NativeModule::GetTDAppID() { return ins().CallText("getTDAppID", {}); }
std::string NativeModule::GetChannelName() { return ins().CallText("getChannelName", {}); }
std::string NativeModule::GetPkgType() { return ins().CallText("getPkgType", {}); }
JObjectPtr NativeModule::GetDeviceInfo() { return JObject::OptParse(ins().CallText("getDeviceInfo", {})); }

void NativeModule::Login(const JObjectPtr& ext, NativeCallback cb) {
    ins().Call("login", {Compact(ext), Wrap(std::move(cb))});
}
void NativeModule::Logout() { ins().Call("logout", {}); }
void NativeModule::Order(const JObjectPtr& info, NativeCallback cb) {
    ins().Call("order", {Compact(info), Wrap(std::move(cb))});
}
void NativeModule::Restore(const JObjectPtr& info, NativeCallback cb) {
    ins().Call("restore", {Compact(info), Wrap(std::move(cb))});
}
void NativeModule::OpenUserCenter() { ins().Call("openUserCenter", {}); }

void NativeModule::OpenNativeView(const std::string& url) {
    bool tv = Client::Ins && Client::Ins->Config && Client::Ins->Config->TVMode;
    if (tv) {
        if (ShowQRCode) ShowQRCode(url);
        else Log::Error("[Native] no QR-code screen for " + url);
        return;
    }
    ins().Call("openWebView", {url});
}

void NativeModule::Review() { ins().Call("review", {}); }
void NativeModule::InitAds() { ins().Call("initAds", {}); }
bool NativeModule::IsVideoAdsReady(const std::string& placement) { return ins().CallBool("isVideoAdsReady", {placement}); }
void NativeModule::ShowVideoAds(const std::string& placement, NativeCallback start, NativeCallback finish) {
    int32_t s = Wrap(std::move(start));
    int32_t f = Wrap(std::move(finish));
    ins().Call("showVideoAds", {placement, s, f});
}
void NativeModule::ShowInterAds(const std::string& placement, NativeCallback start, NativeCallback finish) {
    int32_t s = Wrap(std::move(start));
    int32_t f = Wrap(std::move(finish));
    ins().Call("showInterAds", {placement, s, f});
}
void NativeModule::ShowBannerAds(const std::string& placement) { ins().Call("showBannerAds", {placement}); }
void NativeModule::HideBannerAds() { ins().Call("hideBannerAds", {}); }
void NativeModule::ShowNativeAds(const std::string& placement, const std::string& info) {
    ins().Call("showNativeAds", {placement, info});
}
void NativeModule::HideNativeAds() { ins().Call("hideNativeAds", {}); }
void NativeModule::ShowFloatAds(const std::string& placement, const std::string& info) {
    ins().Call("showFloatAds", {placement, info});
}
void NativeModule::HideFloatAds() { ins().Call("hideFloatAds", {}); }
void NativeModule::InitLeaderboard() { ins().Call("initLeaderboard", {}); }
void NativeModule::ShowLeaderboard(const std::string& id) { ins().Call("showLeaderboard", {id}); }
void NativeModule::ReportLeaderboard(const std::string& id, int64_t score) {
    ins().Call("reportLeaderboard", {id, std::to_string(score)});
}
void NativeModule::Share(const std::string& text, const std::string& imagePath, const std::string& url) {
    ins().Call("share", {text, imagePath, url});
}
void NativeModule::Vibrator(int32_t duration, int32_t amplitude) { ins().Call("vibrator", {duration, amplitude}); }
void NativeModule::LocalNotification(const std::string& title, const std::string& message, int64_t timeMs,
                                     bool isRepeatDay) {
    ins().Call("localNotification", {title, message, timeMs, isRepeatDay});
}
void NativeModule::CleanNotification() { ins().Call("cleanNotification", {}); }
void NativeModule::Quit() { ins().Call("quit", {}); }

std::string NativeModule::AdRect(float left, float top, float width, float height) {
    auto f = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return f(left) + "|" + f(top) + "|" + f(width) + "|" + f(height);
}

}  // namespace ludo
