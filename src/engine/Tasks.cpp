#include "engine/Tasks.h"

#include <algorithm>

#include "engine/Node.h"
#include "foundation/log/Log.h"

namespace ludo {

namespace {
// Due times are sums of delays; this much rounding is forgiven so a task runs in the frame it is due.
constexpr double kTimeEps = 1e-9;
}  // namespace

bool TaskHandle::IsRunning() const {
    Scheduler* s = sched_.Get();
    if (!s) return false;
    const auto& tasks = s->tasks_;
    return slot_ < tasks.size() && tasks[slot_]->gen == gen_;
}

void TaskOwner::CancelAll() {
    if (Scheduler* s = sched_.Get()) s->CancelOwner(this);
}

Scheduler::Scheduler(EngineClock clock) : clock_(clock), self_(this) {}

Scheduler::~Scheduler() { self_.Clear(); }

Scheduler::Task& Scheduler::Claim(const void* owner, Node* ownerNode, double delay) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = NewSlot();
    }
    Task& t = *tasks_[slot];
    t.owner = owner;
    if (ownerNode) t.nodeLife = ownerNode->life_;
    // Inside a task the clock reads the task's moment (Engine::Time); most tasks start in one.
    t.due = (inTask_ ? taskTime_ : clock_.Time()) + (delay > 0 ? delay : 0);
    // A zero delay means the next frame; a real delay may come due within this frame's pass
    // (chained waits keep exact time through a long frame).
    t.minFrame = delay > 0 ? 0 : clock_.Frame() + 1;
    t.seq = ++seq_;
    t.lastFrame = 0;
    t.runsInFrame = 0;
    ++t.gen;  // alive
    ++running_;
    Push(t);
    return t;
}

uint32_t Scheduler::NewSlot() {
    const auto slot = static_cast<uint32_t>(tasks_.size());
    tasks_.push_back(std::make_unique<Task>());
    tasks_.back()->slot = slot;
    return slot;
}

void Scheduler::Unclaim(Task& t) {
    Release(t.slot);  // its listed entry goes stale with the generation
}

void Scheduler::Push(const Task& t) {
    heap_.push_back({t.due, t.seq, t.slot, t.gen});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void Scheduler::Free(Task& t) {
    // The step may hold captured state that must die with the task.
    t.step.Reset();
    free_.push_back(t.slot);
}

void Scheduler::End(Task& t) {
    ++t.gen;  // gone: handles and listed entries go stale with it
    t.nodeLife.Reset();
    t.owner = nullptr;
    --running_;
    // A running step finishes first; RunDue frees it when it returns.
    if (!t.running) Free(t);
}

void Scheduler::Release(uint32_t slot) {
    Task& t = *tasks_[slot];
    if (t.Alive()) End(t);
}

void Scheduler::CancelOwner(const void* owner) {
    if (!owner) return;
    for (uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->Alive() && tasks_[i]->owner == owner) Release(i);
}

bool Scheduler::OwnerGone(const Task& t) const {
    if (!t.nodeLife.Linked()) return false;
    Node* n = t.nodeLife.Get();
    // The node remembers when it was last seen alive, so this walks up its ancestors only after
    // something was marked destroyed.
    return !n || n->IsDestroyed();
}

void Scheduler::SweepDestroyed() {
    for (uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->Alive() && OwnerGone(*tasks_[i])) Release(i);
}

bool Scheduler::HasDue(double now) const {
    uint64_t frame = clock_.Frame();
    // Entries of cancelled tasks may sit on top; a false "yes" only costs one more empty pass.
    return !heap_.empty() && heap_[0].due <= now + kTimeEps && tasks_[heap_[0].slot]->minFrame <= frame;
}

size_t Scheduler::RunDue(double now, const std::function<void(double)>& before) {
    size_t ran = 0;
    const uint64_t frame = clock_.Frame();
    const double limit = now + kTimeEps;
    deferred_.clear();
    while (!heap_.empty() && heap_[0].due <= limit) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        const Entry e = heap_.back();
        heap_.pop_back();
        Task& t = *tasks_[e.slot];
        if (t.gen != e.gen) continue;  // ended or cancelled since it was listed
        if (OwnerGone(t)) {
            Release(e.slot);
            continue;
        }
        if (t.minFrame > frame) {
            deferred_.push_back(e);
            continue;
        }
        if (before) {
            before(e.due);
            if (t.gen != e.gen) continue;  // cancelled by what that ran (a tween callback)
        }
        inTask_ = true;
        taskTime_ = e.due;
        t.running = true;
        double delay = Stop;
        try {
            delay = t.step();
        } catch (const std::exception& ex) {
            Log::Error(std::string("timed task failed: ") + ex.what());
        }
        t.running = false;
        inTask_ = false;
        ++ran;
        if (t.gen != e.gen) {  // cancelled itself
            Free(t);
            continue;
        }
        if (delay < 0) {
            End(t);
            continue;
        }
        t.due = e.due + delay;
        t.seq = ++seq_;
        if (delay == 0) {
            t.due = now;
            t.minFrame = frame + 1;
        } else if (t.due <= limit) {
            // Due again in this frame (the runs it missed in a long one). A tiny period after a long
            // pause would catch up without end: past this many runs in one frame the missed runs are
            // dropped and the task goes on from the next frame.
            t.runsInFrame = t.lastFrame == frame ? t.runsInFrame + 1 : 1;
            t.lastFrame = frame;
            constexpr uint32_t kMaxCatchUp = 1000;
            if (t.runsInFrame >= kMaxCatchUp && t.due <= now) {
                t.due = now;
                t.minFrame = frame + 1;
            }
        }
        Push(t);
    }
    for (const Entry& e : deferred_) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }
    return ran;
}

namespace {
struct EveryStep {
    double interval;
    std::function<bool()> fn;
    double operator()() { return fn() ? interval : Scheduler::Stop; }
};
struct UntilStep {
    double interval;
    std::function<bool()> cond;
    std::function<void()> fn;
    double operator()() {
        if (!cond()) return interval;
        fn();
        return Scheduler::Stop;
    }
};
}  // namespace

TaskHandle Scheduler::Every(Node* owner, double interval, std::function<bool()> fn, bool firstNow) {
    if (firstNow && !fn()) return {};
    return Run(owner, interval, EveryStep{interval, std::move(fn)});
}

TaskHandle Scheduler::Every(TaskOwner* owner, double interval, std::function<bool()> fn, bool firstNow) {
    if (firstNow && !fn()) return {};
    return Run(owner, interval, EveryStep{interval, std::move(fn)});
}

TaskHandle Scheduler::Until(Node* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn) {
    return Run(owner, delay, UntilStep{interval, std::move(cond), std::move(fn)});
}

TaskHandle Scheduler::Until(TaskOwner* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn) {
    return Run(owner, delay, UntilStep{interval, std::move(cond), std::move(fn)});
}

}  // namespace ludo
