// Screen templates from files: building, behaviours bound by name, and bad files.
#include <gtest/gtest.h>

#include <string>

#include "engine/Layout.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenAnimation.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

// Counted globally because the layout builder creates the Probe objects through a factory, and a
// failed build leaves the test no instance to ask.
int g_awakes = 0;

class Probe : public Behaviour {
public:
    std::string label;
    Text* target = nullptr;
    // The label is taken as text, whereas "target" is a node path that must lead to a Text. A path
    // without such a node, or a node without that component, makes the whole build fail, as the
    // bad-file cases show.
    void Configure(Props& p) override {
        label = p.String("label");
        target = p.Get<Text>("target");
    }

protected:
    void Awake() override { ++g_awakes; }
};

class Keys : public TextLookup {
public:
    // Unknown keys come back unchanged, so ordinary text in a layout survives the lookup and only
    // the one known key proves that it took place.
    std::string Localize(std::string_view key) override { return key == "UI_PANEL_NAME" ? "玩家一" : std::string(key); }
};

class Layouts : public ::testing::Test {
protected:
    Layouts() {
        // Layout files name behaviours by string, so the type has to be registered before a test
        // builds a layout that mentions it.
        RegisterBehaviour("Probe", [] { return std::make_unique<Probe>(); });
        e.GetResources().SetRoot(std::string(LUDO_SOURCE_DIR) + "/tests/engine/data");
        e.SetTextLookup(&keys);
        g_awakes = 0;
    }
    // Declared before the driver and so destroyed after it. The engine is given this object's
    // address and must not outlive it.
    Keys keys;
    HeadlessDriver d;
    Engine& e = d.GetEngine();
};

TEST_F(Layouts, BuildsTreeComponentsAndBehaviours) {
    Result<Node*> built = Instantiate(e, "UI/Panel");
    ASSERT_TRUE(built) << built.Error();
    Node* panel = *built;
    EXPECT_EQ(panel->Size(), Vector2(400, 200));
    EXPECT_EQ(*d.TextOf("Panel/Name"), "玩家一");
    EXPECT_EQ(*d.SpriteOf("Panel"), "Test:r1");
    // The expected alpha is 128 of 255, about 0.502. The tolerance absorbs float rounding but
    // would still catch a value of exactly 0.5.
    EXPECT_NEAR(d.ColorOf("Panel")->a, 128 / 255.f, 1e-6);
    EXPECT_FALSE(d.IsShown("Panel/Timer"));
    EXPECT_EQ(*d.FillOf("Panel/Timer"), 0.5f);
    auto* probe = panel->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->label, "panel");
    // Compares addresses: the target has to be the very Text in this panel's own tree, not merely
    // one with equal contents.
    EXPECT_EQ(probe->target, panel->Find("Name")->GetComponent<Text>());
    EXPECT_EQ(g_awakes, 1);
    // The dice sprites come from their own atlas path; natural size is pixels / ppu.
    auto* dice = panel->Find("Dice")->GetComponent<Image>();
    EXPECT_EQ(dice->AtlasName(), "Sprites/diceValues");
    const Sprite* ring = e.GetResources().FindSprite("Test", "ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->size, Vector2(64, 64));
}

TEST_F(Layouts, ComponentsCanStartDisabled) {
    Node* n = InstantiateText(e, R"({"name":"Piece","size":[60,60],"components":[{"type":"Image","enabled":false},{"type":"Button"}]})", "Piece").ValueOr(nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->GetComponent<Image>()->Enabled());
    EXPECT_EQ(d.HitAt("Piece"), nullptr);  // a disabled tap target takes no taps
    // The Button was enabled all along, so the change in the next result comes from the Image
    // alone: it supplies the area that taps hit.
    n->GetComponent<Image>()->SetEnabled(true);
    EXPECT_EQ(d.HitAt("Piece"), n);
}

