#pragma once
// Everything the client needs from the device goes through this module, which calls the installed
// platform layer (NativePluginBase) by method name and turns its JSON answers into objects.
//
//     auto* native = Client::Ins->Get<NativeModule>(ModuleSlot::Native);
//     native->ShowVideoAds("Default", [](const JObjectPtr&) { /* playing */ },
//                          [](const JObjectPtr& r) { if (r && (*r)["Status"]->OptBool(false)) Reward(); });
//
// An answer that is not a JSON object arrives as an empty reference: failure, cancelled, or no account.
#include "foundation/host/BaseModule.h"
#include "platform/native/NativeDelegate.h"
#include "platform/native/NativePluginBase.h"

#include <memory>
#include <string>

namespace ludo {

class NativeModule : public BaseModule {
public:
    static NativePluginBase& Ins() { return NativePluginBase::Ins(); }
    std::unique_ptr<NativeDelegate> nativeDelegate;
    static inline std::string _deviceID;

    // The native start-up answer's "LoginData" (an empty reference when missing), for the login module.
    JObjectPtr LoginData;
    // Shows an address as a QR code instead of a web view in TV mode; set by the screens layer.
    static inline std::function<void(const std::string&)> ShowQRCode;

    NativeModule();
    ~NativeModule() override;
    // Hands the plugin a new receiver and asks "init"; completes when the plugin answers.
    void Init(Callback cb) override;
    // Detaches the receiver; pending answers are dropped with the registry.
    void Destroy() override;

    void RegisterEvent(const std::string& evt, NativeListener cb) { nativeDelegate->RegisterEvent(evt, std::move(cb)); }
    void RemoveEvent(const std::string& evt, const NativeListener& cb) { nativeDelegate->RemoveEvent(evt, cb); }
    void OnEvent(const std::string& evt, const std::string& content) { nativeDelegate->OnEvent(evt, content); }

    // Stored once under "UDID" in the encrypted settings; never changes for the installation.
    std::string GetDeviceID();
    std::string GetTDAppID();
    std::string GetChannelName();
    std::string GetPkgType();
    JObjectPtr GetDeviceInfo();
    void Login(const JObjectPtr& ext, NativeCallback cb);
    void Logout();
    void Order(const JObjectPtr& info, NativeCallback cb);
    void Restore(const JObjectPtr& info, NativeCallback cb);
    void OpenUserCenter();
    void OpenNativeView(const std::string& url);
    void Review();
    void InitAds();
    bool IsVideoAdsReady(const std::string& placement);
    void ShowVideoAds(const std::string& placement, NativeCallback start, NativeCallback finish);
    void ShowInterAds(const std::string& placement, NativeCallback start, NativeCallback finish);
    void ShowBannerAds(const std::string& placement);
    void HideBannerAds();
    void ShowNativeAds(const std::string& placement, const std::string& info);
    void HideNativeAds();
    void ShowFloatAds(const std::string& placement, const std::string& info);
    void HideFloatAds();
    void InitLeaderboard();
    void ShowLeaderboard(const std::string& id);
    void ReportLeaderboard(const std::string& id, int64_t score);
    void Share(const std::string& text, const std::string& imagePath, const std::string& url);
    void Vibrator(int32_t duration, int32_t amplitude);
    void LocalNotification(const std::string& title, const std::string& message, int64_t timeMs, bool isRepeatDay);
    void CleanNotification();
    void Quit();

    // The ad area as the plugin reads it: "left|top|width|height", fractions of the screen.
    static std::string AdRect(float left, float top, float width, float height);

private:
    std::unique_ptr<NativeReceiver> receiver_;
    int32_t Wrap(NativeCallback cb) { return nativeDelegate->WrapCallback(std::move(cb)); }
};

}  // namespace ludo
