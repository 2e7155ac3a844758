#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace ludo {

// One-shot timers on the server's monotonic clock, run from the server's one thread. Cancelling is
// lazy: a cancelled entry stays in the heap until it comes up and is skipped.
class TimerQueue {
public:
    using Fn = std::function<void()>;

    uint64_t Add(double due, Fn fn) {
        uint64_t id = ++lastId_;
        fns_.emplace(id, std::move(fn));
        heap_.push({due, id});
        return id;
    }
    void Cancel(uint64_t id) { fns_.erase(id); }
    bool Pending(uint64_t id) const { return fns_.count(id) != 0; }

    // Runs every timer due at `now`, oldest first, including ones added meanwhile that are due too.
    // Returns how many ran.
    int RunDue(double now) {
        int ran = 0;
        while (!heap_.empty() && heap_.top().due <= now) {
            uint64_t id = heap_.top().id;
            heap_.pop();
            auto it = fns_.find(id);
            if (it == fns_.end()) continue;
            Fn fn = std::move(it->second);
            fns_.erase(it);
            fn();
            ++ran;
        }
        return ran;
    }

    // When the next live timer is due; infinity when none.
    double NextDue() {
        while (!heap_.empty() && !fns_.count(heap_.top().id)) heap_.pop();
        return heap_.empty() ? std::numeric_limits<double>::infinity() : heap_.top().due;
    }
    size_t Size() const { return fns_.size(); }

private:
    struct Entry {
        double due;
        uint64_t id;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : id > o.id; }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
    std::unordered_map<uint64_t, Fn> fns_;
    uint64_t lastId_ = 0;
};

// A single timer owned by an object: setting it again replaces the previous one, and it is cancelled
// when the owner goes away, so a callback never outlives what it points to.
class TimerSlot {
public:
    explicit TimerSlot(TimerQueue& q) : q_(&q) {}
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;
    ~TimerSlot() { Cancel(); }

    void Set(double due, TimerQueue::Fn fn) {
        Cancel();
        id_ = q_->Add(due, std::move(fn));
    }
    void Cancel() {
        if (id_) q_->Cancel(id_);
        id_ = 0;
    }
    bool Armed() const { return id_ && q_->Pending(id_); }

private:
    TimerQueue* q_;
    uint64_t id_ = 0;
};

}  // namespace ludo
