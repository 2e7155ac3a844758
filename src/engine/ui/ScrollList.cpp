/*
 * Keeps a scroll position as a fraction from 0 to 1 and turns it into the offset of the content
 * node. Setting the position, dragging and the layout pass all go through Place, which reads both
 * sizes anew, so the fraction holds when the content grows.
 */
#include "engine/ui/ScrollList.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/RectMask.h"

namespace ludo {

void ScrollList::Awake() {
    if (!GetNode()->GetComponent<RectMask>()) GetNode()->AddComponent<RectMask>();
    Place();
}

void ScrollList::Place() {
    Node* c = content.Get();
    if (!c) return;
    // Content 500 high in a viewport of 200 gives a range of 300, so position 0.5 lifts it by 150.
    // Content that fits gives 0 and stays at the top.
    float range = std::max(0.f, c->Size().y - GetNode()->Size().y);
    // Content hangs from the viewport's top edge.
    c->SetAnchors({c->AnchorMin().x, 1}, {c->AnchorMax().x, 1});
    c->SetPivot({c->Pivot().x, 1});
    c->SetAnchoredPosition({c->AnchoredPosition().x, position_ * range});
}

void ScrollList::SetVerticalPosition(float position) {
    float p = std::clamp(position, 0.f, 1.f);
    bool changed = p != position_;
    position_ = p;
    Place();
    if (changed) onValueChanged_.Emit(position_);
}

bool ScrollList::OnDrag(const PointerEvent& e) {
    Node* c = content.Get();
    if (!c) return false;
    float range = std::max(0.f, c->Size().y - GetNode()->Size().y);
    // Content that fits has nothing to scroll; leaving here also keeps the division below from a
    // zero range.
    if (range <= 0) return true;
    // Dragging up shows what lies further down.
    SetVerticalPosition(position_ + e.delta.y / range);
    return true;
}

}  // namespace ludo
