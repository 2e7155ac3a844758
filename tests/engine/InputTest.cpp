// Taps and keys: hit testing in draw order, catchers, inactive and faded-out nodes, controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayout.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

class InputTest : public ::testing::Test {
protected:
    // Listeners hold these: they must outlive the engine.
    std::vector<std::string> clicks, ends;
    // Declared after the vectors above, since members are destroyed in reverse order and the
    // engine has to go first.
    HeadlessDriver d;
    Engine& e = d.GetEngine();

    // Builds a button on its own Image, which is what a tap hits. Buttons made without a position
    // all lie on the same spot, which the overlap tests rely on.
    Button* MakeButton(const std::string& name, Node* parent = nullptr, Vector2 size = {200, 100}) {
        Node* n = e.CreateNode(name, parent);
        n->SetSize(size);
        n->AddComponent<Image>();
        auto* b = n->AddComponent<Button>();
        // The name is captured by value because the parameter is gone by the time a click arrives.
        b->AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
};

TEST_F(InputTest, TopmostTargetWinsAndCatchersBlock) {
    MakeButton("Under");
    MakeButton("Over");
    // Tap aims at the node's place on the screen and does not deliver to the node, so it returns
    // true although another button got the click.
    EXPECT_TRUE(d.Tap("Under"));  // same place: the later sibling is drawn on top
    EXPECT_EQ(clicks, std::vector<std::string>{"Over"});

    // A full-screen catcher above stops taps to everything below it.
    Node* catcher = e.CreateNode("Block");
    catcher->SetAnchors({0, 0}, {1, 1});
    catcher->SetSizeDelta({0, 0});
    // Fully transparent, yet it still takes taps: visibility through colour and being a target are
    // separate.
    catcher->AddComponent<Image>()->color = Color::Clear();
    d.Tap("Over");
    EXPECT_EQ(clicks.size(), 1u);
    catcher->SetActive(false);
    d.Tap("Over");
    EXPECT_EQ(clicks.size(), 2u);
}

// Front covers Back, so a tap that reaches Back proves that the case took Front out of the hit
// test.
TEST_F(InputTest, InactiveFadedAndNonTargetNodesTakeNoTaps) {
    MakeButton("Back");
    Button* front = MakeButton("Front");
    struct Case {
        const char* what;
        std::function<void()> set, reset;
    };
    auto* img = front->GetNode()->GetComponent<Image>();
    auto* group = front->GetNode()->AddComponent<CanvasGroup>();
    const Case cases[] = {
        {"inactive", [&] { front->GetNode()->SetActive(false); }, [&] { front->GetNode()->SetActive(true); }},
        {"faded out", [&] { group->alpha = 0; }, [&] { group->alpha = 1; }},
        {"see-through group", [&] { group->blocksRaycasts = false; }, [&] { group->blocksRaycasts = true; }},
        {"not a tap target", [&] { img->raycastTarget = false; }, [&] { img->raycastTarget = true; }},
    };
    for (const Case& c : cases) {
        clicks.clear();
        c.set();
        d.TapAt(*d.ScreenPointOf("Back"));
        EXPECT_EQ(clicks, std::vector<std::string>{"Back"}) << c.what;
        // Undone at once, so that each case has one reason only for letting the tap through.
        c.reset();
    }
    // An invisible (transparent) image is still a target.
    clicks.clear();
    img->color = Color::Clear();
    d.Tap("Front");
    EXPECT_EQ(clicks, std::vector<std::string>{"Front"});
}

// Order 40 puts the dialog above its later sibling, and -1 puts it below. The tree decides only
// between equal orders.
TEST_F(InputTest, SortOrderDecidesOverTreeOrder) {
    Button* dialog = MakeButton("Dialog");
    MakeButton("Later");
    auto* cv = dialog->GetNode()->AddComponent<Canvas>();
    cv->overrideSorting = true;
    cv->sortingOrder = 40;
    d.Tap("Later");
    EXPECT_EQ(clicks, std::vector<std::string>{"Dialog"});
    cv->sortingOrder = -1;
    d.Tap("Later");
    EXPECT_EQ(clicks.back(), "Later");
}

// The label's image is hit first but handles no clicks, so the tap climbs to its parent.
TEST_F(InputTest, TapReachesTheNearestHandlerAboveTheTarget) {
    Button* b = MakeButton("Button");
    Node* label = e.CreateNode("Label", b->GetNode());
    label->SetSize({200, 100});
    label->AddComponent<Image>();  // a picture inside the button
    d.Tap("Button/Label");
    EXPECT_EQ(clicks, std::vector<std::string>{"Button"});
    b->interactable = false;
    d.Tap("Button/Label");
    EXPECT_EQ(clicks.size(), 1u);
    b->interactable = true;
    // The button's own flag is on again here; the group alone is enough to stop the click.
    b->GetNode()->AddComponent<CanvasGroup>()->interactable = false;
    d.Tap("Button");
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(InputTest, PressAndReleaseOnDifferentTargetsIsNoClick) {
    MakeButton("A")->GetNode()->SetLocalPosition({-300, 0, 0});
    MakeButton("B")->GetNode()->SetLocalPosition({300, 0, 0});
    // The buttons reach from -400 to -200 and from 200 to 400, so press and release surely hit
    // different ones.
    d.Drag(*d.ScreenPointOf("A"), *d.ScreenPointOf("B"));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, AThrowingClickHandlerIsLoggedAndTheFrameGoesOn) {
    Button* b = MakeButton("Boom");
    b->AddListener([] { throw std::runtime_error("handler broke"); });
    // Added after the throwing one and run in that order, so "after" must never be recorded.
    b->AddListener([this] { clicks.push_back("after"); });
    LogCapture logs;
    EXPECT_NO_THROW(d.Tap("Boom"));
    EXPECT_TRUE(logs.ContainsError("handler broke"));
    // The click's later handlers are skipped, as for every event; the next tap runs again.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Boom"}));
    d.Tap("Boom");
    EXPECT_EQ(clicks, (std::vector<std::string>{"Boom", "Boom"}));
}

// The group switches the old toggle off when another goes on, and refuses to leave none on unless
// allowSwitchOff is set.
TEST_F(InputTest, TogglesInAGroupKeepExactlyOneOn) {
    Node* parent = e.CreateNode("Flags");
    auto* group = parent->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        std::string name = "T";
        name += std::to_string(i);
        Node* n = e.CreateNode(name, parent);
        n->SetSize({100, 100});
        n->SetLocalPosition({i * 200.f, 0, 0});
        n->AddComponent<Image>();
        Toggle* tg = n->AddComponent<Toggle>();
        tg->SetGroup(group);
        // The index is taken by value: the loop variable changes and ends before the taps come.
        tg->OnValueChanged().Add([&changes, i](bool on) {
            std::string c = std::to_string(i);
            c += on ? '+' : '-';
            changes.push_back(c);
        });
        t.push_back(tg);
    }
    t[0]->SetIsOn(true);
    d.Tap("Flags/T2");
    EXPECT_TRUE(t[2]->IsOn());
    EXPECT_FALSE(t[0]->IsOn());
    d.Tap("Flags/T2");  // tapping the one that is on leaves it on
    EXPECT_TRUE(t[2]->IsOn());
    // The old toggle reports off before the new one reports on, and tapping the one already on
    // reports nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
    group->allowSwitchOff = true;
    d.Tap("Flags/T2");
    EXPECT_EQ(group->ActiveToggle(), nullptr);
}

TEST_F(InputTest, InputFieldTakesTextWhileFocused) {
    Node* n = e.CreateNode("Name");
    n->SetSize({400, 80});
    n->AddComponent<Image>();
    auto* f = n->AddComponent<InputField>();
    f->characterLimit = 6;
    Node* ph = e.CreateNode("Placeholder", n);
    f->placeholder = ph->AddComponent<Text>();
    f->OnEndEdit().Add([&](const std::string& s) { ends.push_back(s); });
    d.TypeText("ignored");  // nothing has the focus
    EXPECT_EQ(f->GetText(), "");
    d.Tap("Name");
    EXPECT_TRUE(d.Backend().TextInputActive());
    d.TypeText("玩家");
    d.TypeText("abcdef");  // cut at six code points
    // Two characters are in already, so four of the six new letters fit and the rest are dropped.
    // Counted in bytes, the two would fill the limit alone, at three bytes each in UTF-8.
    EXPECT_EQ(f->GetText(), "玩家abcd");
    EXPECT_FALSE(ph->ActiveSelf());
    d.PressKey(Key::Backspace);
    EXPECT_EQ(f->GetText(), "玩家abc");
    d.PressKey(Key::Enter);
    EXPECT_EQ(ends, std::vector<std::string>{"玩家abc"});
    EXPECT_FALSE(d.Backend().TextInputActive());
    f->readOnly = true;
    d.Tap("Name");
    d.TypeText("x");
    // The limit is not what stops the "x" here: five of six characters are used, so only readOnly
    // keeps it out.
    EXPECT_EQ(f->GetText(), "玩家abc");
}

// The composition is kept apart from the text: the label shows both joined, while GetText returns
// only what was committed.
TEST_F(InputTest, AnInputMethodsCompositionIsShownButNotTyped) {
    Node* n = e.CreateNode("Name");
    n->SetSize({400, 80});
    n->AddComponent<Image>();
    auto* f = n->AddComponent<InputField>();
    f->textComponent = e.CreateNode("Text", n)->AddComponent<Text>();
    Node* ph = e.CreateNode("Placeholder", n);
    f->placeholder = ph->AddComponent<Text>();
    f->characterLimit = 4;
    d.Compose("ni");  // nothing has the focus
    EXPECT_EQ(f->Composition(), "");
    d.Tap("Name");
    d.TypeText("a");
    d.Compose("ni");
    EXPECT_EQ(f->GetText(), "a");
    EXPECT_EQ(f->textComponent->GetText(), "ani");
    // The input method's keys while it composes: Backspace takes nothing from the text, Return ends no edit.
    d.PressKey(Key::Backspace);
    d.PressKey(Key::Enter);
    EXPECT_EQ(f->GetText(), "a");
    EXPECT_TRUE(f->IsFocused());
    d.TypeText("你");  // committed
    // Committed text replaces the composition, so the label must not show both.
    EXPECT_EQ(f->Composition(), "");
    EXPECT_EQ(f->textComponent->GetText(), "a你");
    d.PressKey(Key::Backspace);  // one character, not one byte
    EXPECT_EQ(f->GetText(), "a");
    d.PressKey(Key::Backspace);
    d.Compose("hao");
    EXPECT_FALSE(ph->ActiveSelf());  // the composition hides the placeholder too
    f->Unfocus();  // leaving the field drops the unfinished composition
    // The text was emptied by the Backspace before "hao", so with the composition gone the label
    // is empty and the placeholder returns.
    EXPECT_EQ(f->textComponent->GetText(), "");
    EXPECT_TRUE(ph->ActiveSelf());
}

TEST_F(InputTest, BackKeyShakeAndLifecycle) {
    std::vector<std::string> seen;
    auto* probe = e.CreateNode("Probe");
    (void)probe;
    e.PauseChanged().Add([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    e.ScreenChanged().Add([&](const ScreenInfo& s) { seen.push_back("size " + std::to_string(s.width)); });
    d.PressBack();
    // A key counts as down only in the frame of its press, so one more step clears it.
    EXPECT_TRUE(e.GetInput().GetKeyDown(Key::Back));
    d.Step(1);
    EXPECT_FALSE(e.GetInput().GetKeyDown(Key::Back));
    EXPECT_EQ(e.GetInput().Acceleration().y, 0);
    d.Shake(0.9f);
    EXPECT_FLOAT_EQ(e.GetInput().Acceleration().y, 0.9f);
    d.LoseFocus();
    d.GainFocus();
    d.Resize(1200, 1920);
    d.Resize(1200, 1920);  // unchanged: no notice
    // The events come in the order of the calls, and only the first of the two equal resizes is
    // listed.
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "size 1200"}));
    EXPECT_FALSE(e.ShouldQuit());
    d.RequestQuit();
    EXPECT_TRUE(e.ShouldQuit());
}

