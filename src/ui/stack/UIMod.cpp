/*
 * Turns screen names into templates and hands them to the stack and pool underneath. GetTemplate
 * loads a layout text, joins it with any setup registered for the name and caches the result;
 * because the pool keys its lists by template pointer, that cache is what makes reuse by name
 * work. Cover and Overlay resolve their names before they touch the stack, and Prewarm fills the
 * pool ahead of time.
 */
#include "ui/stack/UIMod.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "foundation/log/Log.h"
#include "ui/localization/LResources.h"

namespace ludo {

namespace {
// A function-local static exists from its first use, so a setup can be registered even during
// static initialisation.
std::map<std::string, UIMod::TemplateSetup, std::less<>>& Setups() {
    static std::map<std::string, UIMod::TemplateSetup, std::less<>> setups;
    return setups;
}
}  // namespace

void UIMod::SetTemplateSetup(std::string name, TemplateSetup setup) { Setups()[std::move(name)] = std::move(setup); }

UIMod::UIMod() = default;
UIMod::~UIMod() = default;

LResources& UIMod::Resources() {
    if (resources_) return *resources_;
    // Built on first need because it takes the engine's resources; GetTemplate checks for an
    // engine before it comes here.
    if (!ownResources_) ownResources_ = std::make_unique<LResources>(GetEngine()->GetResources());
    return *ownResources_;
}

UITemplatePtr UIMod::GetTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    if (!GetEngine()) {
        Log::Error("no screen template " + std::string(name) + ": the stack is not in a live scene");
        return nullptr;
    }
    LResources& res = Resources();
    std::optional<std::string> text;
    // For "UI/CommonDialog" the patch lookup uses the bare name, while the two later lookups use
    // "UI/CommonDialog.layout".
    std::string file = std::string(name) + ".layout";
    if (res.ReqFile(name)) text = res.LoadText(name);
    if (!text) text = res.LoadText(file);
    if (!text) text = GetEngine()->GetResources().LoadTextAsset(file);
    if (!text) {
        // A miss is not cached, so the next request for the name looks again.
        Log::Error("no screen template " + std::string(name));
        return nullptr;
    }
    TemplateSetup setup;
    if (auto it = Setups().find(name); it != Setups().end()) setup = it->second;
    UITemplatePtr t = MakeUITemplate(std::string(name), std::move(*text), std::move(setup));
    templates_.emplace(std::string(name), t);
    return t;
}

bool UIMod::Prewarm(std::string_view name, std::vector<std::string>* pictures) {
    UITemplatePtr t = GetTemplate(name);
    if (!t) return false;
    if (const UIPoolObjList* list = ListOf(t); list && !(list->Spawned().empty() && list->Despawned().empty()))
        return true;
    Result<Node*> made = UIStack::Spawn(t);
    if (!made) return false;
    if (pictures) {
        std::vector<Image*> images;
        (*made)->GetComponentsInChildren(images, true);
        for (Image* image : images) {
            if (image->AtlasName().empty()) continue;
            auto atlas = GetEngine()->GetResources().LoadAtlas(image->AtlasName());
            // Images may share an atlas, so its picture is listed once.
            if (atlas && std::find(pictures->begin(), pictures->end(), atlas->ImagePath()) == pictures->end())
                pictures->push_back(atlas->ImagePath());
        }
    }
    // Not destroyed: the instance joins the waiting list, where a later spawn finds it.
    Despawn(*made, false);
    return true;
}

// On false `out` may hold the templates before the missing one, so callers drop it.
bool UIMod::Templates(const std::vector<std::string>& names, std::vector<UITemplatePtr>* out) {
    for (const std::string& n : names) {
        UITemplatePtr t = GetTemplate(n);
        if (!t) return false;
        out->push_back(std::move(t));
    }
    return true;
}

UIGroupPtr UIMod::Cover(const std::vector<std::string>& names, bool destroyBefore, const UIArgs& args) {
    std::vector<UITemplatePtr> t;
    if (!Templates(names, &t)) return nullptr;
    return UIStack::Cover(t, destroyBefore, args);
}

UIGroupPtr UIMod::Overlay(const std::vector<std::string>& names, const UIArgs& args) {
    std::vector<UITemplatePtr> t;
    if (!Templates(names, &t)) return nullptr;
    return UIStack::Overlay(t, args);
}

Result<Node*> UIMod::Spawn(std::string_view name) {
    UITemplatePtr t = GetTemplate(name);
    if (!t) return Fail("no screen template " + std::string(name));
    return UIPool::Spawn(t);
}

}  // namespace ludo
