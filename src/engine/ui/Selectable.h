#pragma once
#include "engine/Component.h"

namespace ludo {

// The base of controls that take taps.
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    // interactable, active, and no fade group above forbids it.
    bool IsInteractable() const;
    // What Return or Space does while the keyboard focus is on it (KeyNavigator): a tap by default.
    virtual void OnSubmit();
};

}  // namespace ludo
