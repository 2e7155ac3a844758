/*
 * Fades one shared full-screen cover up and down and runs the caller's steps between. Both entry
 * points find the cover through the same slot and hand over to Play, which builds a single tween
 * sequence ending with the node hidden. Starting a fade replaces the running one. When there is no
 * cover, the steps run at once and in the same order.
 */
#include "ui/dialogs/Black.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/log/Log.h"
#include "ui/dialogs/TipLayer.h"

namespace ludo {
namespace {
NodeRef& Slot() {
    static NodeRef cover;
    return cover;
}

Black* Instance() { return TipLayer::Single<Black>(Slot(), Black::UIName); }
}  // namespace

void Black::FadeOutIn(double duration, std::function<void()> onFadeOut, std::function<void()> onFadeIn) {
    if (Black* b = Instance()) {
        b->Play(duration, true, std::move(onFadeOut), std::move(onFadeIn));
        return;
    }
    // Without the cover the steps still happen, only unseen.
    Log::Error("Black: no tip layer to fade on");
    if (onFadeOut) onFadeOut();
    if (onFadeIn) onFadeIn();
}

void Black::FadeIn(double duration, std::function<void()> onDone) {
    if (Black* b = Instance()) {
        b->Play(duration, false, nullptr, std::move(onDone));
        return;
    }
    Log::Error("Black: no tip layer to fade on");
    if (onDone) onDone();
}

// Play keeps the node active until its last step, so being active means fading. Asking does not
// create the cover.
bool Black::IsFading() { return Slot().IsAlive() && Slot().Get()->ActiveSelf(); }

void Black::OnDestroy() {
    // The fade's steps name this node: they must not outlive it.
    if (se_) se_->Kill();
    se_ = nullptr;
}

void Black::Configure(Props& props) {
    Cover = props.Get<CanvasGroup>("Cover");
    if (!Cover) props.Fail("Black needs Cover (a CanvasGroup)");
}

void Black::Play(double duration, bool raise, std::function<void()> onFadeOut, std::function<void()> onDone) {
    Node* n = GetNode();
    // A cover already up keeps its alpha: a raise started at 0.4 goes on from 0.4 instead of
    // flashing the scene.
    if (raise && !n->ActiveSelf()) Cover->alpha = 0;
    n->SetActive(true);
    n->SetAsLastSibling();
    // Two sequences must not drive the same alpha.
    if (se_) se_->Kill();
    TweenManager& tw = GetEngine()->Tweens();
    SequencePtr s = tw.NewSequence(n);
    if (raise) {
        s->Append(tw.Fade(Cover, 1, duration)->SetEase(Ease::Linear));
        s->AppendCallback([f = std::move(onFadeOut)] {
            if (f) f();
        });
    } else {
        Cover->alpha = 1;
    }
    s->Append(tw.Fade(Cover, 0, duration)->SetEase(Ease::Linear));
    // Hiding comes before done, so a fade that done starts is not hidden again by this step.
    s->AppendCallback([ref = NodeRef(n), done = std::move(onDone)] {
        if (Node* self = ref.Get()) self->SetActive(false);
        if (done) done();
    });
    se_ = s;
}

}  // namespace ludo
