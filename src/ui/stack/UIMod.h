#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/stack/UIStack.h"

namespace ludo {

class LResources;

// A stack that opens screens by the resource paths of their templates ("UI/CommonDialog").
//
// Templates are looked up in this order: a downloaded patch of the current language's template
// ("zht_!_UI_!_CommonDialog"), the packaged template of the language folder
// ("zht/UI/CommonDialog.layout.json"), then the shared template ("UI/CommonDialog.layout.json").
// Templates hold text keys, not texts, so one shared template serves every language; a language
// folder only holds a template that must differ in that language. Loaded templates are kept, so
// every opening of a name reuses the same pool list.
class UIMod : public UIStack {
public:
    UIGroupPtr Cover(const std::vector<std::string>& names, bool destroyBefore, const UIArgs& args = {});
    UIGroupPtr Overlay(const std::vector<std::string>& names, const UIArgs& args = {});
    using UIStack::Cover;
    using UIStack::Overlay;
    // An instance of the template, not put on the stack (tips).
    Result<Node*> Spawn(std::string_view name);
    using UIStack::Spawn;
    // The template at `name`; null (and an error line) when there is none.
    UITemplatePtr GetTemplate(std::string_view name);
    // Builds one instance of the template into the pool (a spawn and a despawn) unless the pool
    // already holds one, so the first opening costs what later ones do; whether one is held now.
    // The picture files of a new instance's images are added to `pictures` when given, for a
    // backend that loads them on first draw (Backend::PreloadPicture).
    bool Prewarm(std::string_view name, std::vector<std::string>* pictures = nullptr);
    // The top group (kept for screens that ask; the stack itself never reads it).
    UIGroupPtr Current() const { return TopGroup(); }

    // Components a template's instances get from code (the game's own board template, which the
    // simulator builds without the screens library). Applies to templates loaded from now on.
    using TemplateSetup = std::function<void(Node*)>;
    static void SetTemplateSetup(std::string name, TemplateSetup setup);

    // Where localised templates come from; by default the engine's packaged files, no patches.
    void SetResources(LResources* resources) { resources_ = resources; }
    LResources& Resources();

    UIMod();
    ~UIMod() override;

private:
    bool Templates(const std::vector<std::string>& names, std::vector<UITemplatePtr>* out);
    LResources* resources_ = nullptr;
    std::unique_ptr<LResources> ownResources_;
    std::map<std::string, UITemplatePtr, std::less<>> templates_;
};

// A stack of which one lives at a time, reached as T::Ins from anywhere on the main thread.
template <class T>
class UIModOf : public UIMod {
public:
    static inline T* Ins = nullptr;

protected:
    void Awake() override {
        UIMod::Awake();
        Ins = static_cast<T*>(this);
    }
    void OnDestroy() override {
        UIMod::OnDestroy();
        if (Ins == static_cast<T*>(this)) Ins = nullptr;
    }
};

}  // namespace ludo
