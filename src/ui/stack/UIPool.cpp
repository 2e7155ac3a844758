/*
 * Hands out template instances and takes them back, with one list per template and a map from each
 * handed-out node to its list. Spawn lets the list reuse or build a node, activates it and then
 * tells the components on its root. Despawn accepts only nodes in the map, updates the records and
 * then tells the same components before the node is destroyed or parked.
 */
#include "ui/stack/UIPool.h"

#include <vector>

#include "engine/Engine.h"
#include "foundation/log/Log.h"
#include "ui/stack/UICallbacks.h"

namespace ludo {
namespace {

std::vector<IUIPoolBehaviour*> PoolReceivers(Node* n) {
    std::vector<IUIPoolBehaviour*> out;
    for (size_t i = 0; i < n->ComponentCount(); ++i)
        if (auto* r = dynamic_cast<IUIPoolBehaviour*>(n->ComponentAt(i))) out.push_back(r);
    return out;
}

}  // namespace

Result<Node*> UIPool::Spawn(const UITemplatePtr& t) {
    Result<Node*> made = Fail("no template");
    if (t && !GetEngine()) made = Fail("the pool is not in a live scene");
    if (t && GetEngine()) {
        auto& list = templateToList_[t.get()];
        if (!list) list = std::make_unique<UIPoolObjList>(t);
        made = list->Spawn(*GetEngine(), GetNode());
        // Assignment rather than insert: an entry left by a freed node at the same address must be
        // replaced.
        if (made) insToList_[*made] = Spawned{NodeRef(*made), list.get()};
    }
    if (!made) {
        std::string why = "cannot open " + (t ? t->name : std::string("a screen")) + ": " + made.Error();
        Log::Error(why);
        return Fail(why);
    }
    Node* n = *made;
    n->SetActive(true);
    for (IUIPoolBehaviour* r : PoolReceivers(n)) r->OnUISpawned();
    return n;
}

void UIPool::Despawn(Node* instance, bool destroy) {
    if (!instance) return;
    auto it = insToList_.find(instance);
    // The address alone could be a new node where a freed one was.
    if (it == insToList_.end() || it->second.ref.Get() != instance) return;
    // The records change before the callbacks run, so a second Despawn from inside OnUIDespawn
    // finds no entry and returns.
    it->second.list->Release(instance, destroy);
    insToList_.erase(it);
    for (IUIPoolBehaviour* r : PoolReceivers(instance)) r->OnUIDespawn();
    if (destroy) {
        instance->Destroy();
    } else {
        instance->SetActive(false);
        instance->SetParent(GetNode(), false);
    }
}

// Unlike Despawn, this sends no OnUIDespawn.
void UIPool::Clean(bool destroy) {
    for (auto& [t, list] : templateToList_) {
        if (destroy) list->DestroyAll();
        list->Clear();
    }
    templateToList_.clear();
    insToList_.clear();
}

const UIPoolObjList* UIPool::ListOf(const UITemplatePtr& t) const {
    auto it = t ? templateToList_.find(t.get()) : templateToList_.end();
    return it == templateToList_.end() ? nullptr : it->second.get();
}

}  // namespace ludo
