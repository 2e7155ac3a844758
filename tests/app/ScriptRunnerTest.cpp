// Running scripts against a live scene: what a tap may reach, what counts as shown, waits on game
// time, and the failure report. The input goes straight into the engine here; the program's own
// SDL path is covered by the end-to-end tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/script/Script.h"
#include "app/script/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/json/JToken.h"

namespace ludo {
namespace {

// What the SDL layer makes of a mouse and keyboard, without SDL.
class EngineInput : public ScriptInput {
public:
    explicit EngineInput(Engine& e) : e_(e) {}
    // Window points are scaled by this to reach engine pixels. At {2, 2} the 1080 x 1920 pixel
    // scene is a window of 540 x 960 points.
    Vector2 pixelsPerPoint{1, 1};
    std::vector<std::string> pressed;  // key names, as they went down

    Vector2 PixelsPerPoint() const override { return pixelsPerPoint; }
    void PointerDown(Vector2 px) override { Send(InputEventType::PointerDown, px); }
    void PointerUp(Vector2 px) override { Send(InputEventType::PointerUp, px); }
    // Each key that goes down is recorded, even one the engine has no code for. "a" maps to
    // Key::None, so it shows up in pressed but sends no event.
    void Key(std::string_view name, bool down) override {
        if (down) pressed.emplace_back(name);
        InputEvent ev;
        ev.type = down ? InputEventType::KeyDown : InputEventType::KeyUp;
        ev.key = name == "Escape" ? Key::Back : name == "Return" ? Key::Enter : name == "Backspace" ? Key::Backspace : Key::None;
        if (ev.key != Key::None) e_.InjectEvent(ev);
    }
    void Text(std::string_view utf8) override {
        InputEvent ev;
        ev.type = InputEventType::Text;
        ev.text = std::string(utf8);
        e_.InjectEvent(ev);
    }

private:
    // The position is passed on unchanged, so the runner must already have turned points into
    // pixels.
    void Send(InputEventType type, Vector2 px) {
        InputEvent ev;
        ev.type = type;
        ev.position = px;
        e_.InjectEvent(ev);
    }
    Engine& e_;
};

// A wall clock that only moves while the runner sleeps or a frame takes its time.
class FakeWallClock : public ScriptWallClock {
public:
    double now = 100;
    // Kept apart from now, because a slow frame also moves now; this total counts only the time
    // the runner chose to wait.
    double slept = 0;
    double Now() const override { return now; }
    void Sleep(double seconds) override {
        slept += seconds;
        now += seconds;
    }
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    std::vector<std::string> clicks;
    // The order of these members matters: e refers to the engine inside d, and input keeps a
    // reference to e, so d must be built first and destroyed last.
    HeadlessDriver d{1080, 1920};
    Engine& e = d.GetEngine();
    EngineInput input{e};
    std::ostringstream errors;
    // Called by Run after a frame has been stepped and counted, so a test sees the frame's result
    // under its own number.
    std::function<void()> afterFrame;
    int frames = 0;
    FakeWallClock wall;
    // The process id keeps test programs that run side by side out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ludo_script_" + std::to_string(getpid()));

    Text* title = nullptr;
    InputField* field = nullptr;

