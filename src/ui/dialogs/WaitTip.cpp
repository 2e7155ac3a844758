/*
 * Keeps one input-blocking wait layer whose visible part fades in after a delay. Show finds or
 * spawns the instance and calls Begin; Hide and IsShowing look just at the kept reference, so they
 * spawn nothing. End and OnDestroy drop both the pending delay and the fade, so neither acts on
 * the layer afterwards.
 */
#include "ui/dialogs/WaitTip.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/log/Log.h"
#include "ui/dialogs/TipLayer.h"

namespace ludo {
namespace {
NodeRef& Indicator() {
    static NodeRef indicator;
    return indicator;
}
}  // namespace

void WaitTip::Show() {
    if (WaitTip* w = TipLayer::Single<WaitTip>(Indicator(), UIName)) w->Begin();
    else Log::Error("WaitTip: no tip layer to show on");
}

void WaitTip::Hide() {
    if (Indicator().IsAlive())
        if (WaitTip* w = Indicator().Get()->GetComponent<WaitTip>()) w->End();
}

bool WaitTip::IsShowing() { return Indicator().IsAlive() && Indicator().Get()->ActiveSelf(); }

void WaitTip::OnDestroy() {
    delay_.Cancel();
    if (fade_) fade_->Kill();
    fade_ = nullptr;
}

void WaitTip::Configure(Props& props) {
    Visible = props.Get<CanvasGroup>("Visible");
    if (!Visible) props.Fail("WaitTip needs Visible (a CanvasGroup)");
}

void WaitTip::Begin() {
    Node* n = GetNode();
    // A repeated Show keeps the current alpha, so an indicator already visible does not blink out;
    // just the delay starts again.
    if (!n->ActiveSelf()) Visible->alpha = 0;
    n->SetActive(true);
    n->SetAsLastSibling();
    delay_.Cancel();
    Engine* e = GetEngine();
    delay_ = e->Tasks().After(n, DelaySeconds, [this, e] {
        if (fade_) fade_->Kill();
        fade_ = e->Tweens().Fade(Visible, 1, FadeSeconds);
        fade_->SetEase(Ease::Linear);
    });
}

void WaitTip::End() {
    GetNode()->SetActive(false);
    delay_.Cancel();
    if (fade_) fade_->Kill();
    fade_ = nullptr;
    Visible->alpha = 0;
}

}  // namespace ludo