TEST_F(Layouts, NestedTemplatesTakeOverrides) {
    Result<Node*> builtBoard = Instantiate(e, "UI/Board");
    ASSERT_TRUE(builtBoard) << builtBoard.Error();
    Node* board = *builtBoard;
    // Behaviours inside nested templates wake as well, once for each copy that is built, so the
    // count for this board is two.
    EXPECT_EQ(g_awakes, 2);
    EXPECT_EQ(*d.TextOf("Board/Player1/Name"), "玩家一");
    EXPECT_NE(d.Dump("Board").find("    Timer [off] Image(Test:ring)"), std::string::npos) << d.Dump("Board");
    // A scale of -1 on both x and y equals a half turn, so the panel is turned round for the
    // opposite side and not mirrored.
    EXPECT_EQ(board->Find("Player1")->LocalScale(), Vector3(-1, -1, 1));
    EXPECT_NEAR(board->Find("Player0")->LocalPosition().y, -600, 1e-3);
    // Item prototypes are copied from their definition.
    Result<Node*> builtCopy = InstantiateCopy(e, board->Find("Player0"), board);
    ASSERT_TRUE(builtCopy) << builtCopy.Error();
    Node* copy = *builtCopy;
    EXPECT_EQ(copy->Name(), "Player0");
    EXPECT_EQ(copy->Parent(), board);
    // The copy's target has to be resolved again within the copy. Pointing at the Text of the
    // original Player0 would tie the two panels together.
    EXPECT_EQ(copy->GetComponent<Probe>()->target, copy->Find("Name")->GetComponent<Text>());
}

TEST_F(Layouts, LanguageFolderComesFirst) {
    e.GetResources().SetPrefix("en/");
    Node* n = Instantiate(e, "UI/Panel").ValueOr(nullptr);
    ASSERT_NE(n, nullptr);
    // The two files give their root nodes different names, so the name alone tells which folder
    // the layout came from.
    EXPECT_EQ(n->Name(), "PanelEn");
    e.GetResources().SetPrefix("zh/");  // no such folder: the shared copy
    EXPECT_EQ(Instantiate(e, "UI/Panel").Value()->Name(), "Panel");
}

