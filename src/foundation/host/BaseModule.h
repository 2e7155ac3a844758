#pragma once
#include <functional>

namespace ludo {

// A service module owned by the client host. Modules are started one after another: Init must call
// its callback exactly once, at once or later from a callback, and the next module starts only then.
class BaseModule {
public:
    using Callback = std::function<void()>;

    virtual ~BaseModule() = default;
    virtual void Init(Callback cb) = 0;
    // Every module has finished Init; called in start order.
    virtual void Ready() {}
    // The host is going away; called in start order.
    virtual void Destroy() {}
    // Once a frame, on the frame loop, in start order (the network session's transport work).
    virtual void OnFrame() {}
    // The application went to the background (true) or came back (false); forwarded in start order,
    // only once the host is initialised. Analytics (usage period) and notifications (reminders) act on it.
    virtual void OnApplicationPause([[maybe_unused]] bool pause) {}
};

}  // namespace ludo
