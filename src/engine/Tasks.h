#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    TaskHandle(std::weak_ptr<Scheduler*> s, uint32_t slot, uint32_t gen) : sched_(std::move(s)), slot_(slot), gen_(gen) {}
    std::weak_ptr<Scheduler*> sched_;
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
    std::weak_ptr<Scheduler*> sched_;
};

// Timed tasks on the frame loop: the engine's coroutines. A task belongs to a node (cancelled when
// the node is destroyed), to a TaskOwner, or to nobody (it runs until it ends or its handle cancels it).
//
// Timing is exact against the engine clock: a task due at t runs in the first frame whose time is
// at or past t, and while it runs Engine::Time() reads t, so tasks and tweens it starts are measured
// from t, not from the frame. A repeating task is due at t, t+n, t+2n...; a long frame runs it once per
// period missed, in order. Tasks due at the same moment run in the order they were scheduled.
class Scheduler {
public:
    // The step function of a general task: returns the delay until its next run, or a negative
    // value (Stop) to end. A delay of 0 means the next frame.
    using Step = std::function<double()>;
    static constexpr double Stop = -1;

    explicit Scheduler(std::function<double()> now, std::function<uint64_t()> frame);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // First run after `delay` seconds (0: next frame), then as the step function says.
    TaskHandle Run(Node* owner, double delay, Step step);
    TaskHandle Run(TaskOwner* owner, double delay, Step step);
    TaskHandle After(Node* owner, double delay, std::function<void()> fn);
    TaskHandle After(TaskOwner* owner, double delay, std::function<void()> fn);
    TaskHandle NextFrame(Node* owner, std::function<void()> fn) { return After(owner, 0, std::move(fn)); }
    // Every `interval` seconds; fn returns false to stop. With firstNow the first run happens at once,
    // inside this call (like the first step of a coroutine), otherwise after one interval.
    TaskHandle Every(Node* owner, double interval, std::function<bool()> fn, bool firstNow = false);
    TaskHandle Every(TaskOwner* owner, double interval, std::function<bool()> fn, bool firstNow = false);
    // Checks `cond` every `interval` seconds (0: every frame), first after `delay`; runs fn once it holds.
    TaskHandle Until(Node* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn);
    TaskHandle Until(TaskOwner* owner, double delay, double interval, std::function<bool()> cond, std::function<void()> fn);

    void CancelOwner(const void* owner);
    size_t RunningCount() const { return running_; }

    // Engine side: runs every task due at or before `now`, in due order; `before(due)` runs first for
    // each (the engine brings tweens up to that moment). Returns the number run.
    size_t RunDue(double now, const std::function<void(double)>& before = nullptr);
    bool HasDue(double now) const;
    // The moment the running task was due (for Engine::Time()); valid while InTask().
    bool InTask() const { return inTask_; }
    double TaskTime() const { return taskTime_; }
    // Drops tasks whose owner node is gone or marked destroyed.
    void SweepDestroyed();

private:
    friend class TaskHandle;
    struct Task {
        Step step;
        const void* owner = nullptr;
        std::shared_ptr<Node*> nodeLife;  // set when a node owns the task
        double due = 0;
        uint64_t minFrame = 0;
        uint64_t seq = 0;
        uint64_t lastFrame = 0;  // frame of the last run and how often it ran in it (catch-up limit)
        uint32_t runsInFrame = 0;
        uint32_t gen = 1;
        bool alive = false;
    };
    struct Entry {
        double due;
        uint64_t seq;
        uint32_t slot, gen;
    };
    TaskHandle Add(const void* owner, Node* ownerNode, double delay, Step step);
    bool OwnerGone(const Task& t) const;
    void Cancel(uint32_t slot, uint32_t gen);
    void Release(uint32_t slot);
    void Push(uint32_t slot);
    static bool Later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

    std::function<double()> now_;
    std::function<uint64_t()> frame_;
    std::shared_ptr<Scheduler*> self_;
    std::vector<Task> tasks_;
    std::vector<uint32_t> free_;
    std::vector<Entry> heap_;
    uint64_t seq_ = 0;
    size_t running_ = 0;
    bool inTask_ = false;
    double taskTime_ = 0;
};

}  // namespace ludo
