#pragma once
#include "foundation/host/BaseModule.h"
#include "foundation/host/ClientEvent.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace ludo {

// The event bus. Each event's listener list is an immutable value that Register and Remove replace, so
// a trigger works on the list as it was when the trigger began.
class EventModule : public BaseModule {
public:
    using ListenerList = std::shared_ptr<const std::vector<Listener>>;
    std::unordered_map<int32_t, ListenerList> evtMap;

    void Init(Callback cb) override { cb(); }

    // The same listener registered twice is called twice.
    void Register(const ClientEvent& evt, Listener listener);
    // Removes the last registration equal to `listener`; an emptied list stays as an empty entry.
    void Remove(const ClientEvent& evt, const Listener& listener);
    void RemoveAll(const ClientEvent& evt);
    void RemoveAll();
    // Calls the listeners in registration order. A listener that throws is logged and ends this
    // trigger (the ones after it are not called); the error never reaches the caller.
    void Trigger(const ClientEvent& evt, const EventArgs& args);
};

}  // namespace ludo