TEST_F(Layouts, BadFilesNameTheFileAndTheFaultAndShowNothing) {
    struct Case {
        const char* json;
        const char* fault;
    };
    // Each fault is a substring of the full message. Faults inside the tree start with the node
    // path and then the component: a bad sprite on B under A reads "A/B: Image: ...".
    const Case cases[] = {
        {"{\"name\": \"A\", ", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"name":"A","components":[{"type":"Sparkle"}]})", "A: unknown component type \"Sparkle\""},
        {R"({"name":"A","children":[{"name":"B","components":[{"type":"Image","atlas":"Test","sprite":"nope"}]}]})",
         "A/B: Image: sprite \"nope\" not found in atlas \"Test\""},
        {R"({"name":"A","components":[{"type":"Image","atlas":"Missing","sprite":"x"}]})", "atlas \"Missing\" not found"},
        {R"({"name":"A","components":[{"type":"Probe","target":"No/Such"}]})", "A: Probe: \"target\": no node \"No/Such\""},
        {R"({"name":"A","components":[{"type":"Probe","target":""}]})", "lacks the component"},
        {R"({"name":"A","pos":"middle"})", "A: \"pos\" must be a list of numbers"},
        {R"({"name":"A","size":[1]})", "\"size\" must be [x, y]"},
        {R"({"name":"A","children":[{"name":"B","components":[{"type":"Text","fontSize":"big"}]}]})", "A/B: Text: \"fontSize\" must be a number"},
        {R"({"name":"A","children":[{"template":"UI/Missing"}]})", "UI/Missing: layout not found"},
        {R"({"name":"A","children":[{"template":"../secret"}]})", "not a valid resource path"},
        {R"({"name":"A","children":[{"template":"UI/Loop"}]})", "contains itself"},
        {R"({"name":"A","components":[{"type":"TweenAnimation","ease":"Wobbly"}]})", "unknown \"ease\" Wobbly"},
        {R"({"name":"A","components":[{"type":"InputField","characterLimit":1e30}]})", "\"characterLimit\" must be a whole number"},
        {R"({"name":"A","components":[{"type":"Image","enabled":"no"}]})", "A: Image: \"enabled\" must be true or false"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an error logged by an earlier one from satisfying
        // this one's check.
        LogCapture logs;
        g_awakes = 0;
        size_t before = e.Root().ChildCount();
        Result<Node*> n = InstantiateText(e, c.json, "UI/Test.layout.json");
        EXPECT_FALSE(n) << c.json;
        const std::string& error = n.Error();
        EXPECT_NE(error.find("UI/Test.layout.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << "got: " << error;
        EXPECT_TRUE(logs.ContainsError(c.fault)) << c.json;
        // A failed build must leave nothing under the root, not even the nodes that were valid
        // before the fault was met. The count of awakes below shows that no behaviour started
        // either.
        EXPECT_EQ(e.Root().ChildCount(), before);
        EXPECT_EQ(g_awakes, 0);
    }
    LogCapture quiet;
    Result<Node*> nothing = Instantiate(e, "UI/Nothing");
    EXPECT_FALSE(nothing);
    // The caller passes a path without an extension, and the error gives the complete file name
    // that was looked for.
    EXPECT_NE(nothing.Error().find("UI/Nothing.layout.json"), std::string::npos);
}

TEST_F(Layouts, LoadSceneReplacesAllButKeptNodes) {
    Node* service = e.CreateNode("Services");
    e.KeepAcrossScenes(service);
    Node* old = e.CreateNode("GameBoard");
    int ticks = 0;
    // The comma expression counts the tick and then returns true, which keeps the task repeating.
    // The board node owns the task, so the task has to end when the scene change removes that
    // node.
    e.Tasks().Every(old, 0.1, [&] { return ++ticks, true; });
    std::vector<std::string> loaded;
    e.SceneLoaded().Add([&](const std::string& s, bool ok) { loaded.push_back(s + (ok ? " ok" : " failed")); });
    e.LoadScene("Menu");
    // LoadScene only asks for the change. One frame has to run before the old nodes are gone and
    // the event has been raised.
    d.Step(1);
    EXPECT_EQ(loaded, std::vector<std::string>{"Menu ok"});
    EXPECT_TRUE(d.Exists("Services"));
    EXPECT_FALSE(d.Exists("GameBoard"));
    EXPECT_EQ(*d.TextOf("Menu/Title"), "Ludo");
    int before = ticks;
    // At 0.1 s intervals a surviving task would tick about ten times in this second, so an
    // unchanged count shows that it has stopped.
    d.RunFor(1);
    EXPECT_EQ(ticks, before);
    LogCapture logs;
    e.LoadScene("Nowhere");
    d.Step(1);
    // A scene that cannot be loaded still raises the event, with ok false, so a listener waiting
    // for the end of a load is not left hanging.
    EXPECT_EQ(loaded.back(), "Nowhere failed");
    EXPECT_TRUE(logs.ContainsError("Nowhere.layout.json"));
}

TEST_F(Layouts, ResourcePathsStayInsideTheRoots) {
    Resources& r = e.GetResources();
    // The refused forms are parent and current-directory steps, wherever they stand, absolute
    // paths, doubled slashes, backslashes, drive letters and the empty path.
    for (const char* bad : {"../x", "/etc/passwd", "a/../../b", "a//b", "a\\b", "", "./a", "C:/x"}) EXPECT_FALSE(Resources::IsSafePath(bad)) << bad;
    EXPECT_TRUE(Resources::IsSafePath("UI/GameBoard.layout.json"));
    EXPECT_FALSE(r.ReadText("../CMakeLists.txt"));
    EXPECT_TRUE(r.LoadClip("Audio/click"));
    EXPECT_FALSE(r.LoadClip("Audio/none"));
    LogCapture logs;
    // A missing atlas gives null and a logged error that names the file, so callers have to check
    // the pointer.
    EXPECT_EQ(r.LoadAtlas("Nope"), nullptr);
    EXPECT_TRUE(logs.ContainsError("Atlases/Nope.atlas.json"));
}

TEST(AtlasFormat, RejectsBrokenFiles) {
    struct Case {
        const char* json;
        const char* fault;
    };
    // The second case has a sprite 20 wide at x 0 in an atlas 10 wide, so it ends past the right
    // edge. A ppu of 0 is refused because natural size is pixels divided by ppu.
    const Case cases[] = {
        {R"({"width":10,"height":10})", "\"sprites\" must be an object"},
        {R"({"width":10,"height":10,"sprites":{"a":{"x":0,"y":0,"w":20,"h":5}}})", "outside the atlas"},
        {R"({"width":10,"height":10,"sprites":{"a":{"x":0,"y":0,"w":"5","h":5}}})", "\"w\" must be a number"},
        {R"({"width":10,"height":10,"ppu":0,"sprites":{}})", "ppu"},
        {R"({"width":10,"height":10,"image":"../x.png","sprites":{}})", "image"},
        {R"({"width":-1,"height":10,"sprites":{}})", "whole number"},
    };
    for (const Case& c : cases) {
        // The JSON is passed in as text, so these cases need no files on disk. The name and image
        // path are just arguments.
        Result<std::shared_ptr<Atlas>> atlas = Atlas::Parse(c.json, "A", "/tmp/A.png");
        EXPECT_FALSE(atlas) << c.json;
        EXPECT_NE(atlas.Error().find(c.fault), std::string::npos) << atlas.Error();
    }
}

}  // namespace
}  // namespace ludo
