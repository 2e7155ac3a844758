#pragma once
#include <vector>

#include "engine/Node.h"
#include "ui/stack/UICallbacks.h"
#include "ui/stack/UITemplate.h"

namespace ludo {

class Canvas;
class Component;

// One template instance on the stack.
class UIItem {
public:
    // A screen-callback receiver of the instance. Calls go only to receivers that still exist: an
    // instance destroyed from outside the stack is skipped rather than called.
    struct Receiver {
        NodeRef node;
        Component* component;
        IUIStackBehaviour* behaviour;
        bool Alive() const;
    };

    UITemplatePtr Template;
    NodeRef Instance;
    Canvas* InstanceCanvas = nullptr;
    std::vector<Receiver> UiStackBehaviours;  // every receiver in the instance, collected once

    // The item of a spawned instance, with its receivers in tree and component order.
    static UIItem Make(UITemplatePtr t, Node* instance, Canvas* canvas);
    // The instance's canvas if it and the instance still exist.
    Canvas* LiveCanvas() const;
};

}  // namespace ludo
