/*
 * Shows a short text on one shared toast that fades itself out. Show gets the instance through the
 * slot and Play restarts it from transparent, killing the sequence still running. The node is
 * hidden, not destroyed, at the end, and the next Show activates it again.
 */
#include "ui/dialogs/CommonTip.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "foundation/log/Log.h"
#include "ui/dialogs/TipLayer.h"

namespace ludo {
namespace {
NodeRef& Toast() {
    static NodeRef toast;
    return toast;
}
}  // namespace

// Only looks the toast up, unlike Show; a dead reference gives null.
CommonTip* CommonTip::Instance() {
    Node* n = Toast().IsAlive() ? Toast().Get() : nullptr;
    return n ? n->GetComponent<CommonTip>() : nullptr;
}

void CommonTip::Show(const std::string& text) {
    CommonTip* tip = TipLayer::Single<CommonTip>(Toast(), UIName);
    if (!tip) {
        // With no toast to show it on, the text at least reaches the log.
        Log::Error("CommonTip: " + text);
        return;
    }
    tip->Play(text);
}

void CommonTip::OnDestroy() {
    // The sequence's last step names this node: it must not outlive it.
    if (se) se->Kill();
    se = nullptr;
}

void CommonTip::Configure(Props& props) {
    Content = props.Get<Text>("Content");
    CanvasGroup = props.Get<class CanvasGroup>("CanvasGroup");
    if (!Content || !CanvasGroup) props.Fail("CommonTip needs Content and CanvasGroup");
}

void CommonTip::Play(const std::string& text) {
    Node* n = GetNode();
    n->SetActive(true);
    n->SetAsLastSibling();
    Content->SetText(text);
    CanvasGroup->alpha = 0;
    if (se) se->Kill();
    TweenManager& tw = GetEngine()->Tweens();
    SequencePtr s = tw.NewSequence(n);
    s->Append(tw.Fade(CanvasGroup, 1, FadeInSeconds)->SetEase(Ease::Linear));
    s->AppendInterval(HoldSeconds);
    s->Append(tw.Fade(CanvasGroup, 0, FadeOutSeconds)->SetEase(Ease::Linear));
    // Runs 0.2 + 1.2 + 0.6 = 2.0 seconds after the start. The node is reached through a reference
    // checked at that moment.
    s->AppendCallback([ref = NodeRef(n)] {
        if (Node* self = ref.Get()) self->SetActive(false);
    });
    se = s;
}

}  // namespace ludo
