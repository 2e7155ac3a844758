#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"
#include "foundation/core/Result.h"
#include "ui/stack/UITemplate.h"

namespace ludo {

class Engine;

// The instances of one template: those in use and those waiting to be used again, oldest first.
class UIPoolObjList {
public:
    explicit UIPoolObjList(UITemplatePtr t) : template_(std::move(t)) {}

    // The first reusable instance that still exists (its parent unchanged), else a new one built
    // under `parent`; a failure when the template cannot be built.
    Result<Node*> Spawn(Engine& engine, Node* parent);
    // Out of the spawned set; kept for reuse unless `destroy`.
    void Release(Node* instance, bool destroy);
    void DestroyAll();
    void Clear();

    const UITemplatePtr& Template() const { return template_; }
    const std::vector<NodeRef>& Spawned() const { return spawned_; }
    const std::vector<NodeRef>& Despawned() const { return despawned_; }

private:
    UITemplatePtr template_;
    std::vector<NodeRef> spawned_;
    std::vector<NodeRef> despawned_;
};

}  // namespace ludo
