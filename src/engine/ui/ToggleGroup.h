#pragma once
#include <vector>

#include "engine/Component.h"

namespace ludo {

class Toggle;

// Keeps one of its toggles on (Toggle::SetGroup): turning one on turns the others off.
class ToggleGroup : public Component {
public:
    ~ToggleGroup() override;
    bool allowSwitchOff = false;
    Toggle* ActiveToggle() const;
    const std::vector<Toggle*>& Toggles() const { return toggles_; }

private:
    friend class Toggle;
    void Turned(Toggle* on);
    std::vector<Toggle*> toggles_;
};

}  // namespace ludo
