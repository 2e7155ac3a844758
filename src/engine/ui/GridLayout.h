#pragma once
#include "engine/Math.h"
#include "engine/ui/LayoutComponent.h"

namespace ludo {

// Cells of one size in rows of `columns`, from the top-left (flag and avatar pickers).
class GridLayout : public LayoutComponent {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    int columns = 1;
    float paddingLeft = 0, paddingTop = 0;
    void DoLayout() override;
    float PreferredHeight();
};

}  // namespace ludo
