#pragma once
#include <cstddef>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/ui/LayoutElement.h"

namespace ludo {

// Each frame, sizes are settled first (fitters, deepest first), then layout groups place children.
class LayoutComponent : public Component {
public:
    virtual void DoLayout() = 0;
    virtual int LayoutPass() const { return 1; }

protected:
    LayoutComponent() { SetRole(RoleLayout); }

    // Calls f(child) for each child a layout group places: active, not being destroyed, and not
    // marked to be left out by its LayoutElement.
    template <class F> static void ForEachLaidOut(Node* node, F f) {
        for (size_t i = 0; i < node->ChildCount(); ++i) {
            Node* c = node->Child(i);
            if (!c->ActiveSelf() || c->IsDestroyed()) continue;
            if (auto* le = c->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
            f(c);
        }
    }
};

}  // namespace ludo
