#pragma once
// The platform layer of the desktop program: answers every method of the native bridge with
// behaviour a player and a tester can see. There is no store account and no store: login answers
// "no account", a payment is a clearly labelled test payment the player confirms in the window and
// the service platform records, and advertisements are the house's own, shown with a countdown.
//
//     DesktopPlatform::Settings s;
//     s.dataDir = PlayerPrefs::DataDir();
//     auto desktop = std::make_unique<DesktopPlatform>(s, hooks);
//     DesktopPlatform* view = desktop.get();          // the window draws view->ShownAd() etc.
//     NativePluginBase::Install(std::move(desktop));
//
// Answers are queued and handed to the receiver in Update(), on the frame loop.
//
// Network reachability is the game server's: its host resolves and accepts a TCP connection
// (checked off the frame loop by a ServerProbe), or the program serves the game itself.
#include "platform/desktop/ServerProbe.h"
#include "platform/native/NativePluginBase.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

class DesktopPlatform : public NativePluginBase {
public:
    struct Settings {
        std::string dataDir = ".";          // the user data folder: device id, shared pictures
        std::string version;                // the build's version text
        std::string appId = "ludo-desktop"; // the analytics application id
        std::string reviewUrl;              // the store page opened by "review"
        std::string shareImage;             // the packaged picture "AssetImage" stands for
        std::string servicesUrl;            // the service platform's base address (test payments, restore)
        std::string serviceAppId;           // the application's id there
        double videoSeconds = 15;           // countdown of a rewarded video
        double interSeconds = 5;            // countdown of an interstitial
        std::string gameServerHost;         // the game server reachability stands for; none: can't tell
        uint16_t gameServerPort = 0;
        bool gameServerInProcess = false;   // the program runs the game server itself
    };
    // What the window and the system give; each is optional and its absence is logged.
    struct Hooks {
        std::function<void(const std::string&)> SetClipboard;
        std::function<bool(const std::string&)> OpenUrl;  // default: xdg-open
        std::function<void(int32_t ms, int32_t amplitude)> Rumble;
        // Shows a desktop notification; false when no notification service runs. Default: notify-send.
        std::function<bool(const std::string& title, const std::string& message)> Notify;
        std::function<void()> Quit;
    };

    enum class AdKind { Video, Interstitial };
    struct HouseAd {
        AdKind kind;
        std::string placement;
        double remaining;   // seconds of countdown left
        int32_t startId;
        int32_t finishId;
    };
    struct PaymentPrompt {
        std::string orderId;
        std::string name;
        std::string price;  // as the order gives it, e.g. "0.99"
        std::string info;   // the order's JSON text, answered back on success
        int32_t cbId;
    };
    struct Notification {
        std::string title;
        std::string message;
        int64_t timeMs;
        bool isRepeatDay;
    };

    DesktopPlatform(Settings settings, Hooks hooks);
    ~DesktopPlatform() override;

    void SetCallback(NativeReceiver* receiver) override { receiver_ = receiver; }
    NativeArg Call(std::string_view method, const NativeArgs& args) override;
    // Delivers queued answers, counts ad countdowns down on the real-time clock, shows due notifications.
    void Update() override;
    bool IsNetworkReachable() override;

    // What the window draws.
    const HouseAd* ShownAd() const { return ad_ ? &*ad_ : nullptr; }
    const std::optional<std::string>& Banner() const { return banner_; }
    const PaymentPrompt* ShownPayment() const { return payment_ ? &*payment_ : nullptr; }
    // Short texts for the player (a saved picture's path, a copied text), newest last; the window
    // shows and takes them.
    std::vector<std::string> TakeNotices();
    const std::vector<Notification>& Notifications() const { return notifications_; }

    // The player closed the ad: before the countdown ran out it pays nothing.
    void CloseAd();
    // The player's choice on the test payment. Confirm tells the service platform the order is paid;
    // the answer reaches the caller only once the platform has recorded it.
    void AnswerPayment(bool confirm);

private:
    void Answer(int32_t id, std::string content);
    void Event(std::string evt, std::string content);
    void ShowAd(AdKind kind, const std::string& placement, int32_t startId, int32_t finishId);
    void EndAd(bool watched);
    std::string DeviceId();
    void Share(const std::string& text, const std::string& image, const std::string& url);
    void Notice(std::string text);
    void Restore(const std::string& info, int32_t cb);

    Settings settings_;
    Hooks hooks_;
    NativeReceiver* receiver_ = nullptr;
    struct Pending {
        bool isEvent;
        int32_t id;
        std::string name;
        std::string content;
    };
    std::deque<Pending> pending_;
    std::optional<HouseAd> ad_;
    double adClock_ = 0;
    std::optional<std::string> banner_;
    std::optional<PaymentPrompt> payment_;
    std::vector<Notification> notifications_;
    std::vector<std::string> notices_;
    std::unique_ptr<ServerProbe> probe_;
};

}  // namespace ludo
