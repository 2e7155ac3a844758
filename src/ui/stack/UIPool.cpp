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

Node* UIPool::Spawn(const UITemplatePtr& t, std::string* error) {
    std::string why;
    Node* n = nullptr;
    if (!t) {
        why = "no template";
    } else if (!GetEngine()) {
        why = "the pool is not in a live scene";
    } else {
        auto& list = _templateToList[t.get()];
        if (!list) list = std::make_unique<UIPoolObjList>(t);
        n = list->Spawn(*GetEngine(), GetNode(), &why);
        if (n) _insToList[n] = Spawned{NodeRef(n), list.get()};
    }
    if (!n) {
        why = "cannot open " + (t ? t->name : std::string("a screen")) + ": " + why;
        Log::Error(why);
        if (error) *error = why;
        return nullptr;
    }
    n->SetActive(true);
    for (IUIPoolBehaviour* r : PoolReceivers(n)) r->OnUISpawned();
    return n;
}

void UIPool::Despawn(Node* instance, bool destroy) {
    if (!instance) return;
    auto it = _insToList.find(instance);
    // The address alone could be a new node where a freed one was.
    if (it == _insToList.end() || it->second.ref.Get() != instance) return;
    it->second.list->Release(instance, destroy);
    _insToList.erase(it);
    for (IUIPoolBehaviour* r : PoolReceivers(instance)) r->OnUIDespawn();
    if (destroy) {
        instance->Destroy();
    } else {
        instance->SetActive(false);
        instance->SetParent(GetNode(), false);
    }
}

void UIPool::Clean(bool destroy) {
    for (auto& [t, list] : _templateToList) {
        if (destroy) list->DestroyAll();
        list->Clear();
    }
    _templateToList.clear();
    _insToList.clear();
}

const UIPoolObjList* UIPool::ListOf(const UITemplatePtr& t) const {
    auto it = t ? _templateToList.find(t.get()) : _templateToList.end();
    return it == _templateToList.end() ? nullptr : it->second.get();
}

}  // namespace ludo
