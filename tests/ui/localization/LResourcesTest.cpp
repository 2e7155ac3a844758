// Localised resources: the language folder, patches first, no fallback to another language.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "foundation/config/PackageAssets.h"
#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "ui/localization/LResources.h"
#include "ui/localization/LString.h"
#include "ui/localization/Localization.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The update layer as the tests need it: named patch files holding named assets.
class FakePatches : public PatchedResources {
public:
    std::map<std::string, std::map<std::string, std::string>> bundles;  // patch name -> asset -> text
    // Lookups and bundle reads are recorded apart, since a cached text must cause no second read.
    std::vector<std::string> asked, opened;
    std::optional<std::string> FindPatch(std::string_view patchName) override {
        asked.emplace_back(patchName);
        if (!bundles.count(std::string(patchName))) return std::nullopt;
        return "/patches/" + std::string(patchName);
    }
    std::optional<std::string> ReadBundleAsset(const std::string& bundleFile, std::string_view assetName) override {
        opened.push_back(bundleFile + ":" + std::string(assetName));
        // Strips the folder that FindPatch put in front, which leads from the file path back to
        // the patch name.
        auto& b = bundles[bundleFile.substr(std::string("/patches/").size())];
        auto it = b.find(std::string(assetName));
        if (it == b.end()) return std::nullopt;
        return it->second;
    }
};

// The same file exists under two languages with different texts, and two more exist in one place
// only, so the returned text tells which folder was read. Traditional Chinese is the language at
// the start.
class LRes : public ::testing::Test {
protected:
    LRes() {
        for (const char* f : {"zht/UI", "en/UI", "UI"}) std::filesystem::create_directories(dir / f);
        WriteFile(dir / "zht/UI/InputDialog.json", "packaged zht");
        WriteFile(dir / "en/UI/InputDialog.json", "packaged en");
        WriteFile(dir / "en/UI/OnlyEnglish.json", "english only");
        WriteFile(dir / "UI/Shared.json", "no language");
        resources.SetRoot(dir.Path());
        Localization::Init(LanguageEnum::zht);
    }
    TempDir dir;
    Resources resources;
    FakePatches patches;
    // Refers to the resources and patches above, so it must stay declared after them.
    LResources res{resources, &patches};
};

TEST_F(LRes, PatchNameReplacesEverySlash) {
    // The full path, language folder included, becomes one flat name, so a patch for one language
    // can't be taken for another's.
    EXPECT_EQ(LResources::PatchName("zht/UI/InputDialog"), "zht_!_UI_!_InputDialog");
    EXPECT_EQ(LResources::PatchName("Config.json"), "Config.json");
}

TEST_F(LRes, LooksAmongPatchesFirstThenInThePackage) {
    EXPECT_EQ(res.LoadText("UI/InputDialog"), "packaged zht");
    // The patch layer is asked even though the text then comes from the package.
    EXPECT_EQ(patches.asked, std::vector<std::string>{"zht_!_UI_!_InputDialog"});

    patches.bundles["zht_!_UI_!_InputDialog"]["InputDialog"] = "patched zht";
    EXPECT_EQ(res.LoadText("UI/InputDialog"), "patched zht");
    // The patch is found by the whole path, but the asset inside it by the last part alone.
    EXPECT_EQ(patches.opened, std::vector<std::string>{"/patches/zht_!_UI_!_InputDialog:InputDialog"});
    // Kept under the full path: the bundle is not read again.
    patches.bundles.clear();
    EXPECT_EQ(res.LoadText("UI/InputDialog"), "patched zht");
    EXPECT_EQ(patches.opened.size(), 1u);
    // Without this the patched text would go on hiding the packaged one although its bundle is
    // gone.
    res.ClearPatchCache();
    EXPECT_EQ(res.LoadText("UI/InputDialog"), "packaged zht");
}

TEST_F(LRes, APatchLackingItsAssetGivesNothing) {
    // The packaged file exists too, yet a patch that is found but lacks the asset ends the search:
    // the result is nothing, not the packaged text.
    patches.bundles["zht_!_UI_!_InputDialog"]["Other"] = "x";
    EXPECT_EQ(res.LoadText("UI/InputDialog"), std::nullopt);
    // Only locates the file, so the patch path is returned whether or not the asset is inside.
    EXPECT_EQ(res.ReqFile("UI/InputDialog"), "/patches/zht_!_UI_!_InputDialog");
    EXPECT_EQ(res.ReqFile("UI/Nothing"), std::nullopt);
}

TEST_F(LRes, NoFallbackToAnotherLanguageOrTheBareFolder) {
    EXPECT_EQ(res.LoadText("UI/OnlyEnglish"), std::nullopt);
    EXPECT_EQ(res.LoadText("UI/Shared"), std::nullopt);
    Localization::Init(LanguageEnum::en);
    // The same path that gave nothing a moment ago is found once the language changes, so the
    // prefix is read at each load.
    EXPECT_EQ(res.LoadText("UI/OnlyEnglish"), "english only");
    Localization::Init(LanguageEnum::unkonwn);  // empty prefix
    EXPECT_EQ(res.LoadText("UI/Shared"), "no language");
    // A path that climbs out with two dots gives nothing.
    EXPECT_EQ(res.LoadText("../UI/Shared"), std::nullopt);
}

