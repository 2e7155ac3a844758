#pragma once
#include "foundation/event/Event.h"
#include "foundation/host/BaseModule.h"
#include "foundation/host/ClientEvent.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace ludo {

// The event bus: one Event per ClientEvent, with Listener identities so that Remove finds "the same
// listener" again. Triggers work on the list as it was when they began (see Event).
class EventModule : public BaseModule {
public:
    void Init(Callback cb) override { cb(); }

    // The same listener registered twice is called twice.
    void Register(const ClientEvent& evt, Listener listener);
    // Removes the last registration equal to `listener`.
    void Remove(const ClientEvent& evt, const Listener& listener);
    void RemoveAll(const ClientEvent& evt);
    void RemoveAll();
    // Calls the listeners in registration order. A listener that throws is logged and ends this
    // trigger (the ones after it are not called); the error never reaches the caller.
    void Trigger(const ClientEvent& evt, const EventArgs& args);
    // Listeners registered for the event now.
    size_t Count(const ClientEvent& evt) const;

private:
    struct Entry {
        Event<const ClientEvent&, const EventArgs&> event;
        std::vector<std::pair<Listener, int>> ids;  // registration order
    };
    std::unordered_map<int32_t, Entry> entries_;
};

}  // namespace ludo
