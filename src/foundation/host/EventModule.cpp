/*
 * Dispatches events by ID to shared listener lists; because every change swaps in a copy or drops
 * the map entry, a listener may register, remove or clear listeners while it is being called.
 */
#include "foundation/host/EventModule.h"

#include "foundation/log/Log.h"

#include <exception>
#include <string>

namespace ludo {

// Appending in place would change the vector a running Trigger is iterating, so each registration
// pays for a copy of the listeners before it.
void EventModule::Register(const ClientEvent& evt, Listener listener) {
    auto& slot = evtMap[evt.ID];
    auto next = slot ? std::make_shared<std::vector<Listener>>(*slot) : std::make_shared<std::vector<Listener>>();
    next->push_back(std::move(listener));
    slot = std::move(next);
}

void EventModule::Remove(const ClientEvent& evt, const Listener& listener) {
    auto it = evtMap.find(evt.ID);
    if (it == evtMap.end() || !it->second) return;
    const auto& current = *it->second;
    // With A, B, A registered, removing A drops index 2 and leaves A, B.
    for (size_t i = current.size(); i-- > 0;) {
        if (current[i] == listener) {
            auto next = std::make_shared<std::vector<Listener>>(current);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            it->second = std::move(next);
            return;
        }
    }
}

void EventModule::RemoveAll(const ClientEvent& evt) { evtMap.erase(evt.ID); }

void EventModule::RemoveAll() { evtMap.clear(); }

void EventModule::Trigger(const ClientEvent& evt, const EventArgs& args) {
    auto it = evtMap.find(evt.ID);
    if (it == evtMap.end() || !it->second || it->second->empty()) return;
    // The extra reference keeps the listeners alive even if one of them calls RemoveAll and erases
    // the map entry.
    ListenerList snapshot = it->second;
    for (const Listener& listener : *snapshot) {
        try {
            listener(evt, args);
        } catch (const std::exception& e) {
            Log::Error("Event " + std::to_string(evt.ID) + " listener failed: " + e.what());
            return;
        } catch (...) {
            Log::Error("Event " + std::to_string(evt.ID) + " listener failed with an unknown error");
            return;
        }
    }
}

}  // namespace ludo
