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
    void SetCallback(NativeReceiver*) override {}
    NativeArg Call(std::string_view method, const NativeArgs&) override {
        Log::Error("[Native] no platform layer for " + std::string(method));
        return std::string();
    }
};

// Answers reach the current host's module, so a plugin holding an old receiver never reaches a
// destroyed registry.
class PluginReceiver : public NativeReceiver {
public:
    void OnCallback(int32_t id, const std::string& content) override {
        if (auto* m = Current()) m->nativeDelegate->OnCallback(id, content);
    }
    void OnEvent(const std::string& evt, const std::string& content) override {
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

NativePluginBase& NativePluginBase::Ins() {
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
    if (receiver_) Ins().SetCallback(nullptr);
}

void NativeModule::Init(Callback cb) {
    nativeDelegate = std::make_unique<NativeDelegate>();
    receiver_ = std::make_unique<PluginReceiver>();
    Ins().SetCallback(receiver_.get());
    int32_t id = Wrap([this, cb = std::move(cb)](const JObjectPtr& answer) {
        JObjectPtr config = answer ? (*answer)["Config"]->OptObject(nullptr) : nullptr;
        if (Client::Ins && Client::Ins->Config) Client::Ins->Config->SetNativeConfig(config ? config : JObject::New());
        LoginData = answer ? (*answer)["LoginData"]->OptObject(nullptr) : nullptr;
        cb();
    });
    Ins().Call("init", {id});
}

void NativeModule::Destroy() {
    Ins().SetCallback(nullptr);
    receiver_.reset();
}

std::string NativeModule::GetDeviceID() {
    if (!_deviceID.empty()) return _deviceID;
    std::string stored = PlayerPrefsAES::GetString("UDID", "");
    if (!stored.empty()) return _deviceID = stored;
    std::string id = Ins().CallText("getDeviceID", {});
    std::erase(id, ' ');
    if (id.empty() || id == "00000000-0000-0000-0000-000000000000") id = RandomUuid();
    PlayerPrefsAES::SetString("UDID", id);
    return _deviceID = id;
}

std::string NativeModule::GetTDAppID() { return Ins().CallText("getTDAppID", {}); }
std::string NativeModule::GetChannelName() { return Ins().CallText("getChannelName", {}); }
std::string NativeModule::GetPkgType() { return Ins().CallText("getPkgType", {}); }
JObjectPtr NativeModule::GetDeviceInfo() { return JObject::OptParse(Ins().CallText("getDeviceInfo", {})); }

void NativeModule::Login(const JObjectPtr& ext, NativeCallback cb) {
    Ins().Call("login", {Compact(ext), Wrap(std::move(cb))});
}
void NativeModule::Logout() { Ins().Call("logout", {}); }
void NativeModule::Order(const JObjectPtr& info, NativeCallback cb) {
    Ins().Call("order", {Compact(info), Wrap(std::move(cb))});
}
void NativeModule::Restore(const JObjectPtr& info, NativeCallback cb) {
    Ins().Call("restore", {Compact(info), Wrap(std::move(cb))});
}
void NativeModule::OpenUserCenter() { Ins().Call("openUserCenter", {}); }

void NativeModule::OpenNativeView(const std::string& url) {
    bool tv = Client::Ins && Client::Ins->Config && Client::Ins->Config->TVMode;
    if (tv) {
        if (ShowQRCode) ShowQRCode(url);
        else Log::Error("[Native] no QR-code screen for " + url);
        return;
    }
    Ins().Call("openWebView", {url});
}

void NativeModule::Review() { Ins().Call("review", {}); }
void NativeModule::InitAds() { Ins().Call("initAds", {}); }
bool NativeModule::IsVideoAdsReady(const std::string& placement) { return Ins().CallBool("isVideoAdsReady", {placement}); }
void NativeModule::ShowVideoAds(const std::string& placement, NativeCallback start, NativeCallback finish) {
    int32_t s = Wrap(std::move(start));
    int32_t f = Wrap(std::move(finish));
    Ins().Call("showVideoAds", {placement, s, f});
}
void NativeModule::ShowInterAds(const std::string& placement, NativeCallback start, NativeCallback finish) {
    int32_t s = Wrap(std::move(start));
    int32_t f = Wrap(std::move(finish));
    Ins().Call("showInterAds", {placement, s, f});
}
void NativeModule::ShowBannerAds(const std::string& placement) { Ins().Call("showBannerAds", {placement}); }
void NativeModule::HideBannerAds() { Ins().Call("hideBannerAds", {}); }
void NativeModule::ShowNativeAds(const std::string& placement, const std::string& info) {
    Ins().Call("showNativeAds", {placement, info});
}
void NativeModule::HideNativeAds() { Ins().Call("hideNativeAds", {}); }
void NativeModule::ShowFloatAds(const std::string& placement, const std::string& info) {
    Ins().Call("showFloatAds", {placement, info});
}
void NativeModule::HideFloatAds() { Ins().Call("hideFloatAds", {}); }
void NativeModule::InitLeaderboard() { Ins().Call("initLeaderboard", {}); }
void NativeModule::ShowLeaderboard(const std::string& id) { Ins().Call("showLeaderboard", {id}); }
void NativeModule::ReportLeaderboard(const std::string& id, int64_t score) {
    Ins().Call("reportLeaderboard", {id, std::to_string(score)});
}
void NativeModule::Share(const std::string& text, const std::string& imagePath, const std::string& url) {
    Ins().Call("share", {text, imagePath, url});
}
void NativeModule::Vibrator(int32_t duration, int32_t amplitude) { Ins().Call("vibrator", {duration, amplitude}); }
void NativeModule::LocalNotification(const std::string& title, const std::string& message, int64_t timeMs,
                                     bool isRepeatDay) {
    Ins().Call("localNotification", {title, message, timeMs, isRepeatDay});
}
void NativeModule::CleanNotification() { Ins().Call("cleanNotification", {}); }
void NativeModule::Quit() { Ins().Call("quit", {}); }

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
