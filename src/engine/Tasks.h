#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/EngineClock.h"
#include "engine/Life.h"

namespace ludo {

class Node;
class Scheduler;

// Handle of a timed task; copying is cheap. A stale handle (task ended or cancelled) does nothing.
class TaskHandle {
public:
    TaskHandle() = default;
    void Cancel();
    bool IsRunning() const;

private:
    friend class Scheduler;
    TaskHandle(LifeLink<Scheduler> s, uint32_t slot, uint32_t gen) : sched_(std::move(s)), slot_(slot), gen_(gen) {}
    LifeLink<Scheduler> sched_;
    uint32_t slot_ = 0, gen_ = 0;
};

// A long-lived owner of tasks that is not a scene node (a service, the client host): its tasks are
// cancelled when it is destroyed or on CancelAll.
class TaskOwner {
public:
    TaskOwner() = default;
    ~TaskOwner() { CancelAll(); }
    TaskOwner(const TaskOwner&) = delete;
    TaskOwner& operator=(const TaskOwner&) = delete;
    void CancelAll();

private:
    friend class Scheduler;
    LifeLink<Scheduler> sched_;
};

// The callable of one task, kept where it was made: it runs in place, so nothing is moved or
// allocated per run, and captures up to kInline bytes need no allocation at all.
class TaskFn {
public:
    TaskFn() = default;
    TaskFn(const TaskFn&) = delete;
    TaskFn& operator=(const TaskFn&) = delete;
    ~TaskFn() { Reset(); }

    // F() returns the delay until the next run (double) or nothing (run once).
    template <class F>
    void Emplace(F&& f) {
        using D = std::decay_t<F>;
        Reset();
        if constexpr (sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t)) {
            ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
            call_ = [](void* p) { return Invoke(*static_cast<D*>(p)); };
            // Plain captures (a hop's counters) need no call to go.
            if constexpr (!std::is_trivially_destructible_v<D>) destroy_ = [](void* p) { static_cast<D*>(p)->~D(); };
        } else {
            ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
            call_ = [](void* p) { return Invoke(**static_cast<D**>(p)); };
            destroy_ = [](void* p) { delete *static_cast<D**>(p); };
        }
    }
    double operator()() { return call_(buf_); }
    explicit operator bool() const { return call_ != nullptr; }
    // Destroys the callable (and what it captured).
    void Reset() {
        call_ = nullptr;
        if (!destroy_) return;
        auto destroy = destroy_;
        destroy_ = nullptr;
        destroy(buf_);
    }

private:
    static constexpr size_t kInline = 112;
    template <class D>
    static double Invoke(D& f);
    alignas(std::max_align_t) unsigned char buf_[kInline];
    double (*call_)(void*) = nullptr;
    void (*destroy_)(void*) = nullptr;
};

// Timed tasks on the frame loop: the engine's coroutines. A task belongs to a node (cancelled when
// the node is destroyed), to a TaskOwner, or to nobody (it runs until it ends or its handle cancels it).
//
// Timing is exact against the engine clock: a task due at t runs in the first frame whose time is
// at or past t, and while it runs Engine::Time() reads t, so tasks and tweens it starts are measured
// from t, not from the frame. A repeating task is due at t, t+n, t+2n...; a long frame runs it once per
// period missed, in order. Tasks due at the same moment run in the order they were scheduled.
//
// The callables given to Run and After may be any function objects (lambdas, std::function).
class Scheduler {
public:
    // The step function of a general task: returns the delay until its next run, or a negative
    // value (Stop) to end. A delay of 0 means the next frame.
    using Step = std::function<double()>;
    static constexpr double Stop = -1;

