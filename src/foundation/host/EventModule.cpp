#include "foundation/host/EventModule.h"

namespace ludo {

void EventModule::Register(const ClientEvent& evt, Listener listener) {
    Entry& entry = entries_[evt.ID];
    int id = entry.event.Add(listener);
    entry.ids.emplace_back(std::move(listener), id);
}

void EventModule::Remove(const ClientEvent& evt, const Listener& listener) {
    auto it = entries_.find(evt.ID);
    if (it == entries_.end()) return;
    auto& ids = it->second.ids;
    for (size_t i = ids.size(); i-- > 0;) {
        if (ids[i].first == listener) {
            it->second.event.Remove(ids[i].second);
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void EventModule::RemoveAll(const ClientEvent& evt) { entries_.erase(evt.ID); }

void EventModule::RemoveAll() { entries_.clear(); }

void EventModule::Trigger(const ClientEvent& evt, const EventArgs& args) {
    auto it = entries_.find(evt.ID);
    if (it == entries_.end()) return;
    // A copy: a listener may remove every entry (RemoveAll) while the trigger runs.
    Event<const ClientEvent&, const EventArgs&> event = it->second.event;
    event.Emit(evt, args);
}

size_t EventModule::Count(const ClientEvent& evt) const {
    auto it = entries_.find(evt.ID);
    return it == entries_.end() ? 0 : it->second.event.Count();
}

}  // namespace ludo
