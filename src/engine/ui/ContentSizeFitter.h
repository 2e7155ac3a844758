#pragma once
#include "engine/Math.h"
#include "engine/ui/LayoutComponent.h"

namespace ludo {

// Sizes its node to the preferred size of its content (PreferredSizeOf): a text or a layout group on
// the node, or an image's sprite.
class ContentSizeFitter : public LayoutComponent {
public:
    bool horizontal = false;
    bool vertical = false;
    void DoLayout() override;
    int LayoutPass() const override { return 0; }
};

// Preferred size of a node's content (used by layouts and fitters). Without fitWidth a wrapping text
// keeps the node's width and only its height is asked for.
Vector2 PreferredSizeOf(Node* node, bool fitWidth = true);

}  // namespace ludo
