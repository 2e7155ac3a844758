#pragma once
#include "engine/Component.h"

namespace ludo {

// Clips the drawing of its subtree (and taps on it) to the node's rectangle.
class RectMask : public Component {
public:
    RectMask() { SetRole(RoleMask); }

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }
};

}  // namespace ludo
