#pragma once
#include <string_view>

#include "engine/Node.h"
#include "ui/stack/ModTip.h"

namespace ludo {

// The long-lived notices on the tip layer (toast, wait indicator, fade): one instance each, spawned
// on first use and kept in `slot` until its scene goes.
namespace TipLayer {

template <class T>
T* Single(NodeRef& slot, std::string_view templateName) {
    if (!slot.IsAlive()) {
        slot = NodeRef();
        if (!ModTip::Ins) return nullptr;
        Result<Node*> spawned = ModTip::Ins->Spawn(templateName);
        if (!spawned) return nullptr;
        Node* n = *spawned;
        if (!n->GetComponent<T>()) {
            n->Destroy();
            return nullptr;
        }
        slot = NodeRef(n);
    }
    return slot.Get()->GetComponent<T>();
}

}  // namespace TipLayer
}  // namespace ludo
