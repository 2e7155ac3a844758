// TextHelper and ShowByLang on a screen template, and the engine's text keys through the tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Layout.h"
#include "engine/ui/Text.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/LocalizedTextLookup.h"
#include "ui/localization/Localization.h"
#include "ui/localization/ShowByLang.h"
#include "ui/localization/TextHelper.h"

namespace ludo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Each child holds one case: a helper with and without a key, the engine's own lower-case key,
// lists that show or hide, and one that switches other nodes by name. ZHT is in capitals to show
// that language names match in either case.
constexpr const char* kLayout = R"({"name": "Screen", "children": [
  {"name": "Title", "components": [{"type": "Text", "text": "design"}, {"type": "TextHelper", "Key": "TITLE"}]},
  {"name": "Plain", "components": [{"type": "Text", "text": "as drawn"}, {"type": "TextHelper"}]},
  {"name": "Engine", "components": [{"type": "Text", "key": "TITLE"}]},
  {"name": "ChineseOnly", "components": [{"type": "ShowByLang", "langs": ["zh", "zht"], "show": true}]},
  {"name": "NotChinese", "components": [{"type": "ShowByLang", "langs": ["zh", "ZHT"], "show": false}]},
  {"name": "Switch", "components": [{"type": "ShowByLang", "langs": ["en"], "Targets": ["A", "B"]}]},
  {"name": "A"}, {"name": "B"}
]})";

class LangComponents : public ::testing::Test {
protected:
    LangComponents() {
        // Has to come before the layout is built, which looks the component types up by name.
        RegisterLocalizationBehaviours();
        std::filesystem::create_directories(dir / "UI");
        WriteFile(dir / "UI/LangTest.layout.json", kLayout);
        e.GetResources().SetRoot(dir.Path());
        e.SetTextLookup(&lookup);
        // The dictionary is shared by the whole process, so entries from earlier tests are dropped
        // before the one key is merged.
        LocalizedDict::Ins().UnLoad();
        LocalizedDict::Ins().Merge(R"({"TITLE": "Settings$$$Two"})", "Test");
    }
    ~LangComponents() override {
        // The lookup member is destroyed before the engine, so the engine must let go of it here.
        e.SetTextLookup(nullptr);
        LocalizedDict::Ins().UnLoad();
    }
    // A failed build is reported with its error and gives null, which the tests assert on before
    // they go on.
    Node* Build() {
        Result<Node*> n = Instantiate(e, "UI/LangTest");
        EXPECT_TRUE(n) << n.Error();
        return n.ValueOr(nullptr);
    }
    // Reads the node's own flag, and expects the name to exist in the layout.
    static bool Active(Node* root, const char* name) { return root->Find(name)->ActiveSelf(); }

    TempDir dir;
    HeadlessDriver d{400, 400};
    // Refers into the driver, so it has to be declared after it.
    Engine& e = d.GetEngine();
    LocalizedTextLookup lookup;
};

TEST_F(LangComponents, LabelsShowTheTextOfTheirKey) {
    Localization::Init(LanguageEnum::en);
    Node* root = Build();
    ASSERT_NE(root, nullptr);
    // Three dollar signs in a table text stand for a line break, on both the helper's path and the
    // engine's.
    EXPECT_EQ(root->Find("Title")->GetComponent<Text>()->GetText(), "Settings\nTwo");
    // The text drawn in the layout is kept beside the translated one.
    EXPECT_EQ(root->Find("Title")->GetComponent<TextHelper>()->OriginStringValue, "design");
    EXPECT_EQ(root->Find("Plain")->GetComponent<Text>()->GetText(), "as drawn");
    EXPECT_EQ(root->Find("Engine")->GetComponent<Text>()->GetText(), "Settings\nTwo");
}

TEST_F(LangComponents, ObjectsShownByLanguage) {
    struct Case {
        LanguageEnum lang;
        bool chineseOnly, notChinese, targets;
    };
    const Case cases[] = {
        {LanguageEnum::zh, true, false, false},
        {LanguageEnum::zht, true, false, false},
        {LanguageEnum::en, false, true, true},
    };
    for (const Case& c : cases) {
        // The language is set before the build, and the screen is built anew for each case instead
        // of being switched while open.
        Localization::Init(c.lang);
        Node* root = Build();
        ASSERT_NE(root, nullptr);
        const std::string lang = LanguageName(c.lang);
        EXPECT_EQ(Active(root, "ChineseOnly"), c.chineseOnly) << lang;
        EXPECT_EQ(Active(root, "NotChinese"), c.notChinese) << lang;
        // The entry leaves out the show value, so its targets being active in English and inactive
        // in Chinese also checks that showing is the default.
        EXPECT_EQ(Active(root, "A"), c.targets) << lang;
        EXPECT_EQ(Active(root, "B"), c.targets) << lang;
        EXPECT_TRUE(Active(root, "Switch")) << lang;  // with targets its own object stays
        root->Destroy();
        // One frame after the destroy call, before the next screen is built in the same engine.
        d.Step();
    }
}

// A misspelt language must fail the whole build with its name in the error, so that the layout's
// writer can find it.
TEST_F(LangComponents, UnknownLanguageNameIsALayoutFault) {
    WriteFile(dir / "UI/Bad.layout.json",
              R"({"name": "Bad", "components": [{"type": "ShowByLang", "langs": ["klingon"]}]})");
    Result<Node*> bad = Instantiate(e, "UI/Bad");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.Error().find("klingon"), std::string::npos) << bad.Error();
}

}  // namespace
}  // namespace ludo
