#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"

namespace ludo {

// Opacity over a subtree, and whether the subtree takes taps.
class CanvasGroup : public Component, public Fadeable {
public:
    CanvasGroup() { SetRole(RoleGroup); }
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }
};

}  // namespace ludo
