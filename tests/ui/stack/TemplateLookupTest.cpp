// Where a stack finds the template of a name in each language.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "ui/localization/LResources.h"
#include "ui/localization/Localization.h"
#include "ui/stack/UIMod.h"

namespace ludo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A patch source kept in memory. A patch found is named after itself, and that name is the bundle
// whose text is then read; the asset name is ignored.
class OnePatch : public PatchedResources {
public:
    std::map<std::string, std::string> bundles;  // patch name -> text of its asset
    std::optional<std::string> FindPatch(std::string_view name) override {
        if (!bundles.count(std::string(name))) return std::nullopt;
        return std::string(name);
    }
    std::optional<std::string> ReadBundleAsset(const std::string& bundle, std::string_view) override { return bundles[bundle]; }
};

// The root's name records which copy of a layout was loaded, so a test can tell the sources apart
// by the spawned node.
std::string Layout(const std::string& name) { return R"({"name": ")" + name + R"("})"; }

class Templates : public ::testing::Test {
protected:
    Templates() {
        // The zh folder is created but gets no layouts, so lookups in that language have to fall
        // through to the shared folder.
        for (const char* d : {"UI", "zht/UI", "zh/UI"}) std::filesystem::create_directories(dir / d);
        WriteFile(dir / "UI/Shared.layout.json", Layout("shared"));
        WriteFile(dir / "UI/Both.layout.json", Layout("shared"));
        WriteFile(dir / "zht/UI/Both.layout.json", Layout("zht"));
        WriteFile(dir / "UI/Patched.layout.json", Layout("shared"));
        // The key joins the language and the parts of the name with "_!_", so this patch answers
        // to UI/Patched in zht and in no other language.
        patches.bundles["zht_!_UI_!_Patched"] = Layout("patch");
        d.GetEngine().GetResources().SetRoot(dir.Path());
        mod = d.GetEngine().CreateNode("Mod")->AddComponent<UIMod>();
        mod->SetResources(&res);
    }
    // The language is global, so it is set back for the tests that follow.
    ~Templates() override { Localization::Init(LanguageEnum::en); }
    // The template is looked up first, because the result of Spawn is dereferenced without a
    // check.
    std::string RootName(const std::string& name) {
        UITemplatePtr t = mod->GetTemplate(name);
        if (!t) return "(none)";
        Node* n = *mod->Spawn(name);
        return n->Name();
    }

    TempDir dir;
    HeadlessDriver d{400, 400};
    OnePatch patches;
    // Refers to the driver's resources and to the patches, so both are declared above it and
    // outlive it.
    LResources res{d.GetEngine().GetResources(), &patches};
    UIMod* mod = nullptr;
};

TEST_F(Templates, PatchThenLanguageFolderThenSharedFolder) {
    struct Case {
        LanguageEnum lang;
        const char* name;
        const char* root;
    };
    const Case cases[] = {
        {LanguageEnum::zht, "UI/Shared", "shared"},  {LanguageEnum::zht, "UI/Both", "zht"},
        {LanguageEnum::zht, "UI/Patched", "patch"},  {LanguageEnum::zh, "UI/Both", "shared"},
        {LanguageEnum::zh, "UI/Patched", "shared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LanguageName(c.lang)) + " " + c.name);
        Localization::Init(c.lang);
        // Each case needs its own UIMod, because one keeps the templates it has loaded: UI/Both
        // loaded for zht could otherwise be handed back for zh.
        UIMod* fresh = d.GetEngine().CreateNode("Mod")->AddComponent<UIMod>();
        fresh->SetResources(&res);
        mod = fresh;
        EXPECT_EQ(RootName(c.name), c.root);
    }
}

TEST_F(Templates, ANameIsLoadedOnceAndAMissingOneIsAnError) {
    Localization::Init(LanguageEnum::en);
    UITemplatePtr first = mod->GetTemplate("UI/Shared");
    ASSERT_NE(first, nullptr);
    // With the file gone, the same pointer can come only from what the UIMod has kept.
    std::filesystem::remove(dir / "UI/Shared.layout.json");
    EXPECT_EQ(mod->GetTemplate("UI/Shared"), first);
    LogCapture log;
    EXPECT_EQ(mod->GetTemplate("UI/Missing"), nullptr);
    EXPECT_TRUE(log.ContainsError("UI/Missing"));
    // One missing name fails the whole opening, even though the other can be found, and no page is
    // left behind.
    EXPECT_EQ(mod->Cover({std::string("UI/Shared"), std::string("UI/Missing")}, false), nullptr);
    EXPECT_TRUE(mod->Pages.empty());
}

TEST_F(Templates, ANameBuiltAheadIsTheInstanceItsFirstOpeningShows) {
    Localization::Init(LanguageEnum::en);
    ASSERT_TRUE(mod->Prewarm("UI/Shared"));
    // The second call succeeds without building another instance, which the single despawned entry
    // below confirms.
    ASSERT_TRUE(mod->Prewarm("UI/Shared"));  // one kept is enough
    const UIPoolObjList* list = mod->ListOf(mod->GetTemplate("UI/Shared"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Despawned().size(), 1u);
    EXPECT_TRUE(list->Spawned().empty());
    Node* ahead = list->Despawned()[0].Get();
    ASSERT_NE(ahead, nullptr);
    EXPECT_FALSE(ahead->ActiveSelf());
    UIGroupPtr g = mod->Cover({std::string("UI/Shared")}, false);
    ASSERT_NE(g, nullptr);
    // The very node built ahead is shown, so the opening only has to switch it on.
    EXPECT_EQ(g->Items.at(0).Instance.Get(), ahead);
    EXPECT_TRUE(ahead->ActiveInHierarchy());
    LogCapture log;
    EXPECT_FALSE(mod->Prewarm("UI/Missing"));
    EXPECT_TRUE(log.ContainsError("UI/Missing"));
}

}  // namespace
}  // namespace ludo
