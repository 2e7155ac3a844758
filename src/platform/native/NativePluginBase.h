#pragma once
// The seam between the client and the device's own platform layer. The client calls methods by name
// with positional arguments, exactly as the phone's plugin is called over JNI; answers come back by
// callback id and events by name, as JSON text, through the NativeReceiver handed over by SetCallback.
//
//     NativePluginBase& plugin = NativePluginBase::Ins();
//     plugin.SetCallback(receiver);
//     plugin.Call("vibrator", {int32_t{400}, int32_t{3}});
//     std::string id = plugin.CallText("getDeviceID", {});
//
// A layer may answer from any thread it likes, but must hand answers to the receiver only from
// Update(), which the frame loop calls: every consumer assumes the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ludo {

using NativeArg = std::variant<std::string, int32_t, int64_t, bool>;
using NativeArgs = std::vector<NativeArg>;

// What the platform layer calls back into.
class NativeReceiver {
public:
    virtual ~NativeReceiver() = default;
    virtual void OnCallback(int32_t id, const std::string& content) = 0;
    virtual void OnEvent(const std::string& evt, const std::string& content) = 0;
};

class NativePluginBase {
public:
    virtual ~NativePluginBase() = default;

    // The installed layer; a desktop process installs its layer before the host starts. Without one,
    // a layer that logs every call and answers nothing is made on first use.
    static NativePluginBase& Ins();
    // Replaces the layer (tests, or the program at start-up); the previous one is destroyed.
    static void Install(std::unique_ptr<NativePluginBase> plugin);

    // The receiver stays the plugin's until the next SetCallback; nullptr detaches it.
    virtual void SetCallback(NativeReceiver* receiver) = 0;
    // Runs a method; methods that give a value return it (text, or bool for "isVideoAdsReady"),
    // others return an empty text. An unknown method is logged and gives an empty text.
    virtual NativeArg Call(std::string_view method, const NativeArgs& args) = 0;
    // Delivers pending answers and events and moves timed behaviour on. Called once a frame.
    virtual void Update() {}
    // Whether the network can be reached now, as far as the layer knows. Never waits: it answers
    // from what the layer last found out. A layer that cannot tell says yes.
    virtual bool IsNetworkReachable() { return true; }

    std::string CallText(std::string_view method, const NativeArgs& args);
    bool CallBool(std::string_view method, const NativeArgs& args);
};

}  // namespace ludo
