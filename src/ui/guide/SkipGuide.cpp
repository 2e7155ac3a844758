/*
 * Keeps the single button that leaves the tutorial, hands its tap to GuideModule::SkipGuide, and
 * is shown and hidden by that module as the script starts and ends.
 */
#include "ui/guide/SkipGuide.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "ui/dialogs/TipLayer.h"
#include "ui/guide/GuideModule.h"

namespace ludo {
namespace {
NodeRef& Slot() {
    static NodeRef skip;
    return skip;
}
}  // namespace

SkipGuide* SkipGuide::Ins() {
    // Read before Single fills the slot, so that only a newly made button is hidden.
    bool fresh = !Slot().IsAlive();
    SkipGuide* skip = TipLayer::Single<SkipGuide>(Slot(), UIName);
    if (skip && fresh) skip->Hide();
    return skip;
}

void SkipGuide::HideIns() {
    if (Slot().IsAlive())
        if (auto* skip = Slot().Get()->GetComponent<SkipGuide>()) skip->Hide();
}

void SkipGuide::Configure(Props& props) {
    // Awake uses the Button without a null test.
    if (!GetComponent<Button>()) props.Fail("SkipGuide needs a Button on its node");
}

void SkipGuide::Awake() {
    GetComponent<Button>()->AddListener([this] { OnSkipGuideClick(); });
}

void SkipGuide::Show() {
    GetNode()->SetActive(true);
    GetNode()->SetAsLastSibling();
}

void SkipGuide::Hide() { GetNode()->SetActive(false); }

bool SkipGuide::IsShown() const { return GetNode()->ActiveInHierarchy(); }

void SkipGuide::OnSkipGuideClick() {
    if (GuideModule* g = GuideModule::Ins()) g->SkipGuide();
}

}  // namespace ludo
