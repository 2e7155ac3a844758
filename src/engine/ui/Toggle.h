#pragma once
#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

namespace ludo {

class ToggleGroup;

// An on/off switch; in a group (ToggleGroup.h) exactly one member is on, unless the group allows none.
class Toggle : public Selectable {
public:
    ~Toggle() override;
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);  // notifies listeners when it changes
    void SetIsOnWithoutNotify(bool on);
    Signal<bool>& OnValueChanged() { return onValueChanged_; }
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return group_; }
    // Shown while on (the check mark); optional.
    NodeRef checkmark;
    void OnPointerClick(const PointerEvent&) override;

protected:
    void Awake() override { Refresh(); }

private:
    friend class ToggleGroup;
    void Refresh();
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
    Signal<bool> onValueChanged_;
};

}  // namespace ludo
