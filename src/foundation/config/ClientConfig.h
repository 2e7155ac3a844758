#pragma once
#include "foundation/event/Event.h"
#include "foundation/json/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

// The merged configuration: the packaged build file, the native side's answer at start-up and the
// service centre's remote configuration.
class ClientConfig : public IToJson {
public:
    // Build file.
    std::string Version;
    int32_t VersionCode = 0;
    bool TVMode = false;
    bool Log = false;
    bool ShowFPS = false;
    // Server configuration.
    bool SupportIAP = false;
    bool SupportFeedback = true;
    bool SupportUserCenter = true;
    bool SupportCDKey = false;
    bool SupportQRCode = false;
    bool SupportShare = true;
    bool SupportLeaderboard = false;
    std::optional<std::string> CheckUpdateURL;
    std::optional<std::string> FeedbackURL;
    std::optional<std::string> ShareURL;
    // Native configuration.
    std::string TypeName = "test";
    bool CanAutoLogin = false;
    bool SupportPay = false;
    bool SupportQuit = false;
    bool SupportReview = false;
    bool UseZuvo = false;
    std::string ZuvoAppID;
    bool IsRovidoda = false;
    JArrayPtr AdHideTime;
    // Called after each server configuration has been applied.
    Event<> OnChange;
    JObjectPtr NativeConfig = JObject::New();
    JObjectPtr ServerConfig = JObject::New();
    // The share link used when the server names none; build file key "DefaultShareURL".
    std::string DefaultShareURL;
    // Service addresses, build file keys of the same names; the desktop command line may override them.
    std::string GameServerURL = "ws://127.0.0.1:10020/";
    std::string ServiceURL = "http://127.0.0.1:10030";
    std::string AccountURL = "http://127.0.0.1:10030";
    std::string AdsURL = "http://127.0.0.1:10030";
    // The application's id on the service platform: 32 uppercase hexadecimal characters.
    std::string ServiceAppID = "4C55444F000000000000000000000001";

    ClientConfig() = default;
    ~ClientConfig() override;
    ClientConfig(const ClientConfig&) = delete;
    ClientConfig& operator=(const ClientConfig&) = delete;

    // Reads the packaged "Config.json" (Base64 of DES cipher text with the "DESKey" asset), parses it
    // (a text that is not a JSON object gives all defaults) and applies it with Set. A missing file,
    // bad Base64 or cipher text that does not decrypt throws CryptoError: the host cannot start.
    static std::unique_ptr<ClientConfig> Load();

    // Applies the build file's keys, then subscribes to the service centre's configuration.
    void Set(const JObjectPtr& data);
    // The native side's "Config" object; an empty reference changes nothing. Missing flags read false.
    void SetNativeConfig(const JObjectPtr& config);
    // The service centre's configuration; missing server keys keep their value. OnChange is notified
    // in every case, also for an empty reference.
    void OnConfigInited(const JObjectPtr& config);

    // {"TVMode", "Log", "ShowFPS"}.
    JObjectPtr ToJson() const override;

    // What the configuration needs from the service centre, which plugs itself in here when it exists.
    struct ServiceCentre {
        // Subscribes to the remote configuration; returns the matching unsubscribe.
        std::function<std::function<void()>(std::function<void(const JObjectPtr&)>)> SubscribeConfig;
        std::function<std::optional<std::string>()> CheckUpdateURL;
        std::function<std::optional<std::string>()> FeedbackURL;
    };
    static void SetServiceCentre(ServiceCentre centre);

private:
    std::function<void()> unsubscribe_;
};

}  // namespace ludo
