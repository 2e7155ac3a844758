#include "engine/ui/ToggleGroup.h"

#include "engine/ui/Toggle.h"

namespace ludo {

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn_) return t;
    return nullptr;
}

void ToggleGroup::Turned(Toggle* on) {
    // A copy: listeners may move toggles in or out of the group.
    for (Toggle* t : std::vector<Toggle*>(toggles_))
        if (t != on && t->isOn_) {
            t->isOn_ = false;
            t->Refresh();
            t->onValueChanged_.Emit(false);
        }
}

}  // namespace ludo
