#pragma once
#include "engine/Component.h"

namespace ludo {

// A drawing layer: with overrideSorting its subtree is drawn (and hit) in the order of sortingOrder,
// above layers of lower order, whatever its place in the tree. The dialog stack sets these.
class Canvas : public Component {
public:
    Canvas() { SetRole(RoleCanvas); }
    bool overrideSorting = false;
    int sortingOrder = 0;
};

}  // namespace ludo
