#pragma once
#include <memory>
#include <vector>

#include "engine/Node.h"
#include "ui/stack/UIItem.h"

namespace ludo {

class UIStack;

// The templates opened together by one Cover or Overlay (a backdrop and its dialog, say), under one
// container object named "Group". Held by shared pointer: a screen that keeps its group to return to
// later ("BackTo(MainBoard.Group)") keeps a group that is never mistaken for a newer one.
class UIGroup {
public:
    std::vector<UIItem> Items;
    NodeRef gameObject;      // the container, or none when the stack creates no group objects
    UIStack* Stack = nullptr;
};

using UIGroupPtr = std::shared_ptr<UIGroup>;

// A page of the stack: its first group is the one that covered what lay below, later ones overlays.
class UIPage {
public:
    std::vector<UIGroupPtr> Groups;
};

}  // namespace ludo
