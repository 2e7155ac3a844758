#include "ui/stack/UIPoolObjList.h"

#include <algorithm>

#include "engine/Layout.h"
#include "foundation/log/Log.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {

Node* UIPoolObjList::Spawn(Engine& engine, Node* parent, std::string* error) {
    while (!_despawned.empty()) {
        NodeRef ref = _despawned.front();
        _despawned.erase(_despawned.begin());
        if (!ref.IsAlive()) {
            Log::Error(LocalizedUtil::Format("生成物体:{0}时出错，回收池中的一个实例为空，你是否手动的销毁了该物体", template_->name));
            continue;
        }
        _spawned.push_back(ref);
        return ref.Get();
    }
    std::string why;
    Node* n = InstantiateText(engine, template_->layout, template_->name, parent, &why);
    if (!n) {
        if (error) *error = why;
        return nullptr;
    }
    if (template_->setup) template_->setup(n);
    _spawned.emplace_back(n);
    return n;
}

void UIPoolObjList::Release(Node* instance, bool destroy) {
    auto it = std::find_if(_spawned.begin(), _spawned.end(), [instance](const NodeRef& r) { return r.Get() == instance; });
    if (it != _spawned.end()) _spawned.erase(it);
    if (!destroy) _despawned.emplace_back(instance);
}

void UIPoolObjList::DestroyAll() {
    for (auto* set : {&_spawned, &_despawned})
        for (NodeRef& r : *set)
            if (Node* n = r.Get()) n->Destroy();
}

void UIPoolObjList::Clear() {
    _spawned.clear();
    _despawned.clear();
}

}  // namespace ludo
