#pragma once
#include "engine/Component.h"

namespace ludo {

// Preferred sizes a parent layout or a fitter uses instead of the content's own.
class LayoutElement : public Component {
public:
    float preferredWidth = -1;  // < 0: unset
    float preferredHeight = -1;
    bool ignoreLayout = false;

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }
};

}  // namespace ludo
