#pragma once
#include "engine/ui/LayoutComponent.h"

namespace ludo {

// Stacks the active children top to bottom.
class VerticalLayout : public LayoutComponent {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    bool controlChildWidth = false;  // stretch children to the inner width
    void DoLayout() override;
    float PreferredHeight();
};

}  // namespace ludo
