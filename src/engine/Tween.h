#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/EngineClock.h"
#include "engine/Math.h"

namespace ludo {

class Node;
class Component;
class Scheduler;
class TweenManager;
class Tween;

// A counted handle of a tween (the tween keeps the count: a game makes a handle for every hop, and
// tweens live on the frame loop's thread, so no atomics and no separate control block). Spelled like
// the standard shared pointer, which it replaces, so that holders read the same.
template <class T>
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(std::nullptr_t) {}  // NOLINT: like a null pointer
    explicit TweenHandle(T* tween) : p_(tween) { Hold(); }
    TweenHandle(const TweenHandle& other) : p_(other.p_) { Hold(); }
    TweenHandle(TweenHandle&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TweenHandle(const TweenHandle<U>& other) : p_(other.get()) {  // NOLINT: like a pointer conversion
        Hold();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TweenHandle(TweenHandle<U>&& other) noexcept : p_(other.Leave()) {}  // NOLINT: like a pointer conversion
    ~TweenHandle() { Drop(); }
    TweenHandle& operator=(TweenHandle other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { TweenHandle().swap(*this); }
    void swap(TweenHandle& other) noexcept { std::swap(p_, other.p_); }
    // Handles (and the manager's hold, while the tween is listed) that keep the tween.
    long use_count() const;
    template <class U> bool operator==(const TweenHandle<U>& other) const { return p_ == other.get(); }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    template <class U> friend class TweenHandle;
    // Lets go of the tween without counting down (for the moving conversion).
    T* Leave() { return std::exchange(p_, nullptr); }
    void Hold() const;
    void Drop() const;
    T* p_ = nullptr;
};

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, InBack, OutBack, OutBounce };
enum class LoopType { Restart, Yoyo };

// Eased value of t in [0, 1]; exactly 0 at 0 and exactly 1 at 1.
float EaseValue(Ease ease, float t);
// "Linear", "OutQuad", ... (case-sensitive); false for an unknown name.
bool ParseEase(std::string_view name, Ease* out);

// Things whose opacity a fade tween drives (images, texts, fade groups). The setters only store: a
// step that passes several loop ends shows just the value it ends on.
class Fadeable {
public:
    virtual ~Fadeable() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};
// Things whose colour a colour tween drives (the setter only stores, as above).
class Colorable {
public:
    virtual ~Colorable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

// One animation on the frame loop. Made by TweenManager; the manager keeps it alive while it runs,
// callers may keep the handle to steer it later (a killed tween ignores every call).
//
// Timing: a tween started at time t with delay 0 and duration d reaches its exact end value at t+d.
// Started means created (or restarted) at Engine::Time(): inside a task or a tween callback that is
// the moment the task was due or the tween ended, so chains keep exact time even across long frames,
// and several steps that fall into one frame run in order within it.
// The start value is taken when the tween first begins to play (after its delay), so tweens queued in a
// sequence start from where the previous step left the target.
class Tween {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween* SetEase(Ease ease) {
        ShowPending();
        ease_ = ease;
        return this;
    }
    Tween* SetDelay(double seconds) {
        ShowPending();
        delay_ = seconds > 0 ? seconds : 0;
        Put(kWaiting, delayElapsed_ < delay_);
        return this;
    }
    // loops < 0: forever. Loops count whole plays (1 = play once).
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
    // With autoKill off the tween stays after completing, so it can be played backwards or again.
    Tween* SetAutoKill(bool autoKill) { Put(kAutoKill, autoKill); return this; }
    // For a fade or colour whose target nothing else reads or writes while it plays (a blink): the
    // frame pass then shows its value once, when the frame's timers are done or when it is steered,
    // rather than at every step before a task, where it would be overwritten unseen; looping forever,
    // it is not even stepped until then (its steps are logged and taken at once). Ignored for other
    // tweens and once callbacks are set.
    Tween* SetLazyShow();
    // The identity that TweenManager::Kill(target) matches.
    Tween* SetTarget(const void* target) { target_ = target; return this; }
    // Explicit start value (instead of the value found when the tween begins).
    virtual Tween* From(float a, float b = 0, float c = 0, float d = 0) { return this; }
    Tween* From(Vector3 v) { return From(v.x, v.y, v.z); }
    Tween* From(Vector2 v) { return From(v.x, v.y); }

    Tween* OnStart(std::function<void()> fn) { Cb().onStart = std::move(fn); return this; }
    Tween* OnUpdate(std::function<void()> fn) { Cb().onUpdate = std::move(fn); return Watch(); }
    Tween* OnStepComplete(std::function<void()> fn) { Cb().onStepComplete = std::move(fn); return Watch(); }
    Tween* OnComplete(std::function<void()> fn) { Cb().onComplete = std::move(fn); return this; }
    Tween* OnRewind(std::function<void()> fn) { Cb().onRewind = std::move(fn); return this; }
    Tween* OnKill(std::function<void()> fn) { Cb().onKill = std::move(fn); return this; }

    // Stops the tween; with complete, it first jumps to its end value and runs its completion.
    void Kill(bool complete = false);
    // Jumps to the end (of the last loop; infinite loops end the current one) and runs the completion.
    void Complete();
    void Pause() {
        ShowPending();
        Lower(kPlaying);
    }
    // Pause for a caller that sets the target itself right after: a lazy tween's last step, which
    // would be overwritten unseen, is not worked out.
    void PauseOverwritten() {
        if (Is(kSkipped)) Rejoin(true);
        Lower(kShowPending | kPlaying);
    }
    void Play() {
        if (Is(kKilled)) return;
        CatchUp();
        Wake();
        Raise(kPlaying);
    }
    void PlayForward();
    void PlayBackwards();
    // Back to the start values, then plays forward again (delay included).
    void Restart();
    // Back to the start values and paused.
    void Rewind();

    bool IsActive() const { return !Is(kKilled); }
    bool IsPlaying() const { return (flags_ & (kKilled | kPlaying)) == kPlaying; }
    bool IsComplete() const { return Is(kCompleted); }
    bool IsBackwards() const { return Is(kBackwards); }
    double Duration() const { return duration_; }
    // Position in the timeline, 0 .. Duration() * loops (delay excluded).
    double Position() const {
        // Taking the steps a skipped tween was spared changes nothing it shows or tells.
        if (Is(kSkipped)) const_cast<Tween*>(this)->Rejoin();
        return loop_ * duration_ + local_;
    }
    const void* Target() const { return target_; }
    // A new handle of this tween (named like the standard one it replaces).
    TweenHandle<Tween> shared_from_this() { return TweenHandle<Tween>(this); }

    // Pooled: a game makes and drops thousands of short tweens.
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

protected:
    // The state in one word, so that the frame pass tells the common cases apart with one mask.
    static constexpr uint32_t kPlaying = 1u << 0;
    static constexpr uint32_t kBackwards = 1u << 1;
    static constexpr uint32_t kKilled = 1u << 2;
    static constexpr uint32_t kBegun = 1u << 3;
    static constexpr uint32_t kCompleted = 1u << 4;
    static constexpr uint32_t kInSequence = 1u << 5;
    static constexpr uint32_t kAutoKill = 1u << 6;
    static constexpr uint32_t kYoyo = 1u << 7;
    static constexpr uint32_t kProperty = 1u << 8;     // dispatched without virtual calls on the hot paths
    static constexpr uint32_t kPlain = 1u << 9;        // a property tween of some length that only stores (no Float)
    static constexpr uint32_t kSettles = 1u << 10;     // a fade or colour: a step shows only where it ends
    static constexpr uint32_t kCallbacks = 1u << 11;   // cb_ is made
    static constexpr uint32_t kWatched = 1u << 12;     // an update or loop end callback is set
    static constexpr uint32_t kWaiting = 1u << 13;     // its delay is not over
    static constexpr uint32_t kRemembered = 1u << 14;  // on the manager's list of component tweens (left as it goes)
    static constexpr uint32_t kUnbound = 1u << 15;     // a property tween that no node's life ends
    static constexpr uint32_t kGone = 1u << 16;        // a property tween whose component has gone
    static constexpr uint32_t kLazy = 1u << 17;        // shows its glide's value late (SetLazyShow), listed for it
    static constexpr uint32_t kShowPending = 1u << 18; // a lazy tween whose value is still to show
    static constexpr uint32_t kSkipNext = 1u << 19;    // a lazy glide that may leave the frame pass (it loops forever)
    static constexpr uint32_t kSkipped = 1u << 20;     // its steps are logged, not taken, until it is shown or steered
    // What Glide takes: a playing property tween of plain setters on a node, forward, past its delay,
    // with no update or loop end callback (so its step cannot reach back into the manager).
    static constexpr uint32_t kGlideMask =
        kPlain | kPlaying | kKilled | kInSequence | kBackwards | kCompleted | kWaiting | kWatched | kUnbound | kGone;
    static constexpr uint32_t kGlides = kPlain | kPlaying;
    bool Is(uint32_t bits) const { return (flags_ & bits) != 0; }
    void Raise(uint32_t bits) { flags_ |= bits; }
    void Lower(uint32_t bits) { flags_ &= ~bits; }
    void Put(uint32_t bits, bool on) { flags_ = on ? flags_ | bits : flags_ & ~bits; }

    explicit Tween(TweenManager* manager, uint32_t kind = 0, double duration = 0, Ease ease = Ease::OutQuad, const void* target = nullptr)
        : flags_(kPlaying | kAutoKill | kind), duration_(duration), ease_(ease), manager_(manager), target_(target) {}
    // Show the state at `local` (0..duration_, already mirrored for yoyo). absTime is the engine
    // time that `local` corresponds to (for callbacks inside sequences).
    virtual void Apply(double local, double absTime) = 0;
    // A new Restart-type loop begins (sequences reset their steps).
    virtual void OnLoopRestart() {}
    virtual void OnKilled() {}
    // Capture start values.
    void Begin();
    // True when what the tween animates has been destroyed.
    bool TargetGone() const;
    // Apply, for a property tween without checking its target again when `check` is off.
    void Show(double local, double absTime, bool check);

    // Most tweens have no callbacks, so they are kept apart and made on first use.
    struct Callbacks {
        std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onRewind, onKill;
        std::function<void(float)> set;  // a Float tween's setter
    };
    using Callback = std::function<void()> Callbacks::*;
    Callbacks& Cb() {
        if (!cb_) {
            ShowPending();  // with callbacks it shows at every step again
            cb_ = std::make_unique<Callbacks>();
            Raise(kCallbacks);
        }
        return *cb_;
    }
    // Update and loop end callbacks take a tween off the glide (kWatched).
    Tween* Watch() {
        Put(kWatched, cb_->onUpdate || cb_->onStepComplete);
        return this;
    }
    bool Has(Callback which) const { return cb_ && static_cast<bool>((*cb_).*which); }
    void Fire(Callback which, double time) {
        if (Has(which)) FireNow((*cb_).*which, time);
    }

    double FullDuration() const;  // delay + all loops; infinite loops count once
    // Moves the timeline by dt (>0 forward, <0 backward) ending at engine time `endTime`.
    void Step(double dt, bool forward, double endTime);
    // The frame pass's own step of a playing property tween with nothing to call on the way (see
    // kGlides): moving on inside its loop, into the next one, or to the end of its last. False when
    // Step is needed.
    bool Glide(double dt);
    // Whether the frame pass's step of this tween (flags f, dt since its last) is done without Step:
    // not playing, no time passed, or a Glide.
    bool Glided(uint32_t f, double dt);
    // The frame pass's step at `now`, for a tween the pass does not hold (a skipped one coming back).
    void StepAt(double now);
    double Mirrored(double local) const { return Is(kYoyo) && (loop_ & 1) ? duration_ - local : local; }
    void KillQuietly();
    // Shows the value a lazy glide left unshown, before anything else can see or change the target.
    void ShowPending() {
        if (Is(kShowPending | kSkipped)) ShowNow();
    }
    void ShowNow();
    // A skipped tween takes the steps it was spared and joins the frame pass again.
    void CatchUp() {
        if (Is(kSkipped)) Rejoin();
    }
    // The same out of line. Pausing with its shown value overwritten, it goes to the paused list at
    // once, its steps still logged: taken when asked for what they leave, dropped when restarted first.
    void Rejoin(bool pausing = false);
    void ApplyPosition(double absTime);
    void Fire(const std::function<void()>& fn, double time) {
        if (fn) FireNow(fn, time);
    }
    void FireNow(const std::function<void()>& fn, double time);
    // Puts a paused tween the manager set aside back on its frame list (before it plays again).
    void Wake();
    // Back to the start of the first loop, showing the start value once the tween has begun.
    void ResetToStart(double now);

    // What the frame pass reads of every tween comes first.
    uint32_t flags_;
    // Handles, plus one for the manager while the tween is on one of its lists (so the lists can be
    // plain pointers). The tween goes with the last.
    uint32_t refs_ = 0;
    double lastTime_ = 0;  // engine time the top-level tween has been advanced to
    double local_ = 0;     // position inside the current loop, 0..duration_
    double duration_;      // one loop
    int loop_ = 0;         // current loop
    int loops_ = 1;
    Ease ease_;
    TweenManager* manager_;

    double delay_ = 0;
    double delayElapsed_ = 0;
    const void* target_;
    // Manager bookkeeping: the place in the list of paused tweens (-1: not there), creation order,
    // and the Advance that set it aside.
    int32_t parkedAt_ = -1;
    uint32_t skipFrom_ = 0;  // while skipped, its first logged moment not yet stepped
    uint32_t skipTo_ = 0;    // set aside while skipped: the end of its logged moments
    uint64_t seq_ = 0;
    uint64_t parkSerial_ = 0;

    std::unique_ptr<Callbacks> cb_;

    friend class TweenManager;
    friend class Sequence;
    template <class T> friend class TweenHandle;
};

template <class T> void TweenHandle<T>::Hold() const {
    if (p_) ++static_cast<Tween*>(p_)->refs_;
}
template <class T> void TweenHandle<T>::Drop() const {
    if (p_ && --static_cast<Tween*>(p_)->refs_ == 0) delete static_cast<Tween*>(p_);
}
template <class T> long TweenHandle<T>::use_count() const { return p_ ? static_cast<long>(static_cast<Tween*>(p_)->refs_) : 0; }

using TweenPtr = TweenHandle<Tween>;

// Steps played one after another or side by side, with holds and callbacks.
class Sequence : public Tween {
public:
    explicit Sequence(TweenManager* manager) : Tween(manager) {}
    // Adds after everything so far.
    Sequence* Append(const TweenPtr& tween);
    // Starts together with the last appended step.
    Sequence* Join(const TweenPtr& tween);
    // Starts at `at` seconds into the sequence.
    Sequence* Insert(double at, const TweenPtr& tween);
    // The same for the raw results of the fluent setters.
    Sequence* Append(Tween* tween) { return Append(Share(tween)); }
    Sequence* Join(Tween* tween) { return Join(Share(tween)); }
    Sequence* Insert(double at, Tween* tween) { return Insert(at, Share(tween)); }
    Sequence* AppendInterval(double seconds);
    Sequence* AppendCallback(std::function<void()> fn);
    Sequence* InsertCallback(double at, std::function<void()> fn);

protected:
    void Apply(double local, double absTime) override;
    void OnLoopRestart() override;
    void OnKilled() override;

private:
    struct Item {
        double start;
        uint64_t order;
        TweenPtr tween;
        std::function<void()> callback;
        bool fired = false;
    };
    static TweenPtr Share(Tween* t) { return t ? t->shared_from_this() : nullptr; }
    bool Adopt(const TweenPtr& tween);
    void AddItem(Item item);
    std::vector<Item> items_;
    double lastAppendStart_ = 0;
    double seqLocal_ = 0;
    uint64_t order_ = 0;
};

using SequencePtr = TweenHandle<Sequence>;

// Runs every tween of one engine. Kill(target) stops the tweens made for that node or component.
class TweenManager {
public:
    explicit TweenManager(EngineClock clock);
    ~TweenManager();

    TweenPtr LocalMove(Node* node, Vector3 to, double duration);
    // The same, given the handle of an ended move or scale of `node` that the caller lets go of: set up
    // again when nothing else holds it, as for jumps below.
    TweenPtr LocalMove(Node* node, Vector3 to, double duration, TweenPtr ended);
    TweenPtr Move(Node* node, Vector3 to, double duration);  // world position
    TweenPtr AnchorMove(Node* node, Vector2 to, double duration);
    TweenPtr Scale(Node* node, Vector3 to, double duration);
    TweenPtr Scale(Node* node, Vector3 to, double duration, TweenPtr ended);
    TweenPtr Scale(Node* node, float to, double duration) { return Scale(node, Vector3(to, to, to), duration); }
    // About the axis facing the viewer, degrees, interpolated numerically (360 is a full turn).
    TweenPtr Rotate(Node* node, float degrees, double duration);
    TweenPtr Size(Node* node, Vector2 to, double duration);
    // Hops of `height` units, `jumps` times, arriving at `to`.
    TweenPtr LocalJump(Node* node, Vector3 to, float height, int jumps, double duration);
    // The same, given the handle of an ended jump the caller lets go of (a mover's last hop): when
    // nothing else holds that one, it is set up again as the new jump instead of a new one being made.
    TweenPtr LocalJump(Node* node, Vector3 to, float height, int jumps, double duration, TweenPtr ended);
    TweenPtr Jump(Node* node, Vector3 to, float height, int jumps, double duration);
    // The component must be Fadeable / Colorable (images, texts, fade groups).
    TweenPtr Fade(Component* component, float to, double duration);
    TweenPtr ColorTo(Component* component, Color to, double duration);
    // A value of your own; `life` (may be null) ends the tween when that node is destroyed.
    TweenPtr Float(Node* life, float from, float to, double duration, std::function<void(float)> setter);
    SequencePtr NewSequence(const void* target = nullptr);

    // Kills the running top-level tweens made for `target` (a node or a component); returns how many.
    int Kill(const void* target, bool complete = false);
    void KillAll(bool complete = false);
    size_t ActiveCount() const;

    // Engine side.
    void Advance(double now);
    // Shows what lazy tweens have left unshown; once the frame's timers are done, before anything draws.
    void ShowLazy() {
        if (!lazy_.empty()) ShowLazyNow();
    }
    void ForgetComponent(const Component* component);
    bool InCallback() const { return callbackDepth_ > 0; }
    double CallbackTime() const { return callbackTime_; }
    double Now() const;
    // The engine's tasks: inside one, Now reads its moment from them rather than through the clock.
    void ReadTasks(const Scheduler* tasks) { tasks_ = tasks; }

private:
    friend class Tween;
    friend class Sequence;
    void Track(Tween* t);
    // Lists a new tween and hands out its first handle.
    TweenPtr Launch(Tween* t);
    void Wake(Tween* t);
    // Takes a paused tween off the paused list, and puts a restarted lazy one back (see Tween::Restart).
    void Unpark(Tween* t);
    void Resume(Tween* t);
    void RememberComponentTween(Tween* t);
    void ForgetComponentTween(Tween* t);
    // Every top-level tween in creation order, the way the frame list would hold them all.
    std::vector<TweenPtr> InOrder() const;
    template <class F> void ForEachListed(F f) const;
    void Sweep();
    // `ended` set up again as a new tween of that kind (a property code) when nothing else holds it,
    // else what `make` makes.
    template <class Make>
    TweenPtr Remake(TweenPtr ended, uint8_t prop, Node* node, double duration, Vector3 to, float height, int jumps, Make make);
    void ShowLazyNow();
    void UnlistLazy(Tween* t);
    // Lists `t` in the frame pass again, in creation order; during a pass, true when it falls before the
    // tween being stepped (whose Step is running).
    bool Relist(Tween* t);
    // A lazy glide that loops forever leaves the pass: its steps are logged (moments_) until it is shown
    // or steered, or until a node is destroyed, and then taken one by one as the pass would have taken them.
    void Skip(Tween* t);
    void Unskip(Tween* t, bool pausing = false);
    void UnskipAll();
    // After a Step (of the tween made `stepped`) whose callbacks ended a node, with tweens skipped.
    void UnskipAfterStep(uint64_t stepped);
    // Steps `t` at the logged moments from its first not yet taken up to `end`.
    void Replay(Tween* t, size_t end);
    // A skipped tween set aside (paused) takes its logged steps, or leaves them when restarted.
    void TakeDeferred(Tween* t);
    void DropDeferred(Tween* t);
    // The log goes once no tween needs it.
    void LeaveLog();
    // Every skipped tween takes its logged steps, the playing ones staying skipped (the frame's end).
    void CatchUpSkipped();
    // Lets go of the tweens gathered in dead_ (not empty), which are off both lists.
    void ReleaseDead();
    EngineClock clock_;
    const Scheduler* tasks_ = nullptr;
    // Tweens stepped by Advance, in creation order. Paused ones are moved to parked_ when Advance
    // meets them, so a frame costs what plays, not what waits; Wake brings them back with the time
    // they would have been given had they stayed. The manager holds one count of each listed tween.
    std::vector<Tween*> active_;
    std::vector<Tween*> parked_;
    std::vector<Tween*> dead_;  // reused, so that a pass that ends tweens allocates nothing
    std::vector<Tween*> lazy_;  // the tweens with kLazy, few and long-lived (blinks)
    std::vector<Tween*> skipping_;  // the playing tweens with kSkipped (also on lazy_), held like listed ones
    std::vector<double> moments_;   // the Advance times since the skipped tweens last stepped
    uint64_t skipEpoch_ = 0;        // the node destroy epoch all of those moments saw
    size_t deferred_ = 0;           // skipped tweens set aside (see Tween::Rejoin)
    bool passLogged_ = false;       // the running Advance logged its time last in moments_
    size_t parkedDead_ = 0;
    // The live fade and colour tweens, also those inside sequences (which are on neither list).
    std::vector<Tween*> componentTweens_;
    uint64_t seq_ = 0;
    uint64_t serial_ = 0;    // Advance calls so far
    double lastNow_ = 0;     // the time of the last finished Advance
    double advanceNow_ = 0;  // the time of the running one
    size_t cursor_ = 0;      // its position in active_
    size_t kept_ = 0;        // active_[0, kept_) is what it keeps so far; up to cursor_ is left behind
    bool advancing_ = false;
    bool releasing_ = false;
    int callbackDepth_ = 0;
    double callbackTime_ = 0;
};

}  // namespace ludo