    // A menu: Play, a Help button that is switched off, a hidden Secret one, a name field and a title.
    void SetUp() override {
        std::filesystem::create_directories(dir);
        Node* menu = e.CreateNode("Menu");
        // Anchors at opposite corners with no size of its own make the menu fill the screen, so
        // its children are placed from the middle of the screen.
        menu->SetAnchors({0, 0}, {1, 1});
        menu->SetSizeDelta({0, 0});
        MakeButton("Play", menu, {0, 300});
        MakeButton("Help", menu, {0, 0})->interactable = false;
        MakeButton("Secret", menu, {0, -150})->GetNode()->SetActive(false);
        Node* name = e.CreateNode("Name", menu);
        name->SetSize({400, 80});
        name->SetAnchoredPosition({0, -300});
        name->AddComponent<Image>();
        field = name->AddComponent<InputField>();
        Node* t = e.CreateNode("Title");
        t->SetSize({800, 100});
        t->SetAnchoredPosition({0, 700});
        title = t->AddComponent<Text>();
        title->SetText("Ludo Night");
    }
    void TearDown() override {
        // Taking an error code keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The label is as large as the button and lies on it, so a tap at the centre meets the label
    // first and has to find its way to the button. Each button also reports its own name in
    // clicks.
    Button* MakeButton(const std::string& name, Node* parent, Vector2 at) {
        Node* n = e.CreateNode(name, parent);
        n->SetSize({200, 100});
        n->SetAnchoredPosition(at);
        n->AddComponent<Image>();
        auto* b = n->AddComponent<Button>();
        b->AddListener([this, name] { clicks.push_back(name); });
        Node* label = e.CreateNode("Label", n);
        label->SetSize({200, 100});
        label->AddComponent<Text>()->SetText(name);
        return b;
    }

    Text* AddText(const std::string& name, const std::string& text, Node* parent = nullptr) {
        Node* n = e.CreateNode(name, parent);
        n->SetSize({300, 60});
        auto* t = n->AddComponent<Text>();
        t->SetText(text);
        return t;
    }

    // Returns the runner's status, or -1 when the script does not parse, which no test expects.
    // Every call makes a new runner, but the scene, clicks, errors and the frame count carry over,
    // so tests clear what they want to read afresh.
    int Run(const std::string& text) {
        Result<Script> s = Script::Parse(text, "s.txt");
        EXPECT_TRUE(s) << s.Error();
        if (!s) return -1;
        ScriptRunner runner(e, input, [this] {
            d.Step();
            ++frames;
            if (afterFrame) afterFrame();
        }, errors, wall);
        return runner.Run(*s);
    }
};

TEST_F(ScriptRunnerTest, TapReachesOnlyAShownEnabledNodeThatNothingCovers) {
    struct Case {
        std::string script;
        int status;
        std::vector<std::string> clicks;
        std::string error = "";
        bool dimmed = false;  // a clear full-screen catcher lies over the menu
        Vector2 pixelsPerPoint = {1, 1};
    };
    // "tap Label" finds two nodes and not three because Secret's label is hidden with its button.
    // At two pixels per point, "tap 270 330" lands on pixel 540, 660, the centre of Play. The last
    // two rows step one point past the right edge, 1081 of 1080 and 541 of 540.
    const Case cases[] = {
        {"tap Menu/Play", 0, {"Play"}},
        {"tap Play", 0, {"Play"}},
        {"tap Play/Label", 0, {"Play"}},  // the label takes no tap itself: its button does
        {"tap Play\ntap Play", 0, {"Play", "Play"}},
        {"tap Label", 1, {}, "2 shown nodes match Label: Menu/Play/Label, Menu/Help/Label"},
        {"tap Help", 1, {}, "Menu/Help is shown but not enabled"},
        {"tap Help/Label", 1, {}, "Menu/Help/Label is shown but not enabled"},
        {"tap Secret", 1, {}, "Menu/Secret is not shown"},
        {"tap Nothing", 1, {}, "no node Nothing"},
        {"tap lay", 1, {}, "no node lay"},  // a suffix of whole names only
        {"tap Title", 1, {}, "nothing at the centre of Title takes a tap"},
        {"tap Play", 1, {}, "Menu/Play is covered by Dim", true},
        {"tap 540 660", 0, {"Play"}},  // Play's centre: 300 units above the middle of 1920 pixels
        {"tap 270 330", 0, {"Play"}, "", false, {2, 2}},
        {"tap 540 660", 0, {}, "", true},  // a point is tapped whatever lies there
        {"tap 1081 10", 1, {}, "outside the window (1080 x 1920 points)"},
        {"tap 541 10", 1, {}, "outside the window (540 x 960 points)", false, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        clicks.clear();
        errors.str("");
        input.pixelsPerPoint = c.pixelsPerPoint;
        // Created after the menu, so it lies on top of it. It is built for each case but switched
        // on only for the dimmed ones.
        Node* dim = e.CreateNode("Dim");
        dim->SetAnchors({0, 0}, {1, 1});
        dim->SetSizeDelta({0, 0});
        // An image with a clear colour cannot be seen but still takes taps, which is what makes it
        // cover Play.
        dim->AddComponent<Image>()->color = Color::Clear();
        dim->SetActive(c.dimmed);
        EXPECT_EQ(Run(c.script), c.status) << errors.str();
        EXPECT_EQ(clicks, c.clicks);
        if (!c.error.empty()) {
            EXPECT_NE(errors.str().find(c.error), std::string::npos) << errors.str();
        }
        dim->Destroy();
        // Runs a frame without Dim before the next case adds its own node of that name.
        d.Step();
    }
}

// Each text here is hidden in a different way: a parent faded to zero, a node switched off, a
// place off the screen, clear ink and a mask.
TEST_F(ScriptRunnerTest, OnlyTextsAPlayerCouldSeeCount) {
    Node* faded = e.CreateNode("Faded");
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    AddText("Ghost", "Ghost", faded);
    AddText("Off", "Switched off")->GetNode()->SetActive(false);
    AddText("Far", "Far away")->GetNode()->SetAnchoredPosition({5000, 0});
    AddText("Clear", "Clear ink")->color = Color::Clear();
    Node* clip = e.CreateNode("Clip");
    clip->SetSize({100, 100});
    clip->AddComponent<RectMask>();
    // The mask reaches 50 units from its centre, while this text lies 370 to 430 above it, so none
    // of it shows. The next one is wider than the mask but overlaps it, and that is enough to
    // count.
    AddText("Outside", "Masked out", clip)->GetNode()->SetAnchoredPosition({0, 400});
    AddText("Inside", "Within the mask", clip);
    EXPECT_EQ(Run("expect Ludo Night\nexpect Nigh\nexpect Within the mask\n"
                  "expect-no Ghost\nexpect-no Switched off\nexpect-no Far away\nexpect-no Clear ink\nexpect-no Masked out\n"),
              0)
        << errors.str();
    // The opposite check on a hidden text must fail, so expect and expect-no agree on what is
    // shown.
    EXPECT_EQ(Run("expect Ghost"), 1);
}

TEST_F(ScriptRunnerTest, AFailureNamesItsLineAndCommandAndListsTheShownTexts) {
    EXPECT_EQ(Run("# a comment\nexpect Ludo\n\nexpect Goodbye\nexpect Ludo\n"), 1);
    // Compared as a whole, so nothing else may be printed. The texts come in scene order, with
    // Secret's label left out because it is hidden.
    const std::string expected =
        "ludo: s.txt:4: expect Goodbye\n"
        "  no shown text contains \"Goodbye\"\n"
        "  shown texts:\n"
        "    \"Play\"  Menu/Play/Label\n"
        "    \"Help\"  Menu/Help/Label\n"
        "    \"Ludo Night\"  Title\n";
    EXPECT_EQ(errors.str(), expected);
    // The stream gathers the output of all runs, so it is emptied before the next message is
    // checked.
    errors.str("");
    EXPECT_EQ(Run("expect-no Night"), 1);
    EXPECT_NE(errors.str().find("s.txt:1: expect-no Night\n  a shown text contains \"Night\"\n"), std::string::npos) << errors.str();
}

TEST_F(ScriptRunnerTest, WaitsCountGameTime) {
    e.Tasks().After(title->GetNode(), 2.0, [this] { title->SetText("Round 2"); });
    double start = e.Time();
    EXPECT_EQ(Run("until \"Round 2\" 5"), 0) << errors.str();
    // The small allowance is for rounding in the summed frame times. The upper bound leaves two
    // frames for the text to change and the runner to notice it.
    EXPECT_GE(e.Time() - start, 2.0 - 1e-9);
    EXPECT_LT(e.Time() - start, 2.0 + 2 * d.FrameTime());

    start = e.Time();
    EXPECT_EQ(Run("wait 1.5"), 0);
    EXPECT_NEAR(e.Time() - start, 1.5, d.FrameTime());

    start = e.Time();
    // The scene has had its frames by now, so even a new runner adds none before its first
    // command.
    EXPECT_EQ(Run("until Round 2"), 0);  // shown already: no frame needed
    EXPECT_EQ(e.Time(), start);

    EXPECT_EQ(Run("until Never 1"), 1);
    // The start taken above still holds, because the run before this one let no time pass.
    EXPECT_NEAR(e.Time() - start, 1.0, d.FrameTime());
    EXPECT_NE(errors.str().find("s.txt:1: until Never 1\n  no shown text contained \"Never\" within 1 s\n"), std::string::npos)
        << errors.str();
}

TEST_F(ScriptRunnerTest, AnIndexPicksOneOfSeveralNodesWithThePath) {
    Node* row = e.CreateNode("Row");
    for (int i = 0; i < 3; ++i) {
        // The three seats share one path and stand at x -300, 0 and 300. Each has two listeners,
        // so one tap adds "Seat" and then the seat's number to clicks.
        Button* b = MakeButton("Seat", row, {-300.f + 300.f * static_cast<float>(i), -600});
        b->AddListener([this, i] { clicks.push_back("seat " + std::to_string(i + 1)); });
    }
    // Without an index, a path that fits several shown nodes is refused and none of them is
    // tapped.
    EXPECT_EQ(Run("tap Row/Seat"), 1);
    EXPECT_NE(errors.str().find("3 shown nodes match Row/Seat"), std::string::npos) << errors.str();
    clicks.clear();
    // Indexes count from 1 in scene order, and they work on a shortened path too.
    EXPECT_EQ(Run("tap Row/Seat[2]\ntap Seat[3]"), 0) << errors.str();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Seat", "seat 2", "Seat", "seat 3"}));
    EXPECT_EQ(Run("tap Row/Seat[4]"), 1);
    EXPECT_NE(errors.str().find("only 3 shown nodes match Row/Seat"), std::string::npos) << errors.str();
}

TEST_F(ScriptRunnerTest, TryTapPressesOnlyWhatTakesATapNow) {
    // Gets the opening frame out of the way, so that the count below holds only the frames of the
    // try-taps.
    EXPECT_EQ(Run("quit"), 0);  // the first frame
    const int before = frames;
    // A disabled, a hidden and an unknown node are passed over without an error, where a plain tap
    // would end the script with status 1.
    EXPECT_EQ(Run("try-tap Help\ntry-tap Secret\ntry-tap Nowhere\ntry-tap Play"), 0) << errors.str();
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
    EXPECT_EQ(frames - before, 2);  // only the tap that landed took its frames
    EXPECT_EQ(errors.str(), "");
}

TEST_F(ScriptRunnerTest, UntilShownWaitsForANodeToShow) {
    Node* secret = e.Find("Menu/Secret");
    ASSERT_TRUE(secret);
    // The timer hangs on the title's node, which is active, and not on Secret, which is switched
    // off until the timer fires.
    e.Tasks().After(title->GetNode(), 1.0, [secret] { secret->SetActive(true); });
    double start = e.Time();
    EXPECT_EQ(Run("until-shown Secret 3\ntap Secret"), 0) << errors.str();
    // The allowance of three frames covers noticing the node and the tap that follows.
    EXPECT_NEAR(e.Time() - start, 1.0, 3 * d.FrameTime());
    EXPECT_EQ(clicks, std::vector<std::string>{"Secret"});

    secret->SetActive(false);
    // The node exists but stays hidden, so the wait must run out: being in the scene is not
    // enough.
    EXPECT_EQ(Run("until-shown Menu/Secret 0.5"), 1);
    EXPECT_NE(errors.str().find("no node Menu/Secret was shown within 0.5 s"), std::string::npos) << errors.str();
}

TEST_F(ScriptRunnerTest, PaceRealKeepsGameTimeLevelWithTheWallClock) {
    EXPECT_EQ(Run("wait 1"), 0);
    EXPECT_EQ(wall.slept, 0);  // as fast as the machine goes until told otherwise

    double start = e.Time();
    double wallStart = wall.now;
    EXPECT_EQ(Run("pace real\nwait 2"), 0) << errors.str();
    // Only sleeping moves the wall clock here, so equal spans mean that the runner slept exactly
    // the game time that passed.
    EXPECT_NEAR(wall.now - wallStart, e.Time() - start, 1e-9);

    // A frame that takes longer than its share is made up by the next ones not waiting.
    afterFrame = [this] {
        // Frame 60 costs an extra half second of wall time. The wait of 3 seconds leaves enough
        // frames after it to catch up, so both spans end level again.
        if (frames == 60) wall.now += 0.5;
    };
    // Reset so that frame 60 is counted from the start of this run and falls inside its wait.
    frames = 0;
    start = e.Time();
    wallStart = wall.now;
    EXPECT_EQ(Run("pace real\nwait 3"), 0);
    EXPECT_NEAR(wall.now - wallStart, e.Time() - start, 1e-9);
    afterFrame = nullptr;

    double slept = wall.slept;
    EXPECT_EQ(Run("pace real\nwait 1\npace fast\nwait 1"), 0);
    // Two seconds of game time pass, but only the one under "pace real" is slept.
    EXPECT_NEAR(wall.slept - slept, 1.0, d.FrameTime());
}

TEST_F(ScriptRunnerTest, TextGoesToTheFocusedFieldOnly) {
    EXPECT_EQ(Run("type abc"), 1);
    EXPECT_NE(errors.str().find("no input field has the focus"), std::string::npos) << errors.str();
    // The tap gives the field its focus, which typing needs. Backspace then takes off the "c"
    // alone and leaves the multi-byte characters whole.
    EXPECT_EQ(Run("tap Name\ntype 玩家 abc\nkey Backspace"), 0) << errors.str();
    EXPECT_EQ(field->GetText(), "玩家 ab");
}

TEST_F(ScriptRunnerTest, KeysGoDownAndUpAndTheProgramMayEndOnThem) {
    int backs = 0;
    afterFrame = [&] {
        // True in the frame where the key goes down, so a count of 1 shows that a single press
        // reached the game once.
        if (e.GetInput().GetKeyDown(Key::Back)) {
            ++backs;
            e.Quit();
        }
    };
    EXPECT_EQ(Run("key a\nkey Escape\nexpect Ludo"), 1);
    EXPECT_EQ(input.pressed, (std::vector<std::string>{"a", "Escape"}));
    EXPECT_EQ(backs, 1);
    EXPECT_NE(errors.str().find("s.txt:3: expect Ludo\n  the program has ended\n"), std::string::npos) << errors.str();
    // Only a quit may follow the end.
    EXPECT_EQ(Run("quit"), 0);
    EXPECT_EQ(Run("wait 1"), 1);
}

TEST_F(ScriptRunnerTest, QuitEndsTheScriptAtOnce) {
    // The second line would fail if it were reached, so status 0 shows that quit stopped the
    // script before it.
    EXPECT_EQ(Run("quit\nexpect Goodbye"), 0);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(ScriptRunnerTest, TheFirstFrameRunsBeforeTheFirstCommand) {
    // Nothing is laid out before a frame: a tap on the untouched scene must still land.
    EXPECT_EQ(e.FrameCount(), 0u);
    // The tap can only find Play's centre once a frame has laid the scene out, so the runner must
    // step one by itself.
    EXPECT_EQ(Run("tap Play"), 0) << errors.str();
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

TEST_F(ScriptRunnerTest, DumpWritesTheShownTreeInPoints) {
    // At two pixels per point the 1080 x 1920 scene is dumped as 540 x 960.
    input.pixelsPerPoint = {2, 2};
    std::string file = (dir / "tree.json").string();
    ASSERT_EQ(Run("dump " + file), 0) << errors.str();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    JTokenPtr doc = JToken::Parse(text.str());
    EXPECT_EQ(doc["screen"]["width"]->OptDouble(0), 540);
    EXPECT_EQ(doc["screen"]["height"]->OptDouble(0), 960);
    JTokenPtr nodes = doc["nodes"];
    std::vector<std::string> paths;
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        JTokenPtr n = nodes[i];
        std::string path = n["path"]->OptString();
        paths.push_back(path);
        if (path == "Menu/Play") {
            EXPECT_TRUE(n["enabled"]->OptBool(false));
            // The button's words belong to its label, so the button has no text and the fallback
            // comes back.
            EXPECT_EQ(n["text"]->OptString("none"), "none");
            JTokenPtr r = n["rect"];
            // Play is 200 x 100 pixels around 540, 660, so its corner is at 440, 610. Halved into
            // points, that gives 220, 305 and a size of 100 x 50.
            EXPECT_EQ(r[0]->OptDouble(-1), 220);
            EXPECT_EQ(r[1]->OptDouble(-1), 305);
            EXPECT_EQ(r[2]->OptDouble(-1), 100);
            EXPECT_EQ(r[3]->OptDouble(-1), 50);
        }
        if (path == "Menu/Help/Label") {
            // The fallback is the opposite of what is expected, so a missing field fails the check
            // too.
            EXPECT_FALSE(n["enabled"]->OptBool(true));
            EXPECT_EQ(n["text"]->OptString(), "Help");
        }
    }
    // Parents come before their children, and Secret is absent along with its label because it is
    // not shown.
    EXPECT_EQ(paths, (std::vector<std::string>{"Menu", "Menu/Play", "Menu/Play/Label", "Menu/Help", "Menu/Help/Label",
                                               "Menu/Name", "Title"}));
}

TEST_F(ScriptRunnerTest, ShotAndDumpFailWhenTheirFileCannotBeWritten) {
    std::string frame = (dir / "frame.png").string();
    EXPECT_EQ(Run("shot " + frame), 0) << errors.str();
    EXPECT_TRUE(std::filesystem::exists(frame));
    // A folder that cannot exist: under a plain file.
    std::ofstream(dir / "plain.txt") << "x";
    // A plain file stands where a folder would have to be, so the path cannot be opened whatever
    // rights the user has.
    std::string blocked = (dir / "plain.txt" / "x").string();
    EXPECT_EQ(Run("dump " + blocked + ".json"), 1);
    EXPECT_NE(errors.str().find("cannot write " + blocked + ".json"), std::string::npos) << errors.str();
    errors.str("");
    EXPECT_EQ(Run("shot " + blocked + ".png"), 1);
    EXPECT_NE(errors.str().find("no picture was written to " + blocked + ".png"), std::string::npos) << errors.str();
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The program may need a few frames after its first one before its first screen shows: a script's
// first line must not tap into an empty scene.
TEST_F(ScriptRunnerTest, AScriptBeginsOnceTheFirstScreenShows) {
    Node* menu = e.Find("Menu");
    Node* titleNode = e.Find("Title");
    // With both top nodes switched off nothing is shown, though the engine goes on stepping
    // frames.
    menu->SetActive(false);
    titleNode->SetActive(false);
    afterFrame = [&] {
        if (frames == 5) {
            menu->SetActive(true);
            titleNode->SetActive(true);
        }
    };
    // A tap does not wait for its node, as a hidden one fails at once. Success therefore means
    // that the runner held back the first command until frame 5 brought the menu up.
    EXPECT_EQ(Run("tap Menu/Play\n"), 0) << errors.str();
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

}  // namespace
}  // namespace ludo
