#include "engine/Tasks.h"

#include <algorithm>

#include "engine/Node.h"
#include "foundation/log/Log.h"

namespace ludo {

namespace {
// Due times are sums of delays; this much rounding is forgiven so a task runs in the frame it is due.
constexpr double kTimeEps = 1e-9;
}  // namespace

void TaskHandle::Cancel() {
    if (auto s = sched_.lock(); s && *s) (*s)->Cancel(slot_, gen_);
}

bool TaskHandle::IsRunning() const {
    auto s = sched_.lock();
    if (!s || !*s) return false;
    const auto& tasks = (*s)->tasks_;
    return slot_ < tasks.size() && tasks[slot_].alive && tasks[slot_].gen == gen_;
}

void TaskOwner::CancelAll() {
    if (auto s = sched_.lock(); s && *s) (*s)->CancelOwner(this);
}

Scheduler::Scheduler(std::function<double()> now, std::function<uint64_t()> frame)
    : now_(std::move(now)), frame_(std::move(frame)), self_(std::make_shared<Scheduler*>(this)) {}

Scheduler::~Scheduler() { *self_ = nullptr; }

TaskHandle Scheduler::Add(const void* owner, Node* ownerNode, double delay, Step step) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    Task& t = tasks_[slot];
    t.step = std::move(step);
    t.owner = owner;
    t.nodeLife = ownerNode ? ownerNode->life_ : nullptr;
    t.due = now_() + (delay > 0 ? delay : 0);
    // A zero delay means the next frame; a real delay may come due within this frame's pass
    // (chained waits keep exact time through a long frame).
    t.minFrame = delay > 0 ? 0 : frame_() + 1;
    t.seq = ++seq_;
    t.alive = true;
    ++running_;
    Push(slot);
    return TaskHandle(self_, slot, t.gen);
}

void Scheduler::Push(uint32_t slot) {
    const Task& t = tasks_[slot];
    heap_.push_back({t.due, t.seq, slot, t.gen});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void Scheduler::Release(uint32_t slot) {
    Task& t = tasks_[slot];
    if (!t.alive) return;
    t.alive = false;
    ++t.gen;
    t.nodeLife.reset();
    t.owner = nullptr;
    // The step may hold captured state that must die with the task; keep it alive if it is running.
    Step dead = std::move(t.step);
    t.step = nullptr;
    free_.push_back(slot);
    --running_;
}

void Scheduler::Cancel(uint32_t slot, uint32_t gen) {
    if (slot < tasks_.size() && tasks_[slot].alive && tasks_[slot].gen == gen) Release(slot);
}

void Scheduler::CancelOwner(const void* owner) {
    if (!owner) return;
    for (uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].alive && tasks_[i].owner == owner) Release(i);
}

bool Scheduler::OwnerGone(const Task& t) const {
    if (!t.nodeLife) return false;
    Node* n = *t.nodeLife;
    return !n || n->IsDestroyed();
}

void Scheduler::SweepDestroyed() {
    for (uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].alive && OwnerGone(tasks_[i])) Release(i);
}

bool Scheduler::HasDue(double now) const {
    uint64_t frame = frame_();
    // Entries of cancelled tasks may sit on top; a false "yes" only costs one more empty pass.
    return !heap_.empty() && heap_.front().due <= now + kTimeEps && tasks_[heap_.front().slot].minFrame <= frame;
}

size_t Scheduler::RunDue(double now, const std::function<void(double)>& before) {
    size_t ran = 0;
    uint64_t frame = frame_();
    std::vector<Entry> deferred;  // due but made this frame: they wait for the next one
    while (!heap_.empty() && heap_.front().due <= now + kTimeEps) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Entry e = heap_.back();
        heap_.pop_back();
        Task& t = tasks_[e.slot];
        if (!t.alive || t.gen != e.gen) continue;
        if (OwnerGone(t)) {
            Release(e.slot);
            continue;
        }
        if (t.minFrame > frame) {
            deferred.push_back(e);
            continue;
        }
        if (before) {
            before(e.due);
            Task& again = tasks_[e.slot];
            if (!again.alive || again.gen != e.gen) continue;  // cancelled by a tween callback
        }
        // The step may schedule tasks (growing tasks_), so work on a moved-out copy.
        Step step = std::move(tasks_[e.slot].step);
        inTask_ = true;
        taskTime_ = e.due;
        double next = Stop;
        try {
            next = step();
        } catch (const std::exception& ex) {
            Log::Error(std::string("timed task failed: ") + ex.what());
        }
        inTask_ = false;
        ++ran;
        Task& after = tasks_[e.slot];
        if (!after.alive || after.gen != e.gen) continue;  // cancelled itself
        if (next < 0) {
            Release(e.slot);
            continue;
        }
        after.step = std::move(step);
        after.due = e.due + next;
        after.seq = ++seq_;
        after.runsInFrame = after.lastFrame == frame ? after.runsInFrame + 1 : 1;
        after.lastFrame = frame;
        // A tiny period after a long pause would catch up without end: past this many runs in one
        // frame the missed runs are dropped and the task goes on from the next frame.
        constexpr uint32_t kMaxCatchUp = 1000;
        if (next == 0 || (after.runsInFrame >= kMaxCatchUp && after.due <= now)) {
            after.due = now;
            after.minFrame = frame + 1;
        }
        Push(e.slot);
    }
    for (auto& e : deferred) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }
    return ran;
}

TaskHandle Scheduler::Run(Node* owner, double delay, Step step) { return Add(owner, owner, delay, std::move(step)); }

TaskHandle Scheduler::Run(TaskOwner* owner, double delay, Step step) {
    if (owner) owner->sched_ = self_;
    return Add(owner, nullptr, delay, std::move(step));
}

TaskHandle Scheduler::After(Node* owner, double delay, std::function<void()> fn) {
    return Run(owner, delay, [fn = std::move(fn)]() {
        fn();
        return Stop;
    });
}

TaskHandle Scheduler::After(TaskOwner* owner, double delay, std::function<void()> fn) {
    return Run(owner, delay, [fn = std::move(fn)]() {
        fn();
        return Stop;
    });
}

namespace {
Scheduler::Step EveryStep(double interval, std::function<bool()> fn) {
    return [interval, fn = std::move(fn)]() { return fn() ? interval : Scheduler::Stop; };
}
Scheduler::Step UntilStep(double interval, std::function<bool()> cond, std::function<void()> fn) {
    return [interval, cond = std::move(cond), fn = std::move(fn)]() {
        if (!cond()) return interval;
        fn();
        return Scheduler::Stop;
    };
}
}  // namespace

TaskHandle Scheduler::Every(Node* owner, double interval, std::function<bool()> fn, bool firstNow) {
    if (firstNow && !fn()) return {};
    return Run(owner, interval, EveryStep(interval, std::move(fn)));
}

TaskHandle Scheduler::Every(TaskOwner* owner, double interval, std::function<bool()> fn, bool firstNow) {
    if (firstNow && !fn()) return {};
    return Run(owner, interval, EveryStep(interval, std::move(fn)));
}

TaskHandle Scheduler::Until(Node* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn) {
    return Run(owner, delay, UntilStep(interval, std::move(cond), std::move(fn)));
}

TaskHandle Scheduler::Until(TaskOwner* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn) {
    return Run(owner, delay, UntilStep(interval, std::move(cond), std::move(fn)));
}

}  // namespace ludo
