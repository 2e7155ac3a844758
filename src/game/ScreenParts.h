#pragma once
#include <vector>

#include "engine/Component.h"
#include "game/rules/GameEnums.h"

namespace ludo {

// Shaking the phone rolls the die of the player whose turn it is.
class CellPhone : public Behaviour {
public:
    float lastAcceleratuion = 0;
    int rollIndex = 0;  // not used
    // Change of the vertical acceleration, in g, that counts as a shake.
    static constexpr float ShakeThreshold = 0.8f;

protected:
    void Start() override;
    void Update() override;
};

// A control that exists only in some modes; hidden when it lists none.
class ButtonShows : public Component {
public:
    std::vector<GameMode> ShowModes;
    // Shows or hides the control for the current mode.
    void Apply();
    // In a layout: {"type": "ButtonShows", "modes": [0, 1]} (GameMode numbers).
    void Configure(Props& props) override;

protected:
    void Awake() override { Apply(); }
};

// End-of-animation hook of the rolling die; it does nothing.
class RollDiceEnd : public Component {
public:
    void OnRollEnd() {}
    bool QuietOnActivity() const override { return IsExactly(this); }
};

}  // namespace ludo
