/*
 * Turns a keyboard submit into a click on the control's own node, and decides from the control and
 * its ancestors whether it may be used.
 */
#include "engine/ui/Selectable.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"

namespace ludo {

void Selectable::OnSubmit() {
    PointerEvent e;
    e.target = GetNode();
    OnPointerClick(e);
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // The walk starts at the control's own node, so a group there counts too.
    for (Node* n = GetNode(); n; n = n->Parent())
        if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled() && !g->interactable) return false;
    return true;
}

}  // namespace ludo
