#pragma once
#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace ludo {

// Something drawn in the node's rectangle. raycastTarget makes it a tap target (an invisible one when
// its colour is transparent: that is how tap catchers and input blockers are made).
class Graphic : public Component, public Fadeable, public Colorable {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    bool grey = false;  // the disabled look

    float Alpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = a; }
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // Fills in what this kind of graphic adds to a draw command; false when there is nothing to draw.
    virtual bool BuildCommand(DrawCommand& cmd, Engine& engine) = 0;

protected:
    Graphic() { SetRole(RoleGraphic); }
};

}  // namespace ludo
