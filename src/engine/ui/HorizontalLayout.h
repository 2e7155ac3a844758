#pragma once
#include "engine/ui/LayoutComponent.h"

namespace ludo {

// Lays the active children out left to right.
class HorizontalLayout : public LayoutComponent {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    void DoLayout() override;
    float PreferredWidth();
};

}  // namespace ludo
