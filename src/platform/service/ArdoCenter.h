#pragma once
// The client's link to the service platform: the usage session and its logs (kept in the settings
// store until an upload was answered), the heartbeat, the remote configuration, and RequestAPI, the
// form call every service request uses.
//
//     ArdoCenter::Ins().Init(appConfig);                      // at start and on every resume
//     ArdoCenter::Ins().RequestAPI("Client.UseRedeemCode", param,
//         [](const std::optional<std::string>& netErr, const std::optional<std::string>& err, JTokenPtr ret) {
//             if (netErr || err) return;                      // a failure is a text, never a throw
//             Use(ret);
//         });
//     ArdoCenter::Ins().Update(frameSeconds);                 // once a frame: uploads, heartbeat, alive stamp
#include "foundation/event/Event.h"
#include "foundation/json/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

// The application's identity on the service platform, supplied by the client.
class ArdoConfig {
public:
    virtual ~ArdoConfig() = default;
    virtual std::string AppID() const = 0;
    virtual JObjectPtr DeviceInfo() const = 0;
    virtual std::string PkgType() const = 0;
    virtual std::string PkgVersion() const = 0;
    virtual std::string UDID() const = 0;
};

class ArdoCenter {
public:
    static constexpr const char* PREF_SE_LOG = "X_SESSION_LOG";
    static constexpr const char* PREF_SE_NOW = "X_SESSION_NOW";
    static constexpr const char* PREF_SE_ALIVE = "X_ALIVE";
    static constexpr const char* PREF_HB_INTERVAL = "X_HB_INTERVAL";
    static constexpr const char* PREF_CONFIG = "X_CONFIG";
    static constexpr int32_t SESSION_INTERVAL = 30;

    using ApiCallback =
        std::function<void(const std::optional<std::string>& netErr, const std::optional<std::string>& err, JTokenPtr ret)>;

    // The one centre of the process, made on first use.
    static ArdoCenter& Ins();
    // Forgets the centre (tests; a new one reads the stored values again).
    static void Reset();
    // The service platform's base address, a setting.
    static inline std::string BASE_URL;

    Event<const JObjectPtr&> OnConfigInited;
    JObjectPtr Config = JObject::New();
    std::shared_ptr<ArdoConfig> AppConfig;
    std::optional<std::string> CurUid;
    std::string sessionID;
    int64_t sessionStart = 0;
    int32_t hbInterval = 0;
    std::optional<std::vector<JObjectPtr>> sendingList;
    std::vector<JObjectPtr> logList;
    double lastHeartbeat = 0;
    double lastSetAlive = 0;
    // Whether the network can be reached; uploads and heartbeats wait while it says no.
    std::function<bool()> IsReachable = [] { return true; };

    void Init(std::shared_ptr<ArdoConfig> config);
    void SetAccount(const std::string& uid, const std::string& name);
    void SetTodayValid();
    void AddLog(JObjectPtr log);
    void RequestAPI(const std::string& a, const JObjectPtr& p, ApiCallback cb);
    void CheckFeedbackRedPoint(const std::string& uid, std::function<void(bool)> cb);
    std::string CheckUpdateURL() const { return BASE_URL + "/api/update/check"; }
    std::string FeedBackURL() const;

    // The frame step with the frame's real (unscaled) seconds.
    void Update(double deltaSeconds);
    // Pausing stores the alive stamp; resuming runs Init again, which decides whether the session ended.
    void OnApplicationPause(bool pause);
    // Stores the alive stamp (quit, or the centre going away).
    void SetAlive();
    // Hands the remote configuration and the platform's addresses to ClientConfig.
    void PlugIntoConfig();

    void SendLogs();

private:
    void NewSession();
    // Outlives nothing: an answer arriving after the centre was reset finds it gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    void StoreLogs();
    static int64_t NowTime();
};

}  // namespace ludo
