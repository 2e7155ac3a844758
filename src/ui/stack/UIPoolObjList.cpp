/*
 * Keeps the two sets of one template's instances and moves nodes between them. Spawn takes from
 * the front of the waiting set and Release adds to the back, so after releasing A and then B the
 * next Spawn returns A. Callbacks, activation and the parenting of kept nodes are left to the
 * caller.
 */
#include "ui/stack/UIPoolObjList.h"

#include <algorithm>

#include "engine/Layout.h"
#include "foundation/log/Log.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {

Result<Node*> UIPoolObjList::Spawn(Engine& engine, Node* parent) {
    while (!despawned_.empty()) {
        NodeRef ref = despawned_.front();
        despawned_.erase(despawned_.begin());
        // A node destroyed while it waited is dropped and the next one tried.
        if (!ref.IsAlive()) {
            Log::Error(LocalizedUtil::Format("生成物体:{0}时出错，回收池中的一个实例为空，你是否手动的销毁了该物体", template_->name));
            continue;
        }
        spawned_.push_back(ref);
        return ref.Get();
    }
    Result<Node*> built = InstantiateText(engine, template_->layout, template_->name, parent);
    if (!built) return built;
    Node* n = *built;
    // Runs once per built node; a reused one does not go through it again.
    if (template_->setup) template_->setup(n);
    spawned_.emplace_back(n);
    return n;
}

void UIPoolObjList::Release(Node* instance, bool destroy) {
    auto it = std::find_if(spawned_.begin(), spawned_.end(), [instance](const NodeRef& r) { return r.Get() == instance; });
    if (it != spawned_.end()) spawned_.erase(it);
    if (!destroy) despawned_.emplace_back(instance);
}

void UIPoolObjList::DestroyAll() {
    for (auto* set : {&spawned_, &despawned_})
        for (NodeRef& r : *set)
            if (Node* n = r.Get()) n->Destroy();
}

void UIPoolObjList::Clear() {
    spawned_.clear();
    despawned_.clear();
}

}  // namespace ludo
