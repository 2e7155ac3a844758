/*
 * Builds one engine tween from the component's data and plays it in either direction. Ensure
 * creates the tween on first use and again once it is no longer active; the play, restart and
 * rewind calls go through it, while Pause acts only on a tween that exists. The start value comes
 * from the data or is read once from the node.
 */
#include "engine/ui/TweenAnimation.h"

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace ludo {

void TweenAnimation::SetAutoPlay(bool autoPlay) {
    autoPlay_ = autoPlay;
    // QuietOnActivity depends on autoPlay_, so its answer may have just changed.
    RecheckQuiet();
}

bool TweenAnimation::IsPlaying() const { return tween_ && tween_->IsPlaying() && !tween_->IsComplete(); }
// With no live tween the animation counts as at its start, whereas IsAtEnd needs a live, completed
// one.
bool TweenAnimation::IsAtStart() const { return !tween_ || !tween_->IsActive() || tween_->Position() <= 0; }
bool TweenAnimation::IsAtEnd() const { return tween_ && tween_->IsActive() && tween_->IsComplete(); }

void TweenAnimation::Awake() {
    // Captured once: reading the node again after the tween has moved it would turn a halfway
    // value into the start.
    if (hasFrom || captured_) return;
    captured_ = true;
    Node* n = GetNode();
    switch (kind) {
        case Kind::LocalMove: from = n->LocalPosition(); break;
        case Kind::AnchorMove: from = {n->AnchoredPosition().x, n->AnchoredPosition().y, 0}; break;
        case Kind::Scale: from = n->LocalScale(); break;
        case Kind::Rotate: fromValue = n->LocalRotation(); break;
        case Kind::Fade:
            // CanvasGroup comes before Graphic here and in Ensure, so the alpha read belongs to
            // the component that is faded.
            if (auto* g = n->GetComponent<CanvasGroup>()) fromValue = g->alpha;
            else if (auto* gr = n->GetComponent<Graphic>()) fromValue = gr->color.a;
            break;
        case Kind::Color:
            if (auto* gr = n->GetComponent<Graphic>()) fromColor = gr->color;
            break;
    }
    hasFrom = true;
}

void TweenAnimation::OnEnable() {
    if (autoPlay_) Restart();
}

void TweenAnimation::OnDestroy() {
    // The completion callback captures this, so the tween must not outlive the component.
    if (tween_) tween_->Kill();
    tween_.reset();
}

void TweenAnimation::Ensure() {
    // A live tween is reused as built; changes to fields such as duration or ease take effect only
    // when it is built again.
    if (tween_ && tween_->IsActive()) return;
    Engine* e = GetEngine();
    if (!e) return;
    // A play call may come before Awake has run, and the start value must be known before From is
    // applied.
    if (!hasFrom) Awake();
    Node* n = GetNode();
    TweenManager& tm = e->Tweens();
    switch (kind) {
        case Kind::LocalMove: tween_ = tm.LocalMove(n, to, duration); tween_->From(from); break;
        case Kind::AnchorMove: tween_ = tm.AnchorMove(n, {to.x, to.y}, duration); tween_->From(Vector2{from.x, from.y}); break;
        case Kind::Scale: tween_ = tm.Scale(n, to, duration); tween_->From(from); break;
        case Kind::Rotate: tween_ = tm.Rotate(n, toValue, duration); tween_->From(fromValue); break;
        case Kind::Fade: {
            Component* c = n->GetComponent<CanvasGroup>();
            if (!c) c = n->GetComponent<Graphic>();
            tween_ = tm.Fade(c, toValue, duration);
            tween_->From(fromValue);
            break;
        }
        case Kind::Color:
            tween_ = tm.ColorTo(n->GetComponent<Graphic>(), toColor, duration);
            tween_->From(fromColor.r, fromColor.g, fromColor.b, fromColor.a);
            break;
    }
    // Auto-kill is off so that a finished tween remains for PlayBackwards to run back and for
    // IsAtEnd to report.
    tween_->SetEase(ease)->SetDelay(delay)->SetLoops(loops, loopType)->SetAutoKill(false);
    tween_->OnComplete([this] { onComplete_.Emit(); });
    // The new tween waits at its start value until the calling method gives it a direction.
    tween_->Rewind();
}

void TweenAnimation::PlayForward() {
    Ensure();
    if (tween_) tween_->PlayForward();
}

void TweenAnimation::PlayBackwards() {
    Ensure();
    if (tween_) tween_->PlayBackwards();
}

void TweenAnimation::Restart() {
    Ensure();
    if (tween_) tween_->Restart();
}

void TweenAnimation::Rewind() {
    Ensure();
    if (tween_) tween_->Rewind();
}

void TweenAnimation::Pause() {
    if (tween_) tween_->Pause();
}

}  // namespace ludo
