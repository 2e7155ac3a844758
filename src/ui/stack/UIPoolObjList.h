#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"
#include "ui/stack/UITemplate.h"

namespace ludo {

class Engine;

// The instances of one template: those in use (_spawned) and those waiting to be used again
// (_despawned), oldest first.
class UIPoolObjList {
public:
    explicit UIPoolObjList(UITemplatePtr t) : template_(std::move(t)) {}

    // The first reusable instance that still exists (its parent unchanged), else a new one built
    // under `parent`. Null, with the reason in *error, when the template cannot be built.
    Node* Spawn(Engine& engine, Node* parent, std::string* error);
    // Out of the spawned set; kept for reuse unless `destroy`.
    void Release(Node* instance, bool destroy);
    void DestroyAll();
    void Clear();

    const UITemplatePtr& Template() const { return template_; }
    const std::vector<NodeRef>& Spawned() const { return _spawned; }
    const std::vector<NodeRef>& Despawned() const { return _despawned; }

private:
    UITemplatePtr template_;
    std::vector<NodeRef> _spawned;
    std::vector<NodeRef> _despawned;
};

}  // namespace ludo
