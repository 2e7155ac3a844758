// The keyboard focus over a screen's controls: which controls take part, reading order, the arrows'
// nearest-that-way rule, presses, input fields, and a scroll list that follows the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyNavigator.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace ludo {
namespace {

// A dialog (world units, y up, centre origin):
//
//   y 1100             (Off: above the screen's top edge)
//   y  600                         [Close]
//   y  300   [A]        (B: disabled)      [C]
//   y    0   [Name field] (Hidden: off)    [Covered: under a picture]
//   y -300             [Start    (wide)   ]
//   y -700   a list of 2 x 6 cells (Cell0 .. Cell11), 3 rows in sight
class KeyNavigatorTest : public ::testing::Test {
protected:
    // Button listeners append their node's name to clicks, and the field's end-edit event appends
    // its text to ends, so both record order and repeats as well as the fact that something
    // happened.
    std::vector<std::string> clicks, ends;
    HeadlessDriver d;
    // Members are initialised in declaration order, so the driver has to stay above this reference
    // and above nav, which is built from it.
    Engine& e = d.GetEngine();
    KeyNavigator nav{e};
    Node* dialog = nullptr;
    ScrollList* list = nullptr;
    InputField* field = nullptr;
    Toggle* toggle = nullptr;

    // The Image gives the node an area that can be hit. A node with nothing else, such as Cover,
    // therefore blocks whatever lies beneath it.
    Node* Place(const std::string& name, Node* parent, Vector2 pos, Vector2 size) {
        Node* n = e.CreateNode(name, parent);
        n->SetSize(size);
        n->SetAnchoredPosition(pos);
        n->AddComponent<Image>();
        return n;
    }
    Button* MakeButton(const std::string& name, Node* parent, Vector2 pos, Vector2 size = {200, 100}) {
        auto* b = Place(name, parent, pos, size)->AddComponent<Button>();
        // The name is captured by value because the parameter is gone by the time a press runs the
        // listener.
        b->AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    void SetUp() override {
        dialog = e.CreateNode("Dialog");
        // Anchors at opposite corners with a zero size delta stretch the dialog over its whole
        // parent, so child positions count from the centre as in the drawing above.
        dialog->SetAnchors({0, 0}, {1, 1});
        dialog->SetSizeDelta({0, 0});
        MakeButton("Off", dialog, {0, 1100});
        MakeButton("Close", dialog, {400, 600}, {100, 100});
        MakeButton("A", dialog, {-300, 300});
        MakeButton("B", dialog, {0, 300})->interactable = false;
        toggle = Place("C", dialog, {300, 300}, {200, 100})->AddComponent<Toggle>();
        Node* name = Place("Name", dialog, {-200, 0}, {400, 100});
        field = name->AddComponent<InputField>();
        field->OnEndEdit().Add([this](const std::string& s) { ends.push_back(s); });
        MakeButton("Hidden", dialog, {0, 0})->GetNode()->SetActive(false);
        MakeButton("Covered", dialog, {300, 0});
        // Created after Covered and centred on the same point, so it lies on top. At 260 x 160 it
        // reaches 30 units past the 200 x 100 button on every side and leaves no edge free.
        Place("Cover", dialog, {300, 0}, {260, 160});
        MakeButton("Start", dialog, {0, -300}, {600, 100});
        Node* view = Place("List", dialog, {0, -700}, {600, 300});
        list = view->AddComponent<ScrollList>();
        Node* content = e.CreateNode("Content", view);
        // Six rows of 100 make the content 600 tall in a 300 tall view, so the list can scroll by
        // 300. Position 0 is the top and 1 the end.
        content->SetSize({600, 600});
        list->content = NodeRef(content);
        for (int i = 0; i < 12; ++i) {
            Button* cell = MakeButton("Cell" + std::to_string(i), content, {0, 0}, {300, 100});
            Node* n = cell->GetNode();
            // Anchor and pivot both sit at the content's top left corner, so cell positions run
            // right and down from there. Cell5 is column 1, row 2 and lands at (300, -200).
            n->SetAnchors({0, 1}, {0, 1});
            n->SetPivot({0, 1});
            n->SetAnchoredPosition({300.f * float(i % 2), -100.f * float(i / 2)});
        }
        nav.SetScope({dialog});
        d.Step();
    }

    // Returns "-" when nothing has the focus, so that a missing focus shows up as a plain mismatch
    // in a comparison and not as a null dereference.
    std::string FocusName() const {
        Node* n = nav.Focused();
        return n ? n->Name() : "-";
    }
    // Keys by letter: T Tab, S Shift+Tab, U D L R the arrows, E Return, P Space.
    void Press(char k) {
        switch (k) {
            case 'T': d.PressKey(Key::Tab); break;
            case 'S': d.PressKey(Key::Tab, true); break;
            case 'U': d.PressKey(Key::Up); break;
            case 'D': d.PressKey(Key::Down); break;
            case 'L': d.PressKey(Key::Left); break;
            case 'R': d.PressKey(Key::Right); break;
            case 'E': d.PressKey(Key::Enter); break;
            case 'P': d.PressKey(Key::Space); break;
        }
        // The navigator is updated by hand after each key, so FocusName already gives the result
        // of that key when Press returns.
        nav.Update();
    }
    Rect ScreenOf(const std::string& path) { return e.ScreenRect(*d.Find(path)); }
};

// Reading order runs from top to bottom and then left to right: Close at y 600 comes first, then A
// at x -300 before C at x 300 on the row at y 300.
TEST_F(KeyNavigatorTest, ControlsInReadingOrderSkipWhatCannotBeTapped) {
    std::vector<std::string> names;
    for (Selectable* s : nav.Controls()) names.push_back(s->GetNode()->Name());
    // Disabled, switched off, covered and off-screen controls are left out; the list's cells out of
    // sight are in.
    const std::vector<std::string> expected = {"Close", "A", "C", "Name", "Start", "Cell0", "Cell1", "Cell2", "Cell3",
                                               "Cell4", "Cell5", "Cell6", "Cell7", "Cell8", "Cell9", "Cell10", "Cell11"};
    EXPECT_EQ(names, expected);
}

TEST_F(KeyNavigatorTest, ControlsUnderLeftOutNodesTakeNoPart) {
    Node* notice = e.CreateNode("Notice");
    notice->SetSize({300, 100});
    notice->SetAnchoredPosition({0, 800});
    notice->AddComponent<Image>();
    notice->AddComponent<Button>();
    // The scope is widened to the root so that Notice, which stands outside the dialog, takes
    // part. The second argument leaves out a whole subtree, so the list's cells vanish although
    // their ancestor is in scope. Notice at y 800 sorts ahead of Close at 600.
    nav.SetScope({&e.Root()}, {d.Find("Dialog/List")});
    std::vector<std::string> names;
    for (Selectable* s : nav.Controls()) names.push_back(s->GetNode()->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Notice", "Close", "A", "C", "Name", "Start"}));
}

TEST_F(KeyNavigatorTest, KeysMoveTheFocus) {
    struct Case {
        const char* what;
        const char* keys;
        std::vector<std::string> focus;  // after each key
    };
    // "In line" means sharing some width. From C, which spans x 200 to 400, Down passes over Name
    // (-400 to 0), although its row is nearer, and takes Start (-300 to 300). The case with the
    // list at its end matters because the content then sits 300 higher: Cell0's row covers y -250
    // to -350, exactly where Start is, and would compete with it if cells out of sight counted.
    const Case cases[] = {
        {"the first Tab shows the focus on the first control", "TT", {"Close", "A"}},
        {"a list is one stop for Tab, which comes into it at its first cell", "TTTTTTT",
         {"Close", "A", "C", "Name", "Start", "Cell0", "Close"}},
        {"Shift+Tab goes back, round the start to the list at the end and on", "TSS", {"Close", "Cell0", "Start"}},
        {"Tab goes round the end to the start", "STT", {"Cell0", "Close", "A"}},
        {"the first Up or Left shows the last control", "U", {"Cell11"}},
        {"Down goes to the nearest control below, in line first", "DDD", {"Close", "C", "Start"}},
        {"a list scrolled to its end keeps its hidden cells out of the way", "UDDD", {"Cell11", "Close", "C", "Start"}},
        {"Left skips the disabled control; with none that way, the previous one", "DDLL", {"Close", "C", "A", "Close"}},
        {"Up from the field goes to the control above it", "TTTTU", {"Close", "A", "C", "Name", "A"}},
        {"Right with nothing that way goes to the next control", "DDDR", {"Close", "C", "Start", "Cell0"}},
        {"in a grid of cells the arrows keep to rows and columns", "DDDDRDDL",
         {"Close", "C", "Start", "Cell0", "Cell1", "Cell3", "Cell5", "Cell4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no focus and the list at its top. Without this reset, the focus
        // and scroll position left by one case would change the path of the next.
        nav.SetFocused(nullptr, false);
        list->SetVerticalPosition(0);
        std::vector<std::string> seen;
        for (const char* k = c.keys; *k; ++k) {
            Press(*k);
            seen.push_back(FocusName());
        }
        EXPECT_EQ(seen, c.focus);
        ASSERT_TRUE(nav.IsMarked());
        // The mark is a child of the focused node itself, so finding it there and active shows
        // that it followed the focus to the last control.
        Node* mark = nav.Focused()->Find("FocusMark");
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->ActiveInHierarchy());
    }
    // None of the cases uses Return or Space, so a click here would mean that moving the focus had
    // pressed something on the way.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(KeyNavigatorTest, ReturnAndSpacePressTheFocusedControl) {
    Press('E');  // no focus yet: nothing to press
    EXPECT_TRUE(clicks.empty());
    Press('T');
    Press('E');
    Press('T');
    Press('P');
    EXPECT_EQ(clicks, (std::vector<std::string>{"Close", "A"}));
    Press('T');
    Press('E');
    EXPECT_TRUE(toggle->IsOn());
    // A tap elsewhere hides the focus; the next key shows it from the start again.
    d.TapAt({10, 10});
    // The tap did not go through Press, so the navigator needs its own update before it can notice
    // it.
    nav.Update();
    EXPECT_EQ(nav.Focused(), nullptr);
    // The mark stays under C and is only switched off, which is why the path still finds a node to
    // ask.
    EXPECT_FALSE(d.Find("Dialog/C/FocusMark")->ActiveSelf());
}

TEST_F(KeyNavigatorTest, AFieldTakesTypingWhenTheFocusComesToIt) {
    for (char k : std::string("TTTT")) Press(k);
    ASSERT_EQ(FocusName(), "Name");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(d.Backend().TextInputActive());
    d.TypeText("ab");
    Press('P');  // Space is the field's (typed as text), never a press
    Press('L');  // and so are the arrows along the text
    EXPECT_EQ(FocusName(), "Name");
    Press('E');  // Return ends the edit only
    // Only TypeText sends characters here. The Space key pressed above is just a key event, so the
    // text is "ab" with no blank after it.
    EXPECT_EQ(ends, std::vector<std::string>{"ab"});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(FocusName(), "Name");
    EXPECT_TRUE(clicks.empty());
    Press('E');  // and edits again
    EXPECT_TRUE(field->IsFocused());
    Press('T');  // leaving ends the edit
    EXPECT_EQ(FocusName(), "Start");
    EXPECT_FALSE(field->IsFocused());
    // The second edit changed nothing, yet leaving the field reports its text again. Listeners
    // therefore hear of each ended edit, not of each change.
    EXPECT_EQ(ends, (std::vector<std::string>{"ab", "ab"}));
    // A field tapped with the pointer is where the keys go on from.
    d.Tap("Dialog/Name");
    nav.Update();
    EXPECT_EQ(FocusName(), "Name");
    // A pointer tap moves the focus without showing the mark. The Tab that follows continues to
    // Start; had the tap been ignored, it would have begun again at Close.
    EXPECT_FALSE(nav.IsMarked());
    Press('T');
    EXPECT_EQ(FocusName(), "Start");
}

TEST_F(KeyNavigatorTest, TabComesIntoAListAtItsChosenCellInSight) {
    Node* content = list->content.Get();
    // One more row makes the content 700 tall and the scroll range 400. The new cell fills the
    // last 100 units, so it is fully in sight only at position 1.
    content->SetSize({600, 700});
    Node* chosen = Place("Chosen", content, {0, -600}, {300, 100});
    chosen->SetAnchors({0, 1}, {0, 1});
    chosen->SetPivot({0, 1});
    chosen->SetAnchoredPosition({0, -600});
    // A toggle that is on is what makes this the chosen cell. The sixth Tab would otherwise enter
    // the list at Cell0.
    chosen->AddComponent<Toggle>()->SetIsOn(true);
    d.Step();
    for (char k : std::string("TTTTTT")) Press(k);
    EXPECT_EQ(FocusName(), "Chosen");
    Rect c = ScreenOf("Dialog/List/Content/Chosen"), v = ScreenOf("Dialog/List");
    EXPECT_LE(c.y + c.height, v.y + v.height + 0.5f);
    EXPECT_FLOAT_EQ(list->VerticalPosition(), 1);
}

TEST_F(KeyNavigatorTest, TheListScrollsToShowTheFocusedCell) {
    for (char k : std::string("DDDD")) Press(k);
    ASSERT_EQ(FocusName(), "Cell0");
    EXPECT_EQ(list->VerticalPosition(), 0);
    // Compares only the vertical extents, with half a unit of slack for rounding. A cell cut off
    // at either edge does not count as in sight.
    auto inSight = [&](const std::string& cell) {
        Rect c = ScreenOf("Dialog/List/Content/" + cell), v = ScreenOf("Dialog/List");
        return c.y >= v.y - 0.5f && c.y + c.height <= v.y + v.height + 0.5f;
    };
    // Down stays in the left column, so row r is Cell(2r). Rows 0 to 2 fit the view at position 0,
    // while Cell6 in row 3 is the first that needs scrolling. The last row ends at 600, which
    // takes the full range of 300 and gives position 1.
    for (int row = 1; row < 6; ++row) {
        Press('D');
        std::string cell = "Cell" + std::to_string(2 * row);
        ASSERT_EQ(FocusName(), cell);
        EXPECT_TRUE(inSight(cell)) << cell;
    }
    EXPECT_FLOAT_EQ(list->VerticalPosition(), 1);
    for (int row = 4; row >= 0; --row) Press('U');
    EXPECT_EQ(FocusName(), "Cell0");
    EXPECT_TRUE(inSight("Cell0"));
    EXPECT_FLOAT_EQ(list->VerticalPosition(), 0);
}

}  // namespace
}  // namespace ludo
