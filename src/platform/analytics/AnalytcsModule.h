#pragma once
// Usage reporting: usage periods on start, pause and resume, the account, and the named events of
// StatEvent, queued by AnalyticsQueue; it also starts the session-log centre with the app's identity.
// The setting "SettingAnalytics" (1 by default, 0 off) turns the queue off; the centre's session logs stay.
#include "foundation/host/BaseModule.h"
#include "foundation/json/Json.h"
#include "platform/analytics/AnalyticsQueue.h"
#include "platform/service/ArdoCenter.h"

#include <memory>
#include <string>

namespace ludo {

class AnalytcsModule : public BaseModule {
public:
    static constexpr const char* PREF_ENABLED = "SettingAnalytics";

    // The app's identity for the service centre, read through the native module and the configuration.
    class AppArdoConfig : public ArdoConfig {
    public:
        std::string AppID() const override;
        JObjectPtr DeviceInfo() const override;
        std::string PkgType() const override;
        std::string PkgVersion() const override;
        std::string UDID() const override;
    };

    void Init(Callback cb) override;
    void OnApplicationPause(bool pause) override;
    void Destroy() override;

    void OnStart();
    void OnEnd();
    void SetAccount(const std::string& id, const std::string& name);
    void SetValid();
    // `label` is not used. Texts and numbers in `param` pass as they are; any other value as its text,
    // a boolean as "True" or "False".
    void Event(const std::string& id, const std::string& label, const JObjectPtr& param);
    static JObjectPtr CopyParams(const JObjectPtr& param);

    // The frame step: the centre's uploads and heartbeat, and the event queue.
    void Update(double deltaSeconds);
    AnalyticsQueue* Queue() { return queue_.get(); }
    static bool Enabled();

private:
    std::shared_ptr<AppArdoConfig> config_;
    std::unique_ptr<AnalyticsQueue> queue_;
    std::string tdAppId_;
    std::string channel_;
};

}  // namespace ludo
