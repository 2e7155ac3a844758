#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Node.h"
#include "foundation/core/Result.h"
#include "ui/stack/UIPoolObjList.h"
#include "ui/stack/UITemplate.h"

namespace ludo {

// Instances of screen templates, kept for reuse. Instances given back without `destroy` wait,
// inactive, under the pool's node and are handed out again before a new one is built.
class UIPool : public Component {
public:
    // An instance of the template (reused or new), active, after OnUISpawned on the pool callbacks
    // of its root; a failure (also logged) when it cannot be built.
    Result<Node*> Spawn(const UITemplatePtr& t);
    // Gives an instance back (ignored for null or one this pool did not hand out): OnUIDespawn,
    // then destroyed, or deactivated and kept under the pool.
    void Despawn(Node* instance, bool destroy);
    // Forgets every instance, destroying them all first when `destroy`.
    void Clean(bool destroy);

    // The list of a template, or null before its first spawn.
    const UIPoolObjList* ListOf(const UITemplatePtr& t) const;

private:
    struct Spawned {
        NodeRef ref;
        UIPoolObjList* list;
    };
    std::map<const UITemplate*, std::unique_ptr<UIPoolObjList>> templateToList_;
    std::map<Node*, Spawned> insToList_;
};

}  // namespace ludo
