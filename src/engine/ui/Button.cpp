/*
 * Emits the click signal, but only while the control is interactable.
 */
#include "engine/ui/Button.h"

namespace ludo {

void Button::Click() {
    if (!IsInteractable()) return;
    onClick_.Emit();
}

}  // namespace ludo
