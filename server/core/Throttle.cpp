/*
 * Keeps a queue of event times per key, oldest first, so expiry only looks at the ends; `now` must
 * not run backwards between calls.
 */
#include "server/core/Throttle.h"

namespace ludo {

bool Throttle::Allows(std::string_view key, double now) {
    // A lookup by find, so asking about an unknown key adds no entry.
    auto it = events_.find(std::string(key));
    if (it == events_.end()) return true;
    auto& times = it->second;
    while (!times.empty() && now - times.front() >= window_) times.pop_front();
    return int(times.size()) < limit_;
}

void Throttle::Count(std::string_view key, double now) {
    auto& times = events_[std::string(key)];
    times.push_back(now);
    // Only the newest `limit` events decide anything.
    while (int(times.size()) > limit_) times.pop_front();
}

void Throttle::Prune(double now) {
    for (auto it = events_.begin(); it != events_.end();) {
        // Once the newest event has left the window, so have the older ones.
        if (it->second.empty() || now - it->second.back() >= window_)
            it = events_.erase(it);
        else
            ++it;
    }
}

}  // namespace ludo