TEST_F(InputTest, AReservedBottomBandLeavesTheSafeAreaUntilGivenBack) {
    std::vector<float> bottoms;
    e.ScreenChanged().Add([&](const ScreenInfo& s) { bottoms.push_back(s.safeArea.y); });
    const Rect full = e.Screen().safeArea;
    e.ReserveBottom(100);
    // The safe area's y is its bottom edge, so reserving 100 raises y and takes the same 100 off
    // the height.
    EXPECT_FLOAT_EQ(e.Screen().safeArea.y, full.y + 100);
    EXPECT_FLOAT_EQ(e.Screen().safeArea.height, full.height - 100);
    e.ReserveBottom(100);  // unchanged: no notice
    d.Resize(1200, 1920);  // the band stays through a new size
    EXPECT_FLOAT_EQ(e.Screen().safeArea.y, full.y + 100);
    e.ReserveBottom(1e6);  // never more than the whole safe area
    EXPECT_FLOAT_EQ(e.Screen().safeArea.height, 0);
    e.ReserveBottom(0);
    EXPECT_FLOAT_EQ(e.Screen().safeArea.y, full.y);
    // Notices came from the first 100, the resize, the oversized band and the return to 0;
    // repeating 100 gave none.
    EXPECT_EQ(bottoms.size(), 4u);
}

