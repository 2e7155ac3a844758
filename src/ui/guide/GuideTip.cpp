/*
 * Shows one tutorial tip at a time and turns the player's tap into the script's next step. Show
 * places the text box and tap area and clears isClicked. A tap then arrives through one of the
 * listeners made in Awake: OnFingerClick forwards it to the target, OnContentClick takes it only
 * when there is no target, and both go on to GuideModule::NextGuide. The single instance lives in
 * a slot that Ins fills and HideIns only reads.
 */
#include "ui/guide/GuideTip.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/dialogs/TipLayer.h"
#include "ui/guide/GuideModule.h"

namespace ludo {
namespace {
NodeRef& Slot() {
    static NodeRef tip;
    return tip;
}
}  // namespace

GuideTip* GuideTip::Ins() {
    // Read before Single fills the slot, as afterwards a new tip could not be told from an old
    // one. Only a new one is hidden; a tip already on show stays.
    bool fresh = !Slot().IsAlive();
    GuideTip* tip = TipLayer::Single<GuideTip>(Slot(), UIName);
    if (tip && fresh) tip->Hide();
    return tip;
}

void GuideTip::HideIns() {
    if (Slot().IsAlive())
        if (auto* tip = Slot().Get()->GetComponent<GuideTip>()) tip->Hide();
}

void GuideTip::Configure(Props& props) {
    canvasGroup = props.Get<CanvasGroup>("canvasGroup");
    txtContent = props.Get<Text>("txtContent");
    finger = props.NodeAt("finger");
    goFinger = props.NodeAt("goFinger");
    raycast = props.NodeAt("raycast");
    // Awake and Show use these without null tests, the text's parent included.
    if (!canvasGroup || !txtContent || !txtContent->GetNode()->Parent() || !finger || !goFinger || !raycast)
        props.Fail("GuideTip needs canvasGroup, txtContent in a text box, finger, goFinger and raycast");
}

void GuideTip::Awake() {
    if (auto* b = raycast->GetComponent<Button>()) b->AddListener([this] { OnContentClick(); });
    if (auto* b = txtContent->GetNode()->Parent()->GetComponent<Button>()) b->AddListener([this] { OnContentClick(); });
    if (auto* b = finger->GetComponent<Button>()) b->AddListener([this] { OnFingerClick(); });
}

void GuideTip::Show(const std::string& content) {
    raycast->SetActive(true);
    Show(content, {0, 0, 0}, {0, 0, 0}, nullptr, false);
}

void GuideTip::Show(Vector3 contentPosOffset, Vector3 fingerOffset, Node* target, bool isShowFinger) {
    Show(std::string(), contentPosOffset, fingerOffset, target, isShowFinger);
}

void GuideTip::Show(const std::string& content, Vector3 contentPosOffset, Vector3 fingerOffset, Node* targetNode,
                    bool isShowFinger) {
    Node* n = GetNode();
    n->SetActive(true);
    n->SetAsLastSibling();
    canvasGroup->alpha = 1;
    // Under every tip: taps beside the tap area must not reach the board behind it.
    raycast->SetActive(true);
    isClicked = false;
    // Held as a reference, so a target destroyed while the tip waits is noticed at the tap.
    target = targetNode ? NodeRef(targetNode) : NodeRef();
    if (targetNode) {
        goFinger->SetActive(isShowFinger);
        finger->SetPosition(targetNode->Position() + fingerOffset);
        finger->SetActive(true);
    } else {
        finger->SetActive(false);
    }
    Node* box = txtContent->GetNode()->Parent();
    // Back to the origin first, because the offset is added to the current position: an offset of
    // -200 shown twice would otherwise end at -400.
    box->SetLocalPosition({0, 0, 0});
    if (content.empty()) {
        box->SetActive(false);
    } else {
        txtContent->SetText(content);
        box->SetActive(true);
        box->SetLocalPosition(box->LocalPosition() + contentPosOffset);
    }
}

void GuideTip::Hide() {
    GetEngine()->Tweens().Kill(canvasGroup);
    GetNode()->SetActive(false);
}

bool GuideTip::IsShown() const { return GetNode()->ActiveInHierarchy(); }

void GuideTip::OnContentClick() {
    if (target || isClicked) return;
    // Stays set until the next Show, so a quick second tap cannot advance the script by two rows.
    isClicked = true;
    if (GuideModule* g = GuideModule::Ins()) g->NextGuide();
}

void GuideTip::OnFingerClick() {
    if (isClicked) return;
    isClicked = true;
    // The target gets its tap before NextGuide runs, which could already replace the dice tables
    // if the next row had no wait. If the target is gone, the tap is dropped but the script still
    // moves on.
    if (Node* t = target.IsAlive() ? target.Get() : nullptr) {
        if (auto* b = t->GetComponent<Button>()) b->Click();
        else if (auto* h = t->GetComponent<PointerHandler>()) h->OnPointerClick(PointerEvent{{}, t->Position().XY(), {}, t, 0});
    }
    if (GuideModule* g = GuideModule::Ins()) g->NextGuide();
}

void GuideTip::OnSkipGuideClick() {
    if (GuideModule* g = GuideModule::Ins()) g->SkipGuide();
}

}  // namespace ludo
