#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Append.h"
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Tasks.h"
#include "foundation/log/Log.h"

namespace ludo {

namespace {
// Times are sums of durations; this much rounding is forgiven so that a step ends when it should.
constexpr double kTimeEps = 1e-9;
}  // namespace

// Inside a task the engine's clock reads the task's moment, and most tweens start in one.
inline double TweenManager::Now() const { return tasks_ && tasks_->InTask() ? tasks_->TaskTime() : clock_.Time(); }

// ---------------------------------------------------------------- easing

namespace {
constexpr float kPi = 3.14159265358979323846f;

float SineEase(Ease ease, float t) {
    switch (ease) {
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        default: return -(std::cos(kPi * t) - 1) / 2;  // InOutSine
    }
}

// The sine eases cost a cosine each, and the frame loop meets the same eased moments again and again
// (a blink restarted every turn passes the same points), so their results are kept in a small table.
struct SineEntry {
    float t = -1;  // never asked: t is inside (0, 1) here
    Ease ease = Ease::Linear;
    float value = 0;
};
constinit thread_local SineEntry sineTable[256];

[[gnu::noinline]] float NewSineEase(SineEntry& e, Ease ease, float t) {
    const float value = SineEase(ease, t);
    e = {t, ease, value};
    return value;
}

inline float CachedSineEase(Ease ease, float t) {
    uint32_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    SineEntry& e = sineTable[(bits * 2654435761u) >> 24];
    if (e.t == t && e.ease == ease) return e.value;
    return NewSineEase(e, ease, t);
}

// Inlined into the step of property tweens, which ask for it at every step.
[[gnu::always_inline]] inline float Eased(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InSine:
        case Ease::OutSine:
        case Ease::InOutSine: return CachedSineEase(ease, t);
        case Ease::InBack: { const float s = 1.70158f; return t * t * ((s + 1) * t - s); }
        case Ease::OutBack: { const float s = 1.70158f; float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
        case Ease::OutBounce: {
            if (t < 1 / 2.75f) return 7.5625f * t * t;
            if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
            if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
            t -= 2.625f / 2.75f;
            return 7.5625f * t * t + 0.984375f;
        }
    }
    return t;
}
}  // namespace

float EaseValue(Ease ease, float t) { return Eased(ease, t); }

bool ParseEase(std::string_view name, Ease* out) {
    static const std::pair<std::string_view, Ease> kNames[] = {
        {"Linear", Ease::Linear}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
        {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic}, {"InSine", Ease::InSine},
        {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine}, {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack},
        {"OutBounce", Ease::OutBounce}};
    for (auto& [n, e] : kNames)
        if (n == name) {
            *out = e;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- property tweens

namespace {

enum class Prop : uint8_t { LocalPos, WorldPos, Anchored, Scale, Rotation, Size, LocalJump, WorldJump, Alpha, Tint, Float };

class PropertyTween final : public Tween {
public:
    // Everything a new one needs is set here at once, so that making one of the many stores each field once.
    PropertyTween(TweenManager* m, Prop prop, Node* node, double duration, float a, float b = 0, float c = 0, float d = 0)
        : Tween(m, Kind(prop, node, duration), duration, prop == Prop::LocalJump || prop == Prop::WorldJump ? Ease::Linear : Ease::OutQuad, node),
          prop_(prop), node_(node), life_(node), epoch_(SeenAlive(node)), to_{a, b, c, d} {}
    static uint32_t Kind(Prop prop, const Node* node, double duration) {
        return kProperty | (prop != Prop::Float && duration > 0 ? kPlain : 0) | (prop == Prop::Alpha || prop == Prop::Tint ? kSettles : 0) |
               (node ? 0 : kUnbound);
    }
    using Tween::From;
    Tween* From(float a, float b, float c, float d) override {
        ShowPending();
        from_[0] = a, from_[1] = b, from_[2] = c, from_[3] = d;
        hasFrom_ = true;
        return this;
    }

    Prop prop_;
    bool hasFrom_ = false;
    int jumps_ = 1;
    Node* node_;
    NodeRef life_;
    mutable uint64_t epoch_;
    float from_[4] = {0, 0, 0, 0}, to_[4];
    float height_ = 0;
    Component* comp_ = nullptr;
    Fadeable* fade_ = nullptr;
    Colorable* tint_ = nullptr;

    // The destroy epoch at which the node was found alive, looked up as the tween is made rather than
    // at its first step, where a fresh tween's stale epoch would upset the frame pass's foresight.
    static uint64_t SeenAlive(const Node* node) { return node && !node->IsDestroyed() ? Node::DestroyEpoch() : ~0ull; }
    bool Gone() const {
        if (Is(kGone)) return true;
        return !Is(kUnbound) && Dead();
    }
    // Whether the node has gone or is marked for destruction.
    bool Dead() const {
        // Nodes are marked or deleted only with the epoch moving on, so an unchanged one means alive.
        if (epoch_ == Node::DestroyEpoch()) return false;
        if (!life_.IsAlive()) return true;
        epoch_ = Node::DestroyEpoch();
        return false;
    }
    // Out of line: the frame pass calls it only for the few tweens that begin without ending at once.
    [[gnu::noinline]] void Capture() {
        if (hasFrom_) return;
        switch (prop_) {
            case Prop::LocalPos:
            case Prop::LocalJump: Read(node_->LocalPosition()); break;
            case Prop::WorldPos:
            case Prop::WorldJump: Read(node_->Position()); break;
            case Prop::Anchored: { Vector2 a = node_->AnchoredPosition(); from_[0] = a.x, from_[1] = a.y; break; }
            case Prop::Scale: Read(node_->LocalScale()); break;
            case Prop::Rotation: from_[0] = node_->LocalRotation(); break;
            case Prop::Size: { Vector2 s = node_->SizeDelta(); from_[0] = s.x, from_[1] = s.y; break; }
            case Prop::Alpha: from_[0] = fade_ ? fade_->Alpha() : 0; break;
            case Prop::Tint: {
                Color c = tint_ ? tint_->GetColor() : Color();
                from_[0] = c.r, from_[1] = c.g, from_[2] = c.b, from_[3] = c.a;
                break;
            }
            case Prop::Float: break;
        }
    }
    void Set(double local, bool check) {
        if (check && Gone()) return;
        Place(local);
    }
    // Shows the state at `local`. Inlined into the frame pass's step as well.
    [[gnu::always_inline]] void Place(double local) {
        // At the end (where most short tweens are first seen) no division is waited for.
        float p = 1;
        if (!(local >= duration_) && duration_ > 0) p = static_cast<float>(local / duration_);
        PlaceAt(p, Eased(ease_, p));
    }
    // The same at progress p, eased to e (1 and 1 at the end, whatever the ease).
    [[gnu::always_inline]] void PlaceAt(float p, float e) {
        auto at = [&](int i) { return Lerp(from_[i], to_[i], e); };
        switch (prop_) {
            case Prop::LocalPos: node_->SetLocalPosition({at(0), at(1), at(2)}); break;
            case Prop::WorldPos: node_->SetPosition({at(0), at(1), at(2)}); break;
            case Prop::Anchored: node_->SetAnchoredPosition({at(0), at(1)}); break;
            case Prop::Scale: node_->SetLocalScale({at(0), at(1), at(2)}); break;
            case Prop::Rotation: node_->SetLocalRotation(at(0)); break;
            case Prop::Size: node_->SetSizeDelta({at(0), at(1)}); break;
            case Prop::LocalJump:
            case Prop::WorldJump: {
                // Horizontal progress follows the ease; each hop is a parabola in plain time.
                float hops = p * static_cast<float>(jumps_);
                float f = p >= 1 ? 0.f : hops - std::floor(hops);
                float y = at(1) + 4 * height_ * f * (1 - f);
                if (prop_ == Prop::LocalJump)
                    node_->SetLocalPosition({at(0), y, at(2)});
                else
                    node_->SetPosition({at(0), y, at(2)});
                break;
            }
            case Prop::Alpha: if (fade_) fade_->SetAlpha(at(0)); break;
            case Prop::Tint: if (tint_) tint_->SetColor({at(0), at(1), at(2), at(3)}); break;
            case Prop::Float: if (cb_ && cb_->set) cb_->set(at(0)); break;
        }
    }

protected:
    void Apply(double local, double) override { Set(local, true); }

private:
    void Read(Vector3 p) { from_[0] = p.x, from_[1] = p.y, from_[2] = p.z; }

public:
    // Whether this ended tween, held by nothing but the caller's handle, can be set up again as a new
    // one of `prop` on `node` of length `duration`: it then leaves just what the constructor would leave.
    bool CanRearm(const TweenManager* m, Prop prop, Node* node, double duration) const {
        constexpr uint32_t kMust = kKilled | kProperty | kPlain;
        return refs_ == 1 && (flags_ & (kMust | kCallbacks | kRemembered | kInSequence)) == kMust && prop_ == prop &&
               manager_ == m && node_ == node && duration > 0;
    }
    // The node, its life and the destroy epoch it was last found alive at stay.
    void Rearm(double duration, Vector3 to, float height, int jumps) {
        flags_ = kPlaying | kAutoKill | Kind(prop_, node_, duration);
        local_ = 0;
        duration_ = duration;
        loop_ = 0;
        loops_ = 1;
        ease_ = prop_ == Prop::LocalJump ? Ease::Linear : Ease::OutQuad;
        delay_ = delayElapsed_ = 0;
        target_ = node_;
        parkSerial_ = 0;
        hasFrom_ = false;
        from_[0] = from_[1] = from_[2] = from_[3] = 0;
        to_[0] = to.x, to_[1] = to.y, to_[2] = to.z, to_[3] = 0;
        height_ = height;
        jumps_ = std::max(jumps, 1);
    }
};

PropertyTween* AsProperty(Tween* t) { return static_cast<PropertyTween*>(t); }
const PropertyTween* AsProperty(const Tween* t) { return static_cast<const PropertyTween*>(t); }

// A game makes and drops thousands of short tweens: their memory goes round a free list per thread
// instead of through the heap. Sanitizer builds use the heap, so that a stale handle is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LUDO_TWEEN_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUDO_TWEEN_POOL 0
#endif
#endif
#ifndef LUDO_TWEEN_POOL
#define LUDO_TWEEN_POOL 1
#endif

constexpr size_t kBlockBytes = 384;
constexpr size_t kPoolCap = 512;  // blocks kept per thread

// Plain data, so that reaching it takes no check whether it is made yet; the cleanup that empties it
// when the thread ends is made with the first block it keeps.
struct FreeBlocks {
    struct Block {
        Block* next;
    };
    Block* head = nullptr;
    size_t count = 0;
    bool closed = false;  // after this thread's list is gone, blocks go straight back
};
constinit thread_local FreeBlocks freeBlocks;

struct FreeBlocksCleanup {
    ~FreeBlocksCleanup() {
        FreeBlocks& fb = freeBlocks;
        while (FreeBlocks::Block* b = fb.head) {
            fb.head = b->next;
            ::operator delete(b);
        }
        fb.count = 0;
        fb.closed = true;
    }
};

[[gnu::noinline]] void EnsureFreeBlocksCleanup() {
    static thread_local FreeBlocksCleanup cleanup;
    (void)cleanup;
}

void* TakeBlock(size_t bytes) {
    if (LUDO_TWEEN_POOL && bytes <= kBlockBytes) {
        FreeBlocks& fb = freeBlocks;
        if (FreeBlocks::Block* b = fb.head) {
            fb.head = b->next;
            --fb.count;
            return b;
        }
        return ::operator new(kBlockBytes);
    }
    return ::operator new(bytes);
}

void GiveBlock(void* p, size_t bytes) {
    if (LUDO_TWEEN_POOL && bytes <= kBlockBytes) {
        FreeBlocks& fb = freeBlocks;
        if (fb.count < kPoolCap && !fb.closed) {
            if (fb.count == 0) EnsureFreeBlocksCleanup();
            auto* b = static_cast<FreeBlocks::Block*>(p);
            b->next = fb.head;
            fb.head = b;
            ++fb.count;
            return;
        }
    }
    ::operator delete(p);
}

}  // namespace

// ---------------------------------------------------------------- Tween

Tween::~Tween() {
    // One test for the hops and moves that go by the thousand, which are on neither list.
    if (Is(kLazy | kRemembered)) [[unlikely]] {
        if (Is(kLazy)) manager_->UnlistLazy(this);
        if (Is(kRemembered)) manager_->ForgetComponentTween(this);
    }
}

void* Tween::operator new(size_t bytes) { return TakeBlock(bytes); }
void Tween::operator delete(void* p, size_t bytes) { GiveBlock(p, bytes); }

Tween* Tween::SetLazyShow() {
    // A killed one may have outlived its manager.
    if ((flags_ & (kSettles | kLazy | kKilled)) == kSettles) {
        Raise(kLazy);
        manager_->lazy_.push_back(this);
    }
    return this;
}

Tween* Tween::SetLoops(int loops, LoopType type) {
    ShowPending();
    loops_ = loops == 0 ? 1 : loops;
    Put(kYoyo, type == LoopType::Yoyo);
    return this;
}

double Tween::FullDuration() const { return delay_ + duration_ * (loops_ < 0 ? 1 : loops_); }

void Tween::Begin() {
    if (Is(kProperty)) AsProperty(this)->Capture();
}

bool Tween::TargetGone() const { return Is(kProperty) && AsProperty(this)->Gone(); }

void Tween::Show(double local, double absTime, bool check) {
    if (Is(kProperty))
        AsProperty(this)->Set(local, check);
    else
        Apply(local, absTime);
}

void Tween::FireNow(const std::function<void()>& fn, double time) {
    auto keep = shared_from_this();
    std::function<void()> f = fn;  // the callback may replace itself
    TweenManager* m = manager_;
    double saved = m->callbackTime_;
    ++m->callbackDepth_;
    m->callbackTime_ = time;
    try {
        f();
    } catch (const std::exception& ex) {
        Log::Error(std::string("tween callback failed: ") + ex.what());
    }
    --m->callbackDepth_;
    m->callbackTime_ = saved;
}

void Tween::KillQuietly() {
    if (Is(kKilled)) return;
    ShowPending();
    flags_ = (flags_ | kKilled) & ~kPlaying;
    if (parkedAt_ >= 0) ++manager_->parkedDead_;
    if (!Is(kProperty)) OnKilled();
}

void Tween::Wake() {
    if (parkedAt_ >= 0) manager_->Wake(this);
}

void Tween::Kill(bool complete) {
    if (Is(kKilled)) return;
    ShowPending();
    if (complete) Complete();
    if (Is(kKilled)) return;
    KillQuietly();
    if (Has(&Callbacks::onKill)) FireNow(cb_->onKill, manager_->Now());
}

void Tween::Complete() {
    if (Is(kKilled | kCompleted)) return;
    ShowPending();
    double now = manager_->Now();
    if (loops_ < 0) loops_ = loop_ + 1;
    double remaining = (delay_ - delayElapsed_) + duration_ * loops_ - Position();
    Step(std::max(remaining, 0.0), true, now);
}

void Tween::PlayForward() {
    if (Is(kKilled)) return;
    ShowPending();
    Wake();
    flags_ = (flags_ | kPlaying) & ~kBackwards;
    lastTime_ = manager_->Now();
}

void Tween::PlayBackwards() {
    if (Is(kKilled)) return;
    ShowPending();
    Wake();
    Raise(kBackwards | kPlaying);
    lastTime_ = manager_->Now();
}

void Tween::ShowNow() {
    CatchUp();
    if (!Is(kShowPending)) return;
    Lower(kShowPending);
    // A node deleted outright took its image along: what was left unshown stays so.
    if (!Is(kUnbound) && !AsProperty(this)->life_.Get()) return;
    AsProperty(this)->Place(Mirrored(local_));
}

void Tween::Rejoin(bool pausing) {
    if (parkedAt_ < 0)
        manager_->Unskip(this, pausing);
    else if (!pausing)  // paused again, it stays as it is
        manager_->TakeDeferred(this);
}

void Tween::ApplyPosition(double absTime) { Show(Mirrored(local_), absTime, true); }

void Tween::ResetToStart(double now) {
    loop_ = 0;
    local_ = 0;
    if (Is(kProperty)) {
        // The start of a play of some length, or the end of one of none, whatever the ease (a blink
        // restarted every turn).
        PropertyTween* p = AsProperty(this);
        const float at = duration_ > 0 ? 0.f : 1.f;
        if (Is(kBegun) && !p->Gone()) p->PlaceAt(at, at);
    } else if (Is(kBegun)) {
        ApplyPosition(now);
        OnLoopRestart();
    }
    delayElapsed_ = 0;
    Put(kWaiting, delay_ > 0);
    Lower(kCompleted);
}

void Tween::Restart() {
    if (Is(kKilled)) return;
    // Nothing of the steps set aside outlives starting over.
    if (Is(kSkipped) && parkedAt_ >= 0) manager_->DropDeferred(this);
    ShowPending();
    // A paused lazy fade (a blink waiting for its turn) is listed again once it is reset, which touches
    // nothing of the manager's, so that it can leave the pass at once.
    const bool back = Is(kLazy) && parkedAt_ >= 0;
    if (back)
        manager_->Unpark(this);
    else
        Wake();
    double now = manager_->Now();
    ResetToStart(now);
    flags_ = (flags_ | kPlaying) & ~kBackwards;
    lastTime_ = now;
    if (back) manager_->Resume(this);
}

void Tween::Rewind() {
    if (Is(kKilled)) return;
    ShowPending();
    ResetToStart(manager_->Now());
    Lower(kPlaying);
}

// Inlined into the frame pass, which calls it for most tweens. Each case takes the very steps Step
// would take for it.
[[gnu::always_inline]] inline bool Tween::Glide(double dt) {
    PropertyTween* p = AsProperty(this);
    // Listed, so not set aside, and a property tween: ending it takes no more than its state.
    auto end = [this] { flags_ = (flags_ | kKilled) & ~kPlaying; };
    if (p->Dead()) {
        ShowPending();
        end();
        return true;
    }
    const uint32_t f = flags_;
    const bool begins = !(f & kBegun);
    if (begins && (f & kCallbacks)) return false;  // a start callback is Step's to call
    const double d = duration_;
    const double room = d - local_;
    bool ends = false;
    if (dt < room - kTimeEps) {
        if (begins) {
            Raise(kBegun);
            p->Capture();
        }
        local_ += dt;
    } else if (loops_ >= 0 && loop_ + 1 >= loops_) {
        // The end of the last loop (a hop), with no completion to call.
        if (f & kCallbacks) return false;
        if (begins) {
            Raise(kBegun);
            // A play that ends in this very step and goes shows only its end value, which does not depend
            // on where it started (a hop in a long frame). Only the first loop can be the last here.
            if (!(f & kAutoKill)) p->Capture();
        }
        local_ = d;
        Raise(kCompleted);
        if (f & kAutoKill) end();  // not in a sequence (kGlideMask)
        ends = true;
    } else {
        // Past one loop end into the next loop (a blink).
        const double rest = std::max(0.0, dt - room);
        if (rest > 0 && !(rest < d - kTimeEps)) return false;
        if (begins) {
            Raise(kBegun);
            p->Capture();
        }
        local_ = d;
        if ((f & (kSettles | kCallbacks)) != kSettles) p->Set(Mirrored(d), false);
        ++loop_;
        local_ = 0;
        if (rest > 0) local_ += rest;
    }
    if (const uint32_t g = flags_; g & kLazy) [[unlikely]] {
        // Marked without a branch on whether it was already: the frame's first step and the rest alike.
        if (!(g & (kCallbacks | kKilled))) {
            // Playing on forever with nothing to call, it can leave the pass (see TweenManager::Skip).
            flags_ = g | kShowPending | (loops_ < 0 ? kSkipNext : 0);
            return true;
        }
        Lower(kShowPending);  // shown just below
    }
    // A play that ends (not mirrored back to its start) shows its end, worked out without its ease.
    if (ends && !(Is(kYoyo) && (loop_ & 1)))
        p->PlaceAt(1, 1);
    else
        p->Place(Mirrored(local_));
    return true;
}

[[gnu::always_inline]] inline bool Tween::Glided(uint32_t f, double dt) {
    return !(f & kPlaying) || !(dt > 0) || ((f & kGlideMask) == kGlides && Glide(dt));
}

[[gnu::cold]] void Tween::StepAt(double now) {
    // Step, which a glide matches bit for bit (it only shows at once what a lazy glide leaves unshown).
    const double dt = now - lastTime_;
    lastTime_ = now;
    if (Is(kPlaying) && dt > 0) Step(dt, !Is(kBackwards), now);
}

void Tween::Step(double dt, bool forward, double endTime) {
    if (Is(kKilled)) return;
    ShowPending();
    if (TargetGone()) {
        KillQuietly();
        return;
    }
    const double d = duration_;
    // Until a callback runs or something is shown, the target is as just checked.
    bool fresh = true;
    auto apply = [&](int loop, double local, double at) {
        bool mirrored = Is(kYoyo) && (loop % 2) == 1;
        Show(mirrored ? d - local : local, at, !fresh);
        fresh = false;
    };
    auto ends = [&] {
        if ((flags_ & (kAutoKill | kInSequence)) == kAutoKill) KillQuietly();
    };
    if (forward) {
        if (Is(kCompleted)) return;
        if (delayElapsed_ < delay_) {
            double need = delay_ - delayElapsed_;
            if (dt < need - kTimeEps) {
                delayElapsed_ += dt;
                Put(kWaiting, delayElapsed_ < delay_);
                return;
            }
            dt = std::max(0.0, dt - need);
            delayElapsed_ = delay_;
            Lower(kWaiting);
        }
        if (!Is(kBegun)) {
            Raise(kBegun);
            Begin();
            if (Has(&Callbacks::onStart)) {
                fresh = false;
                FireNow(cb_->onStart, endTime - dt);
                if (Is(kKilled)) return;
            }
        }
        if (d <= 0) {
            loop_ = 0;
            local_ = 0;
            apply(0, 0, endTime - dt);
            Raise(kCompleted);
            Fire(&Callbacks::onStepComplete, endTime - dt);
            Fire(&Callbacks::onComplete, endTime - dt);
            ends();
            return;
        }
        // The loop index is kept apart from the position in the loop so that rounding can never
        // leave the timeline stuck on a loop boundary.
        int skipped = 0;  // loops played in this step
        // A fade or colour that nothing watches shows only where the step ends, not each loop end it passes.
        const bool settles = (flags_ & (kSettles | kCallbacks)) == kSettles;
        while (!Is(kKilled)) {
            double room = d - local_;
            if (dt < room - kTimeEps) {
                local_ += dt;
                apply(loop_, local_, endTime);
                break;
            }
            dt = std::max(0.0, dt - room);
            local_ = d;
            double at = endTime - dt;
            if (!settles || (loops_ >= 0 && loop_ + 1 >= loops_)) apply(loop_, d, at);
            Fire(&Callbacks::onStepComplete, at);
            if (Is(kKilled)) return;
            if (loops_ >= 0 && loop_ + 1 >= loops_) {
                Raise(kCompleted);
                Fire(&Callbacks::onUpdate, at);
                Fire(&Callbacks::onComplete, at);
                ends();
                return;
            }
            ++loop_;
            local_ = 0;
            if (!Is(kYoyo | kProperty)) OnLoopRestart();
            // A very long pause: whole loops are skipped instead of played one by one.
            if (++skipped > 1000 || (loops_ < 0 && dt > d * 1000)) {
                double whole = std::floor(dt / d);
                if (loops_ >= 0) whole = std::min(whole, static_cast<double>(loops_ - 1 - loop_));
                if (whole > 0) {
                    loop_ += static_cast<int>(whole);
                    dt -= whole * d;
                }
            }
            if (dt <= 0) {
                apply(loop_, 0, endTime);
                break;
            }
        }
        if (!Is(kKilled)) Fire(&Callbacks::onUpdate, endTime);
        return;
    }
    // backward
    if (!Is(kBegun)) {
        Raise(kBegun);
        Begin();
    }
    if (dt > 0) Lower(kCompleted);
    while (!Is(kKilled) && dt > 0) {
        if (local_ <= 0) {
            if (loop_ == 0) break;
            --loop_;
            local_ = d;
        }
        if (dt < local_ - kTimeEps) {
            local_ -= dt;
            apply(loop_, local_, endTime);
            break;
        }
        dt = std::max(0.0, dt - local_);
        local_ = 0;
        apply(loop_, 0, endTime - dt);
        if (loop_ == 0) {
            if (!Is(kInSequence)) Lower(kPlaying);
            Fire(&Callbacks::onRewind, endTime - dt);
            break;
        }
    }
    if (!Is(kKilled)) Fire(&Callbacks::onUpdate, endTime);
}

// ---------------------------------------------------------------- Sequence

bool Sequence::Adopt(const TweenPtr& tween) {
    if (!tween || tween.get() == this || tween->Is(kKilled | kInSequence)) {
        Log::Error("Sequence: a tween can join one sequence once, before it has run");
        return false;
    }
    tween->CatchUp();
    tween->Raise(kInSequence | kPlaying);
    if (tween->parkedAt_ >= 0) ++manager_->parkedDead_;
    return true;
}

void Sequence::AddItem(Item item) {
    item.order = ++order_;
    auto pos = std::upper_bound(items_.begin(), items_.end(), item, [](const Item& a, const Item& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    double end = item.start + (item.tween ? item.tween->FullDuration() : 0);
    items_.insert(pos, std::move(item));
    duration_ = std::max(duration_, end);
}

Sequence* Sequence::Append(const TweenPtr& tween) {
    if (!Adopt(tween)) return this;
    lastAppendStart_ = duration_;
    AddItem({duration_, 0, tween, nullptr});
    return this;
}

Sequence* Sequence::Join(const TweenPtr& tween) {
    if (!Adopt(tween)) return this;
    AddItem({lastAppendStart_, 0, tween, nullptr});
    return this;
}

Sequence* Sequence::Insert(double at, const TweenPtr& tween) {
    if (!Adopt(tween)) return this;
    AddItem({std::max(at, 0.0), 0, tween, nullptr});
    return this;
}

Sequence* Sequence::AppendInterval(double seconds) {
    lastAppendStart_ = duration_;
    duration_ += std::max(seconds, 0.0);
    return this;
}

Sequence* Sequence::AppendCallback(std::function<void()> fn) {
    AddItem({duration_, 0, nullptr, std::move(fn)});
    return this;
}

Sequence* Sequence::InsertCallback(double at, std::function<void()> fn) {
    AddItem({std::max(at, 0.0), 0, nullptr, std::move(fn)});
    return this;
}

void Sequence::Apply(double local, double absTime) {
    double prev = seqLocal_;
    seqLocal_ = local;
    auto keep = shared_from_this();
    if (local >= prev) {
        for (size_t i = 0; i < items_.size() && !Is(kKilled); ++i) {
            Item& it = items_[i];
            if (local < it.start) break;  // sorted by start
            double at = absTime - (local - it.start);
            if (it.callback) {
                if (!it.fired) {
                    it.fired = true;
                    Fire(it.callback, at);
                }
                continue;
            }
            Tween* c = it.tween.get();
            if (c->Is(kKilled)) continue;
            double full = c->FullDuration();
            double target = std::min(local - it.start, full);
            double cur = c->delayElapsed_ + c->Position();
            if (target > cur || (!c->Is(kCompleted) && target >= full))
                c->Step(std::max(target - cur, 0.0), true, absTime - (local - (it.start + target)));
        }
    } else {
        for (size_t i = items_.size(); i-- > 0 && !Is(kKilled);) {
            Item& it = items_[i];
            if (it.callback) {
                if (local < it.start) it.fired = false;
                continue;
            }
            Tween* c = it.tween.get();
            if ((c->flags_ & (kKilled | kBegun)) != kBegun) continue;
            double target = std::clamp(local - it.start, 0.0, c->FullDuration());
            double cur = c->delayElapsed_ + c->Position();
            if (target < cur) {
                // Rewind through the delay as well, so a replay waits for it again.
                double back = std::min(cur - target, c->Position());
                c->Step(back, false, absTime);
                c->delayElapsed_ = std::min(c->delayElapsed_, target);
                c->Put(kWaiting, c->delayElapsed_ < c->delay_);
            }
        }
    }
}

void Sequence::OnLoopRestart() {
    // Steps go back to their start values (last first) and callbacks may fire again.
    Apply(0, manager_->Now());
    seqLocal_ = 0;
    for (auto& it : items_) it.fired = false;
}

void Sequence::OnKilled() {
    for (auto& it : items_)
        if (it.tween) it.tween->KillQuietly();
}

// ---------------------------------------------------------------- manager

static_assert(sizeof(PropertyTween) <= kBlockBytes, "property tweens fit a pooled block");

TweenManager::TweenManager(EngineClock clock) : clock_(clock) {}

TweenManager::~TweenManager() {
    // What is left unshown stays so: the targets may be gone already.
    for (Tween* t : lazy_) t->Lower(Tween::kLazy | Tween::kShowPending | Tween::kSkipped);
    lazy_.clear();
    // The component tweens that outlive the manager need not leave its list.
    for (Tween* t : componentTweens_) t->Lower(Tween::kRemembered);
    componentTweens_.clear();
    std::vector<Tween*> all = std::move(active_);
    all.insert(all.end(), parked_.begin(), parked_.end());
    all.insert(all.end(), skipping_.begin(), skipping_.end());
    skipping_.clear();
    parked_.clear();
    for (Tween* t : all) t->parkedAt_ = -1;
    for (Tween* t : all) t->KillQuietly();
    dead_.insert(dead_.end(), all.begin(), all.end());
    if (!dead_.empty()) ReleaseDead();
}

void TweenManager::UnlistLazy(Tween* t) {
    auto it = std::find(lazy_.begin(), lazy_.end(), t);
    if (it == lazy_.end()) return;
    *it = lazy_.back();
    lazy_.pop_back();
}

void TweenManager::ShowLazyNow() {
    if (!moments_.empty()) CatchUpSkipped();
    // Only stores into images and texts, which call nothing back.
    for (Tween* t : lazy_)
        if (t->Is(Tween::kShowPending)) {
            t->Lower(Tween::kShowPending);
            AsProperty(t)->Place(t->Mirrored(t->local_));
        }
}

// Inlined where an ended hop is set up again, which is most of the tweens a game lists.
[[gnu::always_inline]] inline void TweenManager::Track(Tween* t) {
    t->lastTime_ = Now();
    t->seq_ = ++seq_;
    Append(active_, t);
    ++t->refs_;  // the hold of the list
}

TweenPtr TweenManager::Launch(Tween* t) {
    Track(t);
    return TweenPtr(t);
}

bool TweenManager::Relist(Tween* t) {
    if (advancing_ && kept_ < cursor_) {
        // Close the gap the running pass has left behind the tween it steps.
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(kept_), active_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        cursor_ = kept_;
    }
    // The list is in creation order; what comes back is mostly older than what runs, so look from the front.
    size_t pos = 0;
    while (pos < active_.size() && active_[pos]->seq_ < t->seq_) ++pos;
    const bool before = advancing_ && pos <= cursor_;
    if (before) kept_ = ++cursor_;
    // The few entries after it move up one; a carried swap, which is no library call for so few.
    Tween* carry = t;
    for (size_t i = pos, n = active_.size(); i < n; ++i) std::swap(carry, active_[i]);
    Append(active_, carry);
    return before;
}

void TweenManager::Unpark(Tween* t) {
    size_t at = static_cast<size_t>(t->parkedAt_);
    if (at + 1 != parked_.size()) {
        parked_[at] = parked_.back();
        parked_[at]->parkedAt_ = static_cast<int32_t>(at);
    }
    parked_.pop_back();
    t->parkedAt_ = -1;
}

void TweenManager::Resume(Tween* t) {
    // What the pass would skip after its first step: a glide of a lazy fade looping forever, whose
    // node was just found there (by the reset's show).
    constexpr uint32_t kMask = Tween::kGlideMask | Tween::kBegun | Tween::kCallbacks | Tween::kSkipped;
    if (!advancing_ && (t->flags_ & kMask) == (Tween::kGlides | Tween::kBegun) && t->loops_ < 0 &&
        AsProperty(t)->epoch_ == Node::DestroyEpoch())
        Skip(t);
    else
        Relist(t);
}

void TweenManager::Wake(Tween* t) {
    Unpark(t);
    // Had it stayed on the list, every Advance since it was set aside would have stamped it with its
    // time; the running one has done so already when the tween comes before the one being stepped.
    const bool before = Relist(t);
    if (advancing_)
        t->lastTime_ = before ? advanceNow_ : lastNow_;
    else if (serial_ > t->parkSerial_)
        t->lastTime_ = lastNow_;
}

// Nothing but its own state and its image is touched by a lazy glide's step, and nothing else sees
// either before the tween is shown or steered (which takes the logged steps first, also from a Step's
// callback). What else could change such a step is the end of its node, which moves the destroy
// epoch: the next pass, or the Step whose callback did it, brings the skipped tweens back.
void TweenManager::Skip(Tween* t) {
    if (skipping_.empty()) skipEpoch_ = Node::DestroyEpoch();  // it was just found alive at this one
    t->flags_ = (t->flags_ & ~Tween::kSkipNext) | Tween::kSkipped;
    t->skipFrom_ = static_cast<uint32_t>(moments_.size());
    Append(skipping_, t);
}

[[gnu::noinline]] void TweenManager::Replay(Tween* t, size_t end) {
    t->Lower(Tween::kSkipped);
    // The steps Glide takes for a begun fade looping forever with nothing to call, on the tween's state
    // kept in registers: on inside its loop, or into the next one.
    const double d = t->duration_;
    double last = t->lastTime_, local = t->local_;
    int loop = t->loop_;
    bool unshown = false;
    for (size_t i = t->skipFrom_; i < end; ++i) {
        const double now = moments_[i], dt = now - last;
        last = now;
        if (!(dt > 0)) continue;
        unshown = true;
        const double room = d - local;
        if (dt < room - kTimeEps) {
            local += dt;
            continue;
        }
        const double rest = std::max(0.0, dt - room);
        if (rest > 0 && !(rest < d - kTimeEps)) {
            // Past more than one loop end: Step's, which finds the node there as every logged moment did.
            // What it shows is left out, as the node may be gone by now: the tween shows it when shown.
            t->local_ = local, t->loop_ = loop;
            PropertyTween* p = AsProperty(t);
            const uint64_t seen = std::exchange(p->epoch_, Node::DestroyEpoch());
            Fadeable* fade = std::exchange(p->fade_, nullptr);
            Colorable* tint = std::exchange(p->tint_, nullptr);
            t->Step(dt, true, now);
            p->epoch_ = seen, p->fade_ = fade, p->tint_ = tint;
            local = t->local_, loop = t->loop_;
            continue;
        }
        ++loop;
        local = 0;
        if (rest > 0) local += rest;
    }
    t->local_ = local, t->loop_ = loop, t->lastTime_ = last;
    if (unshown) t->Raise(Tween::kShowPending);
}

void TweenManager::Unskip(Tween* t, bool pausing) {
    // The running pass logged its moment at its start: the tween takes that step in the pass's order,
    // at once when it comes before the tween being stepped, else in its turn.
    const bool current = passLogged_ && t->skipFrom_ < moments_.size();
    if (t != skipping_.back()) *std::find(skipping_.begin(), skipping_.end(), t) = skipping_.back();
    skipping_.pop_back();
    if (pausing && !advancing_) {
        // Set aside at once, as the next pass would (stamped with no other time than this), its steps
        // kept logged.
        t->skipTo_ = static_cast<uint32_t>(moments_.size());
        t->parkedAt_ = static_cast<int32_t>(parked_.size());
        t->parkSerial_ = serial_;
        Append(parked_, t);
        ++deferred_;
        return;
    }
    Replay(t, moments_.size() - (current ? 1 : 0));
    LeaveLog();
    if (Relist(t) && current) {
        t->StepAt(advanceNow_);
        t->Lower(Tween::kSkipNext);
    }
}

[[gnu::cold]] void TweenManager::UnskipAll() {
    while (!skipping_.empty()) Unskip(skipping_.back());
}

[[gnu::cold]] void TweenManager::UnskipAfterStep(uint64_t stepped) {
    while (!skipping_.empty()) {
        Tween* t = skipping_.back();
        if (t->seq_ > stepped) {
            Unskip(t);  // its turn is still to come in this pass, where it finds what became of its node
            continue;
        }
        // It took this pass's step before the callbacks ran, with its node there.
        skipping_.pop_back();
        Replay(t, moments_.size());
        LeaveLog();
        Relist(t);
    }
}

[[gnu::cold]] void TweenManager::TakeDeferred(Tween* t) {
    Replay(t, t->skipTo_);
    t->Lower(Tween::kShowPending);  // as the pause left it
    --deferred_;
    LeaveLog();
}

void TweenManager::DropDeferred(Tween* t) {
    t->Lower(Tween::kSkipped);
    --deferred_;
    LeaveLog();
}

void TweenManager::LeaveLog() {
    if (!skipping_.empty()) return;
    passLogged_ = false;
    if (deferred_ == 0) moments_.clear();
}

void TweenManager::CatchUpSkipped() {
    const auto end = static_cast<uint32_t>(moments_.size());
    for (Tween* t : skipping_) {
        Replay(t, end);
        t->Raise(Tween::kSkipped);
        t->skipFrom_ = end;
    }
    // Paused ones keep their steps logged until they are restarted, which drops them, or asked for
    // them; a long log is let go.
    constexpr size_t kLongLog = 4096;
    if (deferred_ > 0 && end < kLongLog) return;
    if (deferred_ > 0)
        for (Tween* t : lazy_)
            if (t->Is(Tween::kSkipped) && t->parkedAt_ >= 0) TakeDeferred(t);
    moments_.clear();
    for (Tween* t : skipping_) t->skipFrom_ = 0;
}

template <class F> void TweenManager::ForEachListed(F f) const {
    for (size_t i = 0, n = active_.size(); i < n; ++i)
        if (!advancing_ || i < kept_ || i >= cursor_) f(active_[i]);
    for (Tween* t : parked_) f(t);
    for (Tween* t : skipping_) f(t);
}

std::vector<TweenPtr> TweenManager::InOrder() const {
    std::vector<TweenPtr> all;
    all.reserve(active_.size() + parked_.size());
    ForEachListed([&](Tween* t) { all.emplace_back(t); });
    std::sort(all.begin(), all.end(), [](const TweenPtr& a, const TweenPtr& b) { return a->seq_ < b->seq_; });
    return all;
}

void TweenManager::ReleaseDead() {
    // The lists are whole again by now, so destructors may call back in here; what they end is
    // added to dead_ and let go by the loop that is running.
    if (releasing_) return;
    releasing_ = true;
    for (size_t i = 0; i < dead_.size(); ++i) {
        Tween* t = dead_[i];
        if (--t->refs_ == 0) delete t;
    }
    dead_.clear();
    releasing_ = false;
}

void TweenManager::Sweep() {
    auto gone = [](const Tween* t) { return t->Is(Tween::kKilled | Tween::kInSequence); };
    size_t w = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        if (gone(active_[i]))
            dead_.push_back(active_[i]);
        else
            active_[w++] = active_[i];
    }
    active_.resize(w);
    if (parkedDead_ > 0) {
        parkedDead_ = 0;
        w = 0;
        for (size_t i = 0; i < parked_.size(); ++i) {
            Tween* t = parked_[i];
            if (gone(t)) {
                t->parkedAt_ = -1;
                dead_.push_back(t);
            } else {
                t->parkedAt_ = static_cast<int32_t>(w);
                parked_[w++] = t;
            }
        }
        parked_.resize(w);
    }
    if (!dead_.empty()) ReleaseDead();
}

TweenPtr TweenManager::LocalMove(Node* node, Vector3 to, double d) {
    return Launch(new PropertyTween(this, Prop::LocalPos, node, d, to.x, to.y, to.z));
}
TweenPtr TweenManager::Move(Node* node, Vector3 to, double d) {
    return Launch(new PropertyTween(this, Prop::WorldPos, node, d, to.x, to.y, to.z));
}
TweenPtr TweenManager::AnchorMove(Node* node, Vector2 to, double d) {
    return Launch(new PropertyTween(this, Prop::Anchored, node, d, to.x, to.y));
}
TweenPtr TweenManager::Scale(Node* node, Vector3 to, double d) {
    return Launch(new PropertyTween(this, Prop::Scale, node, d, to.x, to.y, to.z));
}
TweenPtr TweenManager::Rotate(Node* node, float degrees, double d) {
    return Launch(new PropertyTween(this, Prop::Rotation, node, d, degrees));
}
TweenPtr TweenManager::Size(Node* node, Vector2 to, double d) {
    return Launch(new PropertyTween(this, Prop::Size, node, d, to.x, to.y));
}
TweenPtr TweenManager::LocalJump(Node* node, Vector3 to, float height, int jumps, double d) {
    auto* t = new PropertyTween(this, Prop::LocalJump, node, d, to.x, to.y, to.z);
    t->height_ = height;
    t->jumps_ = std::max(jumps, 1);
    return Launch(t);
}
template <class Make>
TweenPtr TweenManager::Remake(TweenPtr ended, uint8_t prop, Node* node, double d, Vector3 to, float height, int jumps, Make make) {
    // Nothing else can see the ended one, so setting it up again is a new tween made and the old let go.
    Tween* t = ended.get();
    if (!t || !t->Is(Tween::kProperty) || !AsProperty(t)->CanRearm(this, static_cast<Prop>(prop), node, d)) {
        TweenPtr made = make();
        ended.reset();
        return made;
    }
    AsProperty(t)->Rearm(d, to, height, jumps);
    Track(t);
    return ended;
}
TweenPtr TweenManager::LocalJump(Node* node, Vector3 to, float height, int jumps, double d, TweenPtr ended) {
    return Remake(std::move(ended), static_cast<uint8_t>(Prop::LocalJump), node, d, to, height, jumps,
                  [&] { return LocalJump(node, to, height, jumps, d); });
}
TweenPtr TweenManager::LocalMove(Node* node, Vector3 to, double d, TweenPtr ended) {
    return Remake(std::move(ended), static_cast<uint8_t>(Prop::LocalPos), node, d, to, 0, 1, [&] { return LocalMove(node, to, d); });
}
TweenPtr TweenManager::Scale(Node* node, Vector3 to, double d, TweenPtr ended) {
    return Remake(std::move(ended), static_cast<uint8_t>(Prop::Scale), node, d, to, 0, 1, [&] { return Scale(node, to, d); });
}
TweenPtr TweenManager::Jump(Node* node, Vector3 to, float height, int jumps, double d) {
    auto* t = new PropertyTween(this, Prop::WorldJump, node, d, to.x, to.y, to.z);
    t->height_ = height;
    t->jumps_ = std::max(jumps, 1);
    return Launch(t);
}
TweenPtr TweenManager::Fade(Component* c, float to, double d) {
    auto* t = new PropertyTween(this, Prop::Alpha, c ? c->GetNode() : nullptr, d, to);
    t->comp_ = c;
    t->fade_ = dynamic_cast<Fadeable*>(c);
    if (!t->fade_) Log::Error("Fade: the component has no opacity");
    t->SetTarget(c);
    RememberComponentTween(t);
    return Launch(t);
}
TweenPtr TweenManager::ColorTo(Component* c, Color to, double d) {
    auto* t = new PropertyTween(this, Prop::Tint, c ? c->GetNode() : nullptr, d, to.r, to.g, to.b, to.a);
    t->comp_ = c;
    t->tint_ = dynamic_cast<Colorable*>(c);
    if (!t->tint_) Log::Error("ColorTo: the component has no colour");
    t->SetTarget(c);
    RememberComponentTween(t);
    return Launch(t);
}
TweenPtr TweenManager::Float(Node* life, float from, float to, double d, std::function<void(float)> setter) {
    auto* t = new PropertyTween(this, Prop::Float, life, d, to);
    t->Cb().set = std::move(setter);
    t->From(from, 0, 0, 0);
    return Launch(t);
}
SequencePtr TweenManager::NewSequence(const void* target) {
    static_assert(sizeof(Sequence) <= kBlockBytes, "sequences fit a pooled block");
    auto* s = new Sequence(this);
    s->SetTarget(target);
    s->SetEase(Ease::Linear);
    Track(s);
    return SequencePtr(s);
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // In creation order, including tweens that the kill callbacks start for the same target.
    for (uint64_t after = 0;;) {
        uint64_t mark = seq_;
        std::vector<TweenPtr> hits = InOrder();
        std::erase_if(hits, [&](const TweenPtr& t) { return t->seq_ <= after || t->Is(Tween::kKilled | Tween::kInSequence) || t->target_ != target; });
        if (hits.empty()) break;
        for (auto& t : hits) {
            if (t->Is(Tween::kKilled | Tween::kInSequence) || t->target_ != target) continue;
            t->Kill(complete);
            ++n;
        }
        after = mark;
    }
    if (!advancing_) Sweep();
    return n;
}

void TweenManager::KillAll(bool complete) {
    for (uint64_t after = 0;;) {
        uint64_t mark = seq_;
        std::vector<TweenPtr> all = InOrder();
        std::erase_if(all, [&](const TweenPtr& t) { return t->seq_ <= after; });
        if (all.empty()) break;
        for (auto& t : all)
            if (!t->Is(Tween::kInSequence)) t->Kill(complete);
        after = mark;
    }
    if (!advancing_) Sweep();
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    ForEachListed([&](const Tween* t) { n += t->Is(Tween::kKilled | Tween::kInSequence) ? 0 : 1; });
    return n;
}

void TweenManager::Advance(double now) {
    ++serial_;
    if (!skipping_.empty()) {
        if (Node::DestroyEpoch() == skipEpoch_) {
            // Their steps at this moment come first, as nothing in a pass of glides touches them.
            Append(moments_, now);
            passLogged_ = true;
        } else {
            UnskipAll();  // each looks in its turn whether it was its node that went
        }
    }
    if (active_.empty() && parkedDead_ == 0) {
        passLogged_ = false;
        lastNow_ = now;
        return;
    }
    advancing_ = true;
    advanceNow_ = now;
    // One pass steps each tween and then sorts it out: the ended ones go, the paused ones are set aside,
    // the rest close up behind `kept`. Tweens started or woken by callbacks join the pass (the size is
    // read again after each Step); one that ends or pauses after its turn is sorted out by the next pass.
    // A Glide cannot reach back in here, so the pass keeps its place in locals and hands it over in
    // cursor_ and kept_ only around Step, whose callbacks may start, wake or end tweens.
    Tween** list = active_.data();
    size_t size = active_.size();
    size_t kept = 0;
    for (size_t i = 0; i < size; ++i) {
        Tween* t = list[i];
        const uint32_t f = t->flags_;
        if (!(f & (Tween::kKilled | Tween::kInSequence))) {
            double dt = now - t->lastTime_;
            t->lastTime_ = now;
            if (!t->Glided(f, dt)) {
                cursor_ = i;
                kept_ = kept;
                t->Step(dt, !(f & Tween::kBackwards), now);
                // Its callbacks steer skipped tweens only through them, which brings them back; a node
                // they end does not, so then they all come back as if stepped in their turn.
                if (!skipping_.empty() && Node::DestroyEpoch() != skipEpoch_) [[unlikely]]
                    UnskipAfterStep(t->seq_);
                // Wake may have moved it, keeping it at the cursor.
                i = cursor_;
                kept = kept_;
                list = active_.data();
                size = active_.size();
            }
        }
        const uint32_t g = t->flags_;
        if (g & (Tween::kKilled | Tween::kInSequence | Tween::kSkipNext)) {
            // Still held elsewhere (a mover keeps its hops), it needs no letting go after the pass; a
            // plain one without callbacks calls nothing of anyone's as it goes, so it goes at once.
            if (g & Tween::kSkipNext)
                Skip(t);
            else if (t->refs_ > 1)
                --t->refs_;
            else if ((g & (Tween::kPlain | Tween::kCallbacks)) == Tween::kPlain)
                delete t;
            else
                Append(dead_, t);
        } else if (!(g & Tween::kPlaying)) {
            t->parkedAt_ = static_cast<int32_t>(parked_.size());
            t->parkSerial_ = serial_;
            Append(parked_, t);
        } else {
            list[kept++] = t;
        }
    }
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(kept), active_.end());
    advancing_ = false;
    passLogged_ = false;
    lastNow_ = now;
    if (parkedDead_ > 0) Sweep();
    if (!dead_.empty()) ReleaseDead();
}

void TweenManager::RememberComponentTween(Tween* t) {
    componentTweens_.push_back(t);
    t->Raise(Tween::kRemembered);
}

void TweenManager::ForgetComponentTween(Tween* t) {
    auto it = std::find(componentTweens_.begin(), componentTweens_.end(), t);
    if (it == componentTweens_.end()) return;
    *it = componentTweens_.back();
    componentTweens_.pop_back();
}

void TweenManager::ForgetComponent(const Component* c) {
    // Tweens inside sequences are on neither list, so component tweens are listed on their own.
    for (size_t i = 0; i < componentTweens_.size(); ++i) {
        auto* p = static_cast<PropertyTween*>(componentTweens_[i]);
        if (p->comp_ != c) continue;
        p->CatchUp();
        p->Raise(Tween::kGone);
        p->fade_ = nullptr;
        p->tint_ = nullptr;
        if (!p->Is(Tween::kInSequence)) p->KillQuietly();
    }
}

}  // namespace ludo
