/*
 * Records which components of a spawned instance take stack callbacks, and lets the stack check
 * later that they still exist. Make walks the tree once, so a receiver added afterwards hears
 * nothing through the item. Alive and LiveCanvas first resolve the node, then look for the stored
 * pointer among its components.
 */
#include "ui/stack/UIItem.h"

#include "engine/ui/Canvas.h"

namespace ludo {
namespace {

void Collect(Node* n, std::vector<UIItem::Receiver>& out) {
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
        Component* c = n->ComponentAt(i);
        if (auto* b = dynamic_cast<IUIStackBehaviour*>(c)) out.push_back({NodeRef(n), c, b});
    }
    for (size_t i = 0; i < n->ChildCount(); ++i) Collect(n->Child(i), out);
}

// Compares addresses only, so `c` may already be dangling.
bool HasComponent(Node* n, const Component* c) {
    for (size_t i = 0; i < n->ComponentCount(); ++i)
        if (n->ComponentAt(i) == c) return true;
    return false;
}

}  // namespace

bool UIItem::Receiver::Alive() const {
    Node* n = node.Get();
    return n && HasComponent(n, component);
}

UIItem UIItem::Make(UITemplatePtr t, Node* instance, Canvas* canvas) {
    UIItem item;
    item.Template = std::move(t);
    item.Instance = NodeRef(instance);
    item.InstanceCanvas = canvas;
    Collect(instance, item.UiStackBehaviours);
    return item;
}

Canvas* UIItem::LiveCanvas() const {
    Node* n = Instance.Get();
    return n && InstanceCanvas && HasComponent(n, InstanceCanvas) ? InstanceCanvas : nullptr;
}

}  // namespace ludo