TEST_F(InputTest, ScrollListDragsAndClips) {
    Node* view = e.CreateNode("Chat");
    view->SetSize({500, 400});
    view->AddComponent<Image>();
    auto* list = view->AddComponent<ScrollList>();
    Node* content = e.CreateNode("Content", view);
    content->SetSize({500, 1400});
    list->content = NodeRef(content);
    list->SetVerticalPosition(1);
    // Content of 1400 in a view of 400 can move by 1000, and position 1 is the far end of that.
    EXPECT_NEAR(content->AnchoredPosition().y, 1000, 1e-3);
    Vector2 c = *d.ScreenPointOf("Chat");
    d.Drag(c, {c.x, c.y + 200});  // finger down the screen: back towards the top
    EXPECT_LT(list->VerticalPosition(), 1);
    // Items outside the viewport are clipped out of taps.
    Button* far = MakeButton("Far", content);
    far->GetNode()->SetLocalPosition({0, -1300, 0});
    list->SetVerticalPosition(0);
    d.Step(1);
    // The button is active and has a target image; it is missed because it lies outside the list's
    // view.
    EXPECT_NE(d.HitAt("Chat/Content/Far"), far->GetNode());
    list->SetVerticalPosition(1);
    d.Step(1);
    EXPECT_EQ(d.HitAt("Chat/Content/Far"), far->GetNode());

    // Moved to the end right after adding items: the end once the content has grown.
    far->GetNode()->Destroy();
    content->AddComponent<VerticalLayout>();
    content->AddComponent<ContentSizeFitter>()->vertical = true;
    for (int i = 0; i < 3; ++i) e.CreateNode("Msg", content)->SetSize({500, 600});
    // The content is still 1400 high at this point, as the layout has not run. The end is kept as
    // a position, not as the offset of 1000 it means now.
    list->SetVerticalPosition(1);
    d.Step(1);
    EXPECT_NEAR(content->Size().y, 1800, 1e-3);
    // Three messages of 600 make 1800, so the end is now at 1400.
    EXPECT_NEAR(content->AnchoredPosition().y, 1800 - 400, 1e-3);
}

}  // namespace
}  // namespace ludo
