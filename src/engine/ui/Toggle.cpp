/*
 * Keeps a toggle's state, its check mark and its group in step, with membership recorded on both
 * sides. SetIsOn changes its own state first, then has the group turn the others off, and tells
 * its own listeners last.
 */
#include "engine/ui/Toggle.h"

#include <vector>

#include "engine/ui/ToggleGroup.h"

namespace ludo {

// Leaving the group here keeps it from holding a dangling pointer.
Toggle::~Toggle() { SetGroup(nullptr); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_) std::erase(group_->toggles_, this);
    group_ = group;
    if (group_) {
        group_->toggles_.push_back(this);
        // A toggle that joins while on displaces the member that was on.
        if (isOn_) group_->Turned(this);
    }
}

void Toggle::Refresh() {
    if (Node* c = checkmark.Get()) c->SetActive(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Refresh();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    if (!on && group_ && !group_->allowSwitchOff && group_->ActiveToggle() == this) return;  // one stays on
    isOn_ = on;
    Refresh();
    if (on && group_) group_->Turned(this);
    onValueChanged_.Emit(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace ludo