    explicit Scheduler(EngineClock clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // First run after `delay` seconds (0: next frame), then as the step function says.
    template <class F>
    TaskHandle Run(Node* owner, double delay, F&& step) {
        return Add(owner, owner, delay, std::forward<F>(step));
    }
    template <class F>
    TaskHandle Run(TaskOwner* owner, double delay, F&& step) {
        if (owner) owner->sched_ = self_;
        return Add(owner, nullptr, delay, std::forward<F>(step));
    }
    template <class F>
    TaskHandle After(Node* owner, double delay, F&& fn) {
        return Add(owner, owner, delay, Once<std::decay_t<F>>{std::forward<F>(fn)});
    }
    template <class F>
    TaskHandle After(TaskOwner* owner, double delay, F&& fn) {
        return Run(owner, delay, Once<std::decay_t<F>>{std::forward<F>(fn)});
    }
    template <class F>
    TaskHandle NextFrame(Node* owner, F&& fn) {
        return After(owner, 0, std::forward<F>(fn));
    }
    // Every `interval` seconds; fn returns false to stop. With firstNow the first run happens at once,
    // inside this call (like the first step of a coroutine), otherwise after one interval.
    TaskHandle Every(Node* owner, double interval, std::function<bool()> fn, bool firstNow = false);
    TaskHandle Every(TaskOwner* owner, double interval, std::function<bool()> fn, bool firstNow = false);
    // Checks `cond` every `interval` seconds (0: every frame), first after `delay`; runs fn once it holds.
    TaskHandle Until(Node* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn);
    TaskHandle Until(TaskOwner* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn);

    void CancelOwner(const void* owner);
    size_t RunningCount() const { return running_; }

    // Engine side: runs every task due at or before `now`, in due order; `before` (if set) is called
    // with each one's moment first (the engine brings its tweens up to it). Returns the number run.
    size_t RunDue(double now, const std::function<void(double)>& before = nullptr);
    bool HasDue(double now) const;
    // The moment the running task was due (for Engine::Time()); valid while InTask().
    bool InTask() const { return inTask_; }
    double TaskTime() const { return taskTime_; }
    // Drops tasks whose owner node is gone or marked destroyed.
    void SweepDestroyed();

private:
    friend class TaskHandle;
    template <class F>
    struct Once {
        F fn;
        double operator()() {
            fn();
            return Stop;
        }
    };
    struct Task {
        TaskFn step;
        const void* owner = nullptr;
        LifeLink<Node> nodeLife;  // set when a node owns the task
        double due = 0;
        uint64_t minFrame = 0;
        uint64_t seq = 0;
        uint64_t lastFrame = 0;  // frame of the last run and how often it ran in it (catch-up limit)
        uint32_t runsInFrame = 0;
        // Odd while the task is alive: Claim and Release each count it up, so one compare with a
        // listed entry's or a handle's generation also tells that the task still lives.
        uint32_t gen = 0;
        uint32_t slot = 0;
        bool running = false;  // its step is on the stack: the slot is freed when it returns
        bool Alive() const { return gen & 1; }
    };
    struct Entry {
        double due;
        uint64_t seq;
        uint32_t slot, gen;
    };
    template <class F>
    TaskHandle Add(const void* owner, Node* ownerNode, double delay, F&& step) {
        // Scheduled first, in one call; nothing runs before the callable is in place.
        Task& t = Claim(owner, ownerNode, delay);
        try {
            t.step.Emplace(std::forward<F>(step));
        } catch (...) {
            Unclaim(t);  // copying what the callable captured failed: the slot goes back
            throw;
        }
        return TaskHandle(self_, t.slot, t.gen);
    }
    // A slot made ready to run and listed as due; its step is set next.
    Task& Claim(const void* owner, Node* ownerNode, double delay);
    void Unclaim(Task& t);
    uint32_t NewSlot();
    bool OwnerGone(const Task& t) const;
    void Cancel(uint32_t slot, uint32_t gen);
    void Release(uint32_t slot);
    // Ends a live task.
    void End(Task& t);
    void Free(Task& t);
    // The due list is a binary heap, earliest first; (due, seq) orders every entry apart, so it gives
    // them out in one order whatever its layout.
    void Push(const Task& t);
    static bool Later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

    EngineClock clock_;
    LifeLink<Scheduler> self_;
    // Tasks keep their address for life, so a step may schedule or cancel tasks while it runs.
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<uint32_t> free_;
    std::vector<Entry> heap_;
    std::vector<Entry> deferred_;  // due but made this frame: they wait for the next one
    uint64_t seq_ = 0;
    size_t running_ = 0;
    bool inTask_ = false;
    double taskTime_ = 0;
};

// Inline: games cancel handles of tasks long ended, again and again.
inline void TaskHandle::Cancel() {
    if (Scheduler* s = sched_.Get()) s->Cancel(slot_, gen_);
}

inline void Scheduler::Cancel(uint32_t slot, uint32_t gen) {
    if (slot < tasks_.size() && tasks_[slot]->gen == gen) Release(slot);
}

template <class D>
double TaskFn::Invoke(D& f) {
    if constexpr (std::is_void_v<std::invoke_result_t<D&>>) {
        f();
        return Scheduler::Stop;
    } else {
        return static_cast<double>(f());
    }
}

}  // namespace ludo
