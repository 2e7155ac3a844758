#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/EngineClock.h"
#include "engine/Math.h"

namespace ludo {

class Node;
class Component;
class TweenManager;
enum class TweenProp : uint8_t;  // what a property tween drives (Tween.cpp)

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, InBack, OutBack, OutBounce };
enum class LoopType { Restart, Yoyo };

// Eased value of t in [0, 1]; exactly 0 at 0 and exactly 1 at 1.
float EaseValue(Ease ease, float t);
// "Linear", "OutQuad", ... (case-sensitive); false for an unknown name.
bool ParseEase(std::string_view name, Ease* out);

// Things whose opacity a fade tween drives (images, texts, fade groups).
class Fadeable {
public:
    virtual ~Fadeable() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};
// Things whose colour a colour tween drives.
class Colorable {
public:
    virtual ~Colorable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

// One animation on the frame loop. Made by TweenManager; the manager keeps it alive while it runs,
// callers may keep the shared pointer to steer it later (a killed tween ignores every call).
//
// Timing: a tween started at time t with delay 0 and duration d reaches its exact end value at t+d.
// Started means created (or restarted) at Engine::Time(): inside a task or a tween callback that is
// the moment the task was due or the tween ended, so chains keep exact time even across long frames,
// and several steps that fall into one frame run in order within it.
// The start value is taken when the tween first begins to play (after its delay), so tweens queued in a
// sequence start from where the previous step left the target.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween* SetEase(Ease ease) { ease_ = ease; return this; }
    Tween* SetDelay(double seconds) { delay_ = seconds > 0 ? seconds : 0; return this; }
    // loops < 0: forever. Loops count whole plays (1 = play once).
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
    // With autoKill off the tween stays after completing, so it can be played backwards or again.
    Tween* SetAutoKill(bool autoKill) { autoKill_ = autoKill; return this; }
    // The identity that TweenManager::Kill(target) matches.
    Tween* SetTarget(const void* target) { target_ = target; return this; }
    // Explicit start value (instead of the value found when the tween begins).
    virtual Tween* From(float a, float b = 0, float c = 0, float d = 0) { return this; }
    Tween* From(Vector3 v) { return From(v.x, v.y, v.z); }
    Tween* From(Vector2 v) { return From(v.x, v.y); }

    Tween* OnStart(std::function<void()> fn) { onStart_ = std::move(fn); return this; }
    Tween* OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return this; }
    Tween* OnStepComplete(std::function<void()> fn) { onStepComplete_ = std::move(fn); return this; }
    Tween* OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return this; }
    Tween* OnRewind(std::function<void()> fn) { onRewind_ = std::move(fn); return this; }
    Tween* OnKill(std::function<void()> fn) { onKill_ = std::move(fn); return this; }

    // Stops the tween; with complete, it first jumps to its end value and runs its completion.
    void Kill(bool complete = false);
    // Jumps to the end (of the last loop; infinite loops end the current one) and runs the completion.
    void Complete();
    void Pause() { playing_ = false; }
    void Play() { if (!killed_) playing_ = true; }
    void PlayForward();
    void PlayBackwards();
    // Back to the start values, then plays forward again (delay included).
    void Restart();
    // Back to the start values and paused.
    void Rewind();

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && playing_; }
    bool IsComplete() const { return completed_; }
    bool IsBackwards() const { return backwards_; }
    double Duration() const { return duration_; }
    // Position in the timeline, 0 .. Duration() * loops (delay excluded).
    double Position() const { return loop_ * duration_ + local_; }
    const void* Target() const { return target_; }

protected:
    explicit Tween(TweenManager* manager) : manager_(manager) { Reset(0, Ease::OutQuad, nullptr); }
    // Everything a new tween starts with: made, or an ended one set up again (TweenManager's `ended`).
    void Reset(double duration, Ease ease, const void* target);
    // Capture start values.
    virtual void Begin() {}
    // Show the state at `local` (0..Duration(), already mirrored for yoyo). absTime is the engine
    // time that `local` corresponds to (for callbacks inside sequences).
    virtual void Apply(double local, double absTime) = 0;
    // A new Restart-type loop begins (sequences reset their steps).
    virtual void OnLoopRestart() {}
    // True when what the tween animates has been destroyed.
    virtual bool TargetGone() const { return false; }
    virtual void OnKilled() {}

    double FullDuration() const;  // delay + all loops; infinite loops count once
    // Moves the timeline by dt (>0 forward, <0 backward) ending at engine time `endTime`.
    void Step(double dt, bool forward, double endTime);
    void KillQuietly();
    // Back to the start of the first loop, showing the start value once the tween has begun.
    void ResetToStart(double now);
    void Fire(const std::function<void()>& fn, double time);

    TweenManager* manager_;
    double duration_;  // one loop
    Ease ease_;
    double delay_;
    double delayElapsed_;
    int loops_;
    LoopType loopType_;
    bool autoKill_;
    const void* target_;

    int loop_;             // current loop
    double local_;         // position inside it, 0..duration_
    double lastTime_ = 0;  // engine time the top-level tween has been advanced to
    bool playing_;
    bool backwards_;
    bool killed_;
    bool begun_;
    bool completed_;
    bool inSequence_;

    std::function<void()> onStart_, onUpdate_, onStepComplete_, onComplete_, onRewind_, onKill_;

    friend class TweenManager;
    friend class Sequence;
};

using TweenPtr = std::shared_ptr<Tween>;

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

using SequencePtr = std::shared_ptr<Sequence>;

// Runs every tween of one engine. Kill(target) stops the tweens made for that node or component.
// The engine's tasks drive it: Advance brings every tween up to a moment (each task's, then the frame's).
class TweenManager {
public:
    explicit TweenManager(EngineClock clock) : clock_(clock) {}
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

    // Engine side: steps every playing tween, in creation order, up to `now`.
    void Advance(double now);
    void ForgetComponent(const Component* component);
    bool InCallback() const { return callbackDepth_ > 0; }
    double CallbackTime() const { return callbackTime_; }
    double Now() const { return clock_.Time(); }

private:
    friend class Tween;
    template <class T> std::shared_ptr<T> Track(std::shared_ptr<T> t);
    // A new property tween, or `ended` set up again as one.
    TweenPtr Make(TweenProp prop, Node* node, double duration, const float (&to)[4], float height = 0, int jumps = 1,
                  TweenPtr ended = nullptr);
    void RememberComponentTween(const TweenPtr& t);
    EngineClock clock_;
    std::vector<TweenPtr> tweens_;
    // Fades and colours, also those inside sequences (which are not in tweens_).
    std::vector<std::weak_ptr<Tween>> componentTweens_;
    size_t pruneAt_ = 64;  // size at which ended ones are dropped from componentTweens_
    bool advancing_ = false;
    int callbackDepth_ = 0;
    double callbackTime_ = 0;
};

}  // namespace ludo
