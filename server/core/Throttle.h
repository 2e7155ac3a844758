#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ludo {

// Counts events per key (a client address, an account) over a sliding window. A key that had `limit`
// events within the last `window` seconds is refused until the oldest of them is older than that.
//
//   Throttle guests(5, 3600);
//   if (!guests.Allows(address, now)) return Refuse(...);
//   guests.Count(address, now);
class Throttle {
public:
    Throttle(int limit, double window) : limit_(limit), window_(window) {}

    bool Allows(std::string_view key, double now);
    void Count(std::string_view key, double now);
    // Forgets keys whose events all left the window; keeps memory bounded by recent activity.
    void Prune(double now);
    size_t Keys() const { return events_.size(); }

private:
    int limit_;
    double window_;
    std::unordered_map<std::string, std::deque<double>> events_;
};

}  // namespace ludo