TEST_F(LRes, AtlasesAndClipsFromTheLanguageFolder) {
    const std::string data = std::string(LUDO_SOURCE_DIR) + "/tests/engine/data";
    for (const char* f : {"zht/Atlases", "zht/Audio"}) std::filesystem::create_directories(dir / f);
    std::filesystem::copy_file(data + "/Atlases/Test.atlas.json", dir / "zht/Atlases/Test.atlas.json");
    std::filesystem::copy_file(data + "/Audio/click.wav", dir / "zht/Audio/click.wav");
    // Atlases are asked for by bare name, and their folder is added along with the language; clips
    // below are given with their folder.
    auto atlas = res.Load<Atlas>("Test");
    ASSERT_TRUE(atlas);
    // The image wasn't copied, so the atlas loads from its description alone and only names the
    // picture beside it.
    EXPECT_EQ(atlas->ImagePath(), dir / "zht/Atlases/Test.png");
    EXPECT_TRUE(res.Load<Atlas>("zht/Atlases/Test") == nullptr);  // the folder is never given twice
    auto clip = res.Load<AudioClip>("Audio/click");
    ASSERT_TRUE(clip);
    EXPECT_EQ(res.Load<std::string>("UI/InputDialog"), "packaged zht");
    EXPECT_EQ(res.Load("UI/InputDialog"), "packaged zht");
    Localization::Init(LanguageEnum::en);
    // The loaded atlas and clip are still held here, but they belong to the other language and
    // must not be handed out.
    EXPECT_TRUE(res.Load<Atlas>("Test") == nullptr);
    EXPECT_TRUE(res.Load<AudioClip>("Audio/click") == nullptr);
}

TEST_F(LRes, AsyncLoadsArriveThroughThePost) {
    std::vector<std::function<void()>> queue;
    // The post function only queues, so the test decides when the result is delivered. The null
    // patch layer shows that loading works without one.
    LResources later(resources, nullptr, [&](std::function<void()> fn) { queue.push_back(std::move(fn)); });
    std::optional<std::string> got;
    bool called = false;
    later.LoadAsync("UI/InputDialog", [&](std::optional<std::string> t) { got = t, called = true; });
    // The callback must not run inside the call, even for a file that is at hand.
    EXPECT_FALSE(called);
    ASSERT_EQ(queue.size(), 1u);
    queue[0]();
    EXPECT_TRUE(called);
    EXPECT_EQ(got, "packaged zht");
}

TEST_F(LRes, StreamingAssetsAtTheLanguagePath) {
    // Streaming assets are read below the package root, which is set apart from the root of the
    // resources.
    PackageAssets::SetRoot(dir.Path());
    std::filesystem::create_directories(dir / "zht");
    WriteFile(dir / "zht/notice.txt", "公告");
    EXPECT_EQ(res.LoadStreamingAsset("notice.txt"), "公告");
    EXPECT_EQ(res.LoadStreamingAsset("missing.txt"), std::nullopt);
    std::optional<std::string> got;
    res.LoadStreamingAssetAsync("notice.txt", [&](std::optional<std::string> t) { got = t; });
    // Without a post function the callback has already run when the call returns.
    EXPECT_EQ(got, "公告");
    // The root is global and would otherwise go on naming this test's temporary folder.
    PackageAssets::SetRoot("");
}

TEST_F(LRes, MissingTableIsLoggedAndItsKeysShowAsKeys) {
    // Starts from an empty dictionary, so the key can't be answered by a table that another test
    // loaded.
    LocalizedDict::Ins().UnLoad();
    LogCapture log;
    LString::Load_ScriptText(res);
    EXPECT_TRUE(log.ContainsError("没有找到当前语言对应的资源ScriptText"));
    // A key without a text is returned as it is, so a missing table shows up on screen instead of
    // stopping the game.
    EXPECT_EQ(LocalizedUtil::T(LString::UI_GAMEBOARD_1), "UI_GAMEBOARD_1");
}

// The packaged tables, loaded as the client loads them.
TEST(PackagedTables, EachLanguageLoadsItsOwnTexts) {
    struct Case {
        LanguageEnum lang;
        const char* exitTitle;
        const char* leave;
    };
    const Case cases[] = {
        {LanguageEnum::en, "Leave Game", "Ann has left the game"},
        {LanguageEnum::zh, "退出游戏", "Ann离开了游戏"},
        {LanguageEnum::zht, "離開遊戲", "Ann 離開了遊戲"},
    };
    Resources resources;
    // Reads the assets in the build folder and no test files, so a fault in the shipped tables
    // fails here.
    resources.SetRoot(std::string(LUDO_BINARY_DIR) + "/assets");
    LResources res(resources);
    for (const Case& c : cases) {
        // Emptied between languages; otherwise the count would include the previous language's
        // entries.
        LocalizedDict::Ins().UnLoad();
        Localization::Init(c.lang);
        LogCapture log;
        LString::LoadAll(res);
        // Compares the loaded entries with the keys declared in code, so a key missing from one
        // language's tables is noticed.
        EXPECT_EQ(LocalizedDict::Ins().Count(), LString::All().size()) << LanguageName(c.lang);
        EXPECT_EQ(LocalizedUtil::T(LString::UI_GAMEBOARD_1), c.exitTitle);
        // The name is put into the text by the table's own pattern, which is why the spacing
        // around it differs between the two Chinese tables.
        EXPECT_EQ(LocalizedUtil::T(LString::PLAYER_LEAVE, "Ann"), c.leave);
        EXPECT_FALSE(log.ContainsError("")) << log.All();  // no missing table, no duplicate key
    }
    LocalizedDict::Ins().UnLoad();
}

}  // namespace
}  // namespace ludo
