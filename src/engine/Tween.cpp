/*
 * Plays values over time. TweenManager::Advance hands each top-level tween the time since its last
 * stamp, Step spends that span on the delay and the loops, and Apply writes the result: an eased
 * value for a property tween, or steps of the child tweens for a sequence. Callbacks go through
 * Fire, which tells the manager the moment they fell due instead of the frame's time. A tween that
 * joins a sequence is driven by it from then on. Killed tweens stay listed until a sweep, which
 * waits while Advance is looping.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/Component.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"

namespace ludo {

namespace {
// Times are sums of durations; this much rounding is forgiven so that a step ends when it should.
constexpr double kTimeEps = 1e-9;
}  // namespace

// ---------------------------------------------------------------- easing

float EaseValue(Ease ease, float t) {
    // Both ends are exact, so rounding in the formulas can't leave a tween just short of its goal.
    // Between them InBack and OutBack do leave the range 0 to 1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float kPi = 3.14159265358979323846f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
        // The halves meet at t = 0.5: 4 * 0.125 = 0.5, and (-0.5) * (-1) * (-1) + 1 = 0.5.
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        // Dips below the start until t is about 0.63 (s / (s + 1)); at 0.5 it gives 0.25 *
        // (1.35079 - 1.70158), about -0.088.
        case Ease::InBack: { const float s = 1.70158f; return t * t * ((s + 1) * t - s); }
        case Ease::OutBack: { const float s = 1.70158f; float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
        case Ease::OutBounce: {
            // Four parabolas that touch 1 where they join: at t = 1 / 2.75 the first gives 1, and
            // the second gives 0.25 + 0.75. The added constants are the low points of the later
            // arcs.
            if (t < 1 / 2.75f) return 7.5625f * t * t;
            if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
            if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
            t -= 2.625f / 2.75f;
            return 7.5625f * t * t + 0.984375f;
        }
    }
    return t;
}

// The match is exact, case included. On false *out is left untouched, so a default put there by
// the caller stays.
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

// ---------------------------------------------------------------- Tween

void Tween::Reset(double duration, Ease ease, const void* target) {
    // A reused tween must not bring loops, a delay or callbacks from its former life. The time
    // stamp is not set here; Track does that when the tween is listed.
    duration_ = duration;
    ease_ = ease;
    delay_ = delayElapsed_ = 0;
    loops_ = 1;
    loopType_ = LoopType::Restart;
    autoKill_ = true;
    target_ = target;
    loop_ = 0;
    local_ = 0;
    playing_ = true;
    backwards_ = killed_ = begun_ = completed_ = inSequence_ = false;
    onStart_ = onUpdate_ = onStepComplete_ = onComplete_ = onRewind_ = onKill_ = nullptr;
}

Tween* Tween::SetLoops(int loops, LoopType type) {
    // Zero loops count as one; a negative number means endless.
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return this;
}

// An endless tween counts as one loop here, which is the room a sequence gives it. With a delay of
// 0.5 and a duration of 2, three loops give 6.5 and endless gives 2.5.
double Tween::FullDuration() const { return delay_ + duration_ * (loops_ < 0 ? 1 : loops_); }

void Tween::Fire(const std::function<void()>& fn, double time) {
    if (!fn) return;
    // The callback may drop the last outside reference, and the members are still used after it.
    auto keep = shared_from_this();
    std::function<void()> f = fn;  // the callback may replace itself
    TweenManager* m = manager_;
    // Callbacks nest, for example when one kills another tween and that fires its onKill_, so the
    // outer callback's moment is put back afterwards.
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
    if (killed_) return;
    // Set before OnKilled so that a second kill returns at once. onKill_ does not fire on this
    // path, which also serves a natural end and a lost target.
    killed_ = true;
    playing_ = false;
    OnKilled();
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) Complete();
    // Complete may already have killed it, through auto-kill or a callback; onKill_ fires only for
    // a tween still alive here.
    if (killed_) return;
    KillQuietly();
    Fire(onKill_, manager_->Now());
}

void Tween::Complete() {
    if (killed_ || completed_) return;
    double now = manager_->Now();
    // An endless tween gets an end: the loop it is in becomes the last. In loop_ 4, loops_ becomes
    // 5.
    if (loops_ < 0) loops_ = loop_ + 1;
    // With 0.4 of a 1 second delay elapsed and two loops of 3 seconds unplayed, this is 0.6 + 6 -
    // 0 = 6.6.
    double remaining = (delay_ - delayElapsed_) + duration_ * loops_ - Position();
    Step(std::max(remaining, 0.0), true, now);
}

// A completed tween stays at its end, because a forward Step returns on completed_; Restart or
// playing backwards clears that flag.
void Tween::PlayForward() {
    if (killed_) return;
    backwards_ = false;
    playing_ = true;
    lastTime_ = manager_->Now();
}

void Tween::PlayBackwards() {
    if (killed_) return;
    backwards_ = true;
    playing_ = true;
    lastTime_ = manager_->Now();
}

void Tween::ResetToStart(double now) {
    loop_ = 0;
    local_ = 0;
    // Before Begin the start values have not been read, so applying position 0 would write values
    // that mean nothing. begun_ stays set, so a replay keeps the first start values and does not
    // fire onStart_ again.
    if (begun_) {
        Apply(0, now);
        OnLoopRestart();
    }
    delayElapsed_ = 0;
    completed_ = false;
}

void Tween::Restart() {
    if (killed_) return;
    double now = manager_->Now();
    ResetToStart(now);
    backwards_ = false;
    playing_ = true;
    lastTime_ = now;
}

void Tween::Rewind() {
    if (killed_) return;
    ResetToStart(manager_->Now());
    playing_ = false;
}

// Spends dt seconds of a span that finishes at endTime. dt always holds what is left, so endTime -
// dt is the moment reached so far: with endTime 10, dt 3 and 1 second left in the loop, the loop
// ends at 8. Callbacks may kill the tween, hence the repeated checks of killed_.
void Tween::Step(double dt, bool forward, double endTime) {
    if (killed_) return;
    if (TargetGone()) {
        KillQuietly();
        return;
    }
    const double d = duration_;
    auto apply = [&](int loop, double local, double at) {
        // Odd Yoyo loops are read from the end: with a duration of 2, local 0.5 in loop 1 shows
        // position 1.5.
        bool mirrored = loopType_ == LoopType::Yoyo && (loop % 2) == 1;
        Apply(mirrored ? d - local : local, at);
    };
    auto ends = [&] {
        // A child has to outlive its own end, since its sequence may loop or play backwards
        // through it.
        if (autoKill_ && !inSequence_) KillQuietly();
    };
    if (forward) {
        if (completed_) return;
        if (delayElapsed_ < delay_) {
            double need = delay_ - delayElapsed_;
            if (dt < need - kTimeEps) {
                delayElapsed_ += dt;
                return;
            }
            // What the delay does not use goes to the first loop: 0.2 of delay left and dt 0.5
            // plays 0.3.
            dt = std::max(0.0, dt - need);
            delayElapsed_ = delay_;
        }
        if (!begun_) {
            begun_ = true;
            // Start values are read only now, after the delay, so the tween sets out from where
            // the target is at this moment.
            Begin();
            Fire(onStart_, endTime - dt);
            if (killed_) return;
        }
        // A loop without length would use up no time, so loops are ignored here: the value is
        // applied once and the completion callbacks fire once.
        if (d <= 0) {
            loop_ = 0;
            local_ = 0;
            Apply(0, endTime - dt);
            completed_ = true;
            Fire(onStepComplete_, endTime - dt);
            Fire(onComplete_, endTime - dt);
            ends();
            return;
        }
        // The loop index is kept apart from the position in the loop so that rounding can never
        // leave the timeline stuck on a loop boundary.
        int played = 0;  // loops played in this step
        while (!killed_) {
            double room = d - local_;
            // A rest of less than kTimeEps counts as having reached the end of the loop.
            if (dt < room - kTimeEps) {
                local_ += dt;
                apply(loop_, local_, endTime);
                break;
            }
            dt = std::max(0.0, dt - room);
            local_ = d;
            double at = endTime - dt;
            // The exact end is written before onStepComplete_, so the callback sees the finished
            // loop.
            apply(loop_, d, at);
            Fire(onStepComplete_, at);
            if (killed_) return;
            if (loops_ >= 0 && loop_ + 1 >= loops_) {
                // Set before the callbacks, so calling Complete from one of them does nothing.
                // loop_ and local_ stay at the end of the last loop, which is where playing
                // backwards sets out from.
                completed_ = true;
                Fire(onUpdate_, at);
                Fire(onComplete_, at);
                ends();
                return;
            }
            ++loop_;
            local_ = 0;
            // A Yoyo loop goes on from where the last one ended, so its steps must not be put
            // back.
            if (loopType_ == LoopType::Restart) OnLoopRestart();
            // A very long pause: whole loops are skipped instead of played one by one.
            if (++played > 1000 || (loops_ < 0 && dt > d * 1000)) {
                // Endless loops of 0.01 with dt 25.004 skip 2500 loops and keep 0.004. Finite
                // loops are capped so that the last one is still played and completes: of 5000
                // loops, at loop_ 1001 at most 3998 are skipped. Skipped loops fire no
                // onStepComplete_.
                double whole = std::floor(dt / d);
                if (loops_ >= 0) whole = std::min(whole, static_cast<double>(loops_ - 1 - loop_));
                if (whole > 0) {
                    loop_ += static_cast<int>(whole);
                    dt -= whole * d;
                }
            }
            // The time ran out exactly on a boundary, so the new loop's first position is shown.
            if (dt <= 0) {
                apply(loop_, 0, endTime);
                break;
            }
        }
        if (!killed_) Fire(onUpdate_, endTime);
        return;
    }
    // backward
    if (!begun_) {
        // Start values are needed in this direction too, but onStart_ is left to forward play.
        begun_ = true;
        Begin();
    }
    if (dt > 0) completed_ = false;
    while (!killed_ && dt > 0) {
        // At the start of a loop, play enters the one before it from its end. With a duration of
        // 2, loop 1, local 0.5 and dt 1, it ends in loop 0 at 1.5.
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
            if (!inSequence_) playing_ = false;
            Fire(onRewind_, endTime - dt);
            break;
        }
    }
    if (!killed_) Fire(onUpdate_, endTime);
}

// ---------------------------------------------------------------- property tweens

enum class TweenProp : uint8_t { LocalPos, WorldPos, Anchored, Scale, Rotation, Size, LocalJump, WorldJump, Alpha, Tint, Float };

namespace {

using Prop = TweenProp;

// Drives one property with up to four floats. prop_ picks how Begin reads the start and how Apply
// writes the value, so a new property needs a case in both.
class PropertyTween final : public Tween {
public:
    PropertyTween(TweenManager* m, Prop prop, Node* node, double duration, const float (&to)[4], float height, int jumps) : Tween(m) {
        Reset(prop, node, duration, to, height, jumps);
    }
    // What a new one starts with; an ended one handed back is set up again with it.
    void Reset(Prop prop, Node* node, double duration, const float (&to)[4], float height, int jumps) {
        Tween::Reset(duration, prop == Prop::LocalJump || prop == Prop::WorldJump ? Ease::Linear : Ease::OutQuad, node);
        prop_ = prop;
        node_ = node;
        life_ = node ? NodeRef(node) : NodeRef();
        // A reused tween may still be listed in componentTweens_; with comp_ cleared, the end of
        // its former component no longer touches it.
        comp_ = nullptr;
        fade_ = nullptr;
        tint_ = nullptr;
        setter_ = nullptr;
        std::fill(std::begin(from_), std::end(from_), 0.f);
        std::copy(std::begin(to), std::end(to), to_);
        hasFrom_ = false;
        gone_ = false;
        height_ = height;
        jumps_ = std::max(jumps, 1);
    }
    using Tween::From;
    Tween* From(float a, float b, float c, float d) override {
        from_[0] = a, from_[1] = b, from_[2] = c, from_[3] = d;
        hasFrom_ = true;
        return this;
    }

private:
    friend class ludo::TweenManager;  // sets what a fade, tint or float tween drives
    Prop prop_;
    Node* node_;
    NodeRef life_;
    Component* comp_;
    Fadeable* fade_;
    Colorable* tint_;
    std::function<void(float)> setter_;
    float from_[4], to_[4];
    bool hasFrom_;
    bool gone_;  // its component was destroyed
    float height_;
    int jumps_;

protected:
    // A tween made without a node does not count as gone, so a Float without one runs until it
    // ends or is killed.
    bool TargetGone() const override { return gone_ || (node_ && !life_.IsAlive()); }
    void Begin() override {
        // Values given through From win over the target's current ones.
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
    void Apply(double local, double) override {
        if (TargetGone()) return;
        // Without a duration progress is 1, so an instant tween writes its end value even though
        // Step passes position 0.
        float p = duration_ > 0 ? static_cast<float>(local / duration_) : 1.f;
        if (local >= duration_) p = 1;
        float e = EaseValue(ease_, p);
        float v[4];
        for (int i = 0; i < 4; ++i) v[i] = Lerp(from_[i], to_[i], e);
        switch (prop_) {
            case Prop::LocalPos: node_->SetLocalPosition({v[0], v[1], v[2]}); break;
            case Prop::WorldPos: node_->SetPosition({v[0], v[1], v[2]}); break;
            case Prop::Anchored: node_->SetAnchoredPosition({v[0], v[1]}); break;
            case Prop::Scale: node_->SetLocalScale({v[0], v[1], v[2]}); break;
            case Prop::Rotation: node_->SetLocalRotation(v[0]); break;
            case Prop::Size: node_->SetSizeDelta({v[0], v[1]}); break;
            case Prop::LocalJump:
            case Prop::WorldJump: {
                // Horizontal progress follows the ease; each hop is a parabola in plain time.
                float hops = p * static_cast<float>(jumps_);
                // A hop peaks at height_ halfway: with two jumps, p = 0.25 gives hops 0.5, f 0.5
                // and 4 * height_ * 0.25. It is added to the eased line between the start and end
                // heights.
                float f = p >= 1 ? 0.f : hops - std::floor(hops);
                float y = v[1] + 4 * height_ * f * (1 - f);
                if (prop_ == Prop::LocalJump)
                    node_->SetLocalPosition({v[0], y, v[2]});
                else
                    node_->SetPosition({v[0], y, v[2]});
                break;
            }
            case Prop::Alpha: if (fade_) fade_->SetAlpha(v[0]); break;
            case Prop::Tint: if (tint_) tint_->SetColor({v[0], v[1], v[2], v[3]}); break;
            case Prop::Float: if (setter_) setter_(v[0]); break;
        }
    }

private:
    void Read(Vector3 p) { from_[0] = p.x, from_[1] = p.y, from_[2] = p.z; }
};

// The cast is unchecked, so it is only for tweens that came from Make. Null stays null, which
// ForgetComponent relies on.
PropertyTween* AsProperty(const TweenPtr& t) { return static_cast<PropertyTween*>(t.get()); }

}  // namespace

// ---------------------------------------------------------------- Sequence

bool Sequence::Adopt(const TweenPtr& tween) {
    if (!tween || tween.get() == this || tween->killed_ || tween->inSequence_) {
        Log::Error("Sequence: a tween can join one sequence once, before it has run");
        return false;
    }
    // From here the manager passes it over and drops it from tweens_ at the next sweep; the
    // sequence's item then keeps it alive.
    tween->inSequence_ = true;
    tween->playing_ = true;
    return true;
}

void Sequence::AddItem(Item item) {
    // The running number settles equal starts, so items due at one moment run in the order they
    // were added.
    item.order = ++order_;
    auto pos = std::upper_bound(items_.begin(), items_.end(), item, [](const Item& a, const Item& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    // Taken before the move empties item.tween. The length is fixed at this point, so a child's
    // delay and loops have to be set before it joins.
    double end = item.start + (item.tween ? item.tween->FullDuration() : 0);
    items_.insert(pos, std::move(item));
    duration_ = std::max(duration_, end);
}

Sequence* Sequence::Append(const TweenPtr& tween) {
    if (!Adopt(tween)) return this;
    // Join starts at this point. Appending 2 and then 3 seconds gives starts 0 and 2 and a length
    // of 5; joining 4 seconds then starts at 2 and stretches the length to 6.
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
    // A Join after an interval starts where the gap begins, not where it ends.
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
    // The direction comes from comparing with the last position, so the falling half of a Yoyo
    // takes the backward branch without being told.
    double prev = seqLocal_;
    seqLocal_ = local;
    auto keep = shared_from_this();
    if (local >= prev) {
        for (size_t i = 0; i < items_.size() && !killed_; ++i) {
            Item& it = items_[i];
            if (local < it.start) break;  // sorted by start
            // The moment the item fell due: at local 5 with a start of 3 and absTime 100, it is
            // 98.
            double at = absTime - (local - it.start);
            if (it.callback) {
                if (!it.fired) {
                    it.fired = true;
                    Fire(it.callback, at);
                }
                continue;
            }
            Tween* c = it.tween.get();
            if (c->killed_) continue;
            double full = c->FullDuration();
            double target = std::min(local - it.start, full);
            double cur = c->delayElapsed_ + c->Position();
            // The second test lets a child without length complete, as its target never exceeds
            // its position. The moment passed is when the child reached its target: start 1,
            // length 3 and local 5 give absTime - 1.
            if (target > cur || (!c->completed_ && target >= full))
                c->Step(std::max(target - cur, 0.0), true, absTime - (local - (it.start + target)));
        }
    } else {
        // Last to first, so where children share a property the earliest one writes last and its
        // start value remains.
        for (size_t i = items_.size(); i-- > 0 && !killed_;) {
            Item& it = items_[i];
            if (it.callback) {
                // Playing backwards never runs a callback; it only arms it to fire again on the
                // way forward.
                if (local < it.start) it.fired = false;
                continue;
            }
            Tween* c = it.tween.get();
            if (c->killed_ || !c->begun_) continue;
            double target = std::clamp(local - it.start, 0.0, c->FullDuration());
            double cur = c->delayElapsed_ + c->Position();
            if (target < cur) {
                // Rewind through the delay as well, so a replay waits for it again.
                double back = std::min(cur - target, c->Position());
                // Only played time goes through Step; the delay is wound back on the next line.
                // With delay 1, position 2 and target 0.5, Step takes 2 and delayElapsed_ becomes
                // 0.5.
                c->Step(back, false, absTime);
                c->delayElapsed_ = std::min(c->delayElapsed_, target);
            }
        }
    }
}

void Sequence::OnLoopRestart() {
    // Steps go back to their start values (last first) and callbacks may fire again.
    Apply(0, manager_->Now());
    seqLocal_ = 0;
    // Apply(0) does not arm callbacks that start at 0, as it asks for a position before their
    // start.
    for (auto& it : items_) it.fired = false;
}

void Sequence::OnKilled() {
    // Children are no longer in the manager's list, so the sequence has to end them itself.
    for (auto& it : items_)
        if (it.tween) it.tween->KillQuietly();
}

// ---------------------------------------------------------------- manager

TweenManager::~TweenManager() {
    // No callbacks run during teardown. Callers may still hold these tweens; once killed, calls
    // such as Kill and Restart return before they use manager_.
    for (auto& t : tweens_) t->KillQuietly();
}

template <class T> std::shared_ptr<T> TweenManager::Track(std::shared_ptr<T> t) {
    t->lastTime_ = Now();
    tweens_.push_back(t);
    return t;
}

TweenPtr TweenManager::Make(Prop prop, Node* node, double d, const float (&to)[4], float height, int jumps, TweenPtr ended) {
    // An ended tween that only the caller holds is out of everyone's sight: set up again, it is a new one.
    if (auto* p = dynamic_cast<PropertyTween*>(ended.get()); p && ended.use_count() == 1 && p->killed_ && p->manager_ == this) {
        // A killed tween still waiting in tweens_ has a second owner and is not reused, so none is
        // ever listed twice.
        p->Reset(prop, node, d, to, height, jumps);
        return Track(std::move(ended));
    }
    return Track<Tween>(std::make_shared<PropertyTween>(this, prop, node, d, to, height, jumps));
}

TweenPtr TweenManager::LocalMove(Node* node, Vector3 to, double d) { return Make(Prop::LocalPos, node, d, {to.x, to.y, to.z, 0}); }
TweenPtr TweenManager::LocalMove(Node* node, Vector3 to, double d, TweenPtr ended) {
    return Make(Prop::LocalPos, node, d, {to.x, to.y, to.z, 0}, 0, 1, std::move(ended));
}
TweenPtr TweenManager::Move(Node* node, Vector3 to, double d) { return Make(Prop::WorldPos, node, d, {to.x, to.y, to.z, 0}); }
TweenPtr TweenManager::AnchorMove(Node* node, Vector2 to, double d) { return Make(Prop::Anchored, node, d, {to.x, to.y, 0, 0}); }
TweenPtr TweenManager::Scale(Node* node, Vector3 to, double d) { return Make(Prop::Scale, node, d, {to.x, to.y, to.z, 0}); }
TweenPtr TweenManager::Scale(Node* node, Vector3 to, double d, TweenPtr ended) {
    return Make(Prop::Scale, node, d, {to.x, to.y, to.z, 0}, 0, 1, std::move(ended));
}
TweenPtr TweenManager::Rotate(Node* node, float degrees, double d) { return Make(Prop::Rotation, node, d, {degrees, 0, 0, 0}); }
TweenPtr TweenManager::Size(Node* node, Vector2 to, double d) { return Make(Prop::Size, node, d, {to.x, to.y, 0, 0}); }
TweenPtr TweenManager::LocalJump(Node* node, Vector3 to, float height, int jumps, double d) {
    return Make(Prop::LocalJump, node, d, {to.x, to.y, to.z, 0}, height, jumps);
}
TweenPtr TweenManager::LocalJump(Node* node, Vector3 to, float height, int jumps, double d, TweenPtr ended) {
    return Make(Prop::LocalJump, node, d, {to.x, to.y, to.z, 0}, height, jumps, std::move(ended));
}
TweenPtr TweenManager::Jump(Node* node, Vector3 to, float height, int jumps, double d) {
    return Make(Prop::WorldJump, node, d, {to.x, to.y, to.z, 0}, height, jumps);
}

void TweenManager::RememberComponentTween(const TweenPtr& t) {
    if (componentTweens_.size() >= pruneAt_) {
        std::erase_if(componentTweens_, [](const std::weak_ptr<Tween>& w) { return w.expired(); });
        // The limit is twice what survived, so the cost of pruning stays small per tween added:
        // 100 live entries put the next prune at 200.
        pruneAt_ = std::max<size_t>(64, 2 * componentTweens_.size());
    }
    componentTweens_.push_back(t);
}

TweenPtr TweenManager::Fade(Component* c, float to, double d) {
    TweenPtr t = Make(Prop::Alpha, c ? c->GetNode() : nullptr, d, {to, 0, 0, 0});
    PropertyTween* p = AsProperty(t);
    p->comp_ = c;
    // Without opacity, or with a null component, the tween still runs its time and fires its
    // callbacks but writes nothing.
    p->fade_ = dynamic_cast<Fadeable*>(c);
    if (!p->fade_) Log::Error("Fade: the component has no opacity");
    // Make filed it under the node; from here Kill finds it by the component instead.
    p->SetTarget(c);
    RememberComponentTween(t);
    return t;
}
TweenPtr TweenManager::ColorTo(Component* c, Color to, double d) {
    TweenPtr t = Make(Prop::Tint, c ? c->GetNode() : nullptr, d, {to.r, to.g, to.b, to.a});
    PropertyTween* p = AsProperty(t);
    p->comp_ = c;
    p->tint_ = dynamic_cast<Colorable*>(c);
    if (!p->tint_) Log::Error("ColorTo: the component has no colour");
    p->SetTarget(c);
    RememberComponentTween(t);
    return t;
}
TweenPtr TweenManager::Float(Node* life, float from, float to, double d, std::function<void(float)> setter) {
    TweenPtr t = Make(Prop::Float, life, d, {to, 0, 0, 0});
    AsProperty(t)->setter_ = std::move(setter);
    // Begin has nothing to read for a Float, so the start has to be given.
    t->From(from, 0, 0, 0);
    return t;
}
SequencePtr TweenManager::NewSequence(const void* target) {
    auto s = std::make_shared<Sequence>(this);
    s->SetTarget(target);
    s->SetEase(Ease::Linear);
    return Track(s);
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // In creation order, including tweens that the kill callbacks start for the same target.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i].get();
        // Children are left to their sequence, even when they share the target.
        if (t->killed_ || t->inSequence_ || t->target_ != target) continue;
        t->Kill(complete);
        ++n;
    }
    // Erasing would shift the indexes Advance is looping over; it does its own sweep at the end.
    if (!advancing_) std::erase_if(tweens_, [](const TweenPtr& t) { return t->killed_ || t->inSequence_; });
    return n;
}

void TweenManager::KillAll(bool complete) {
    for (size_t i = 0; i < tweens_.size(); ++i)
        if (!tweens_[i]->inSequence_) tweens_[i]->Kill(complete);
    if (!advancing_) std::erase_if(tweens_, [](const TweenPtr& t) { return t->killed_ || t->inSequence_; });
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    // Paused tweens count, and a sequence counts as one whatever it holds.
    for (auto& t : tweens_) n += (!t->killed_ && !t->inSequence_) ? 1 : 0;
    return n;
}

void TweenManager::Advance(double now) {
    // Tweens started or played again by callbacks join this pass: the size is read again each time.
    // Paused ones are stamped with the time too, so that played again they go on from here.
    advancing_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i].get();
        if (t->killed_ || t->inSequence_) continue;
        double dt = now - t->lastTime_;
        // Stamped before Step, because a callback may restart the tween and set its own stamp,
        // which must not be overwritten.
        t->lastTime_ = now;
        if (!t->playing_ || dt <= 0) continue;
        t->Step(dt, !t->backwards_, now);
    }
    advancing_ = false;
    std::erase_if(tweens_, [](const TweenPtr& t) { return t->killed_ || t->inSequence_; });
}

void TweenManager::ForgetComponent(const Component* c) {
    // Tweens inside sequences are not in tweens_, so component tweens are listed on their own.
    for (auto& w : componentTweens_) {
        // An expired entry gives null and is passed over below.
        TweenPtr t = w.lock();
        PropertyTween* p = AsProperty(t);
        if (!p || p->comp_ != c) continue;
        p->gone_ = true;
        p->fade_ = nullptr;
        p->tint_ = nullptr;
        // Inside a sequence it is only marked: TargetGone then stops its writes and its next Step
        // kills it, while the other children play on.
        if (!p->inSequence_) p->KillQuietly();
    }
}

}  // namespace ludo
