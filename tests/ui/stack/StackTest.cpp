// The screen stack: covers, overlays, going back, the callbacks each screen hears, pooling and the
// canvas order of what is shown.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Layout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/log/Log.h"
#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIStack.h"

namespace ludo {
namespace {

// Recorders are built by a factory from a template and have no link to the fixture, so they reach
// its list through this pointer. While it is null their callbacks are dropped.
std::vector<std::string>* journal = nullptr;

// Writes every callback it hears as "tag:Callback" (OnUIShowArgs as "tag:Args(text,number)").
class Recorder : public UIBehaviour, public UIShowArgs<Recorder, std::string, int> {
public:
    std::string tag;
    bool throwOnPause = false;
    // The tag comes from the template's JSON, so the journal tells apart screens that are all of
    // this one type.
    void Configure(Props& p) override {
        tag = p.String("tag");
        throwOnPause = p.Bool("throwOnPause");
    }
    void OnUISpawned() override { Note("Spawned"); }
    void OnUIDespawn() override { Note("Despawn"); }
    // The number of arguments is part of the entry: an opening with two gives "Show2", one without
    // any gives "Show0".
    void OnUIShow(const UIArgs& args) override { Note("Show" + std::to_string(args.size())); }
    void OnUIClose() override { Note("Close"); }
    void OnUIPause(bool cover) override {
        Note(cover ? "Pause(cover)" : "Pause(overlay)");
        // Thrown after the note, so the journal still holds the pause that failed.
        if (throwOnPause) throw std::runtime_error("screen refuses");
    }
    void OnUIResume(bool fromCover) override { Note(fromCover ? "Resume(cover)" : "Resume(overlay)"); }
    // Arguments the opener left out arrive as an empty string and 0, which is written as
    // "Args(,0)".
    void OnUIShowArgs(std::string text, int number) { Note("Args(" + text + "," + std::to_string(number) + ")"); }

private:
    void Note(const std::string& what) {
        if (journal) journal->push_back(tag + ":" + what);
    }
};

// Builds a full-size screen with one recorder on its root and another on a child, so that a test
// sees which callbacks reach the children: in the expected lists the child hears everything except
// Spawned and Despawn. The extra text is pasted in right after the tag, so it has to begin with a
// comma.
UITemplatePtr Screen(const std::string& tag, const std::string& extra = "") {
    return MakeUITemplate("UI/" + tag, R"({"name": ")" + tag + R"(", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0],
        "components": [{"type": "Recorder", "tag": ")" + tag + "\"" + extra + R"(}],
        "children": [{"name": "Part", "components": [{"type": "Recorder", "tag": ")" + tag + R"(.part"}]}]})");
}

class Stack : public ::testing::Test {
public:
    Stack() {
        // Registration outlives the fixture, which is built anew for each test, so the type is
        // registered the first time only.
        if (!IsBehaviourRegistered("Recorder")) RegisterBehaviour("Recorder", [] { return std::make_unique<Recorder>(); });
        journal = &lines;
        Node* n = d.GetEngine().CreateNode("Stack");
        n->SetAnchors({0, 0}, {1, 1});
        n->SetSizeDelta({0, 0});
        n->AddComponent<Canvas>()->sortingOrder = 100;
        stack = n->AddComponent<UIStack>();
    }
    // Runs before the members are destroyed. The list goes before the driver, so a callback during
    // the driver's teardown would otherwise write into a dead vector.
    ~Stack() override { journal = nullptr; }

    // Hands over what was heard since the last call and leaves the journal empty, so each check
    // sees only the callbacks of its own step.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    static Node* Instance(const UIGroupPtr& g, size_t i = 0) { return g->Items.at(i).Instance.Get(); }

    HeadlessDriver d{540, 960};
    std::vector<std::string> lines;
    UIStack* stack = nullptr;
    UIGroupPtr target;
    UITemplatePtr a = Screen("A"), b = Screen("B"), c = Screen("C");
};

using Lines = std::vector<std::string>;

// The edge cases of the stack, each as a sequence of operations and what the screens heard.
TEST_F(Stack, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(Stack&)> before;  // its callbacks are not checked
        std::function<void(Stack&)> act;
        Lines heard;
        size_t pages, groups;
    };
    const UIArgs args{std::string("hi"), 7};
    const Case cases[] = {
        {"overlay on an empty stack makes a page whose first group is the overlay", nullptr,
         [&](Stack& s) { s.stack->Overlay({s.a}, args); },
         {"A:Spawned", "A:Show2", "A:Args(hi,7)", "A.part:Show2", "A.part:Args(hi,7)"}, 1, 1},
        {"covering hides and pauses the page below", [](Stack& s) { s.stack->Cover({s.a}, false); },
         [](Stack& s) { s.stack->Cover({s.b}, false); },
         {"A:Pause(cover)", "A.part:Pause(cover)", "B:Spawned", "B:Show0", "B:Args(,0)", "B.part:Show0", "B.part:Args(,0)"}, 2, 2},
        {"covering twice and backing twice resumes the first page once",
         [](Stack& s) {
             // Three pages are stacked here. The first Back closes C and resumes B, the second
             // closes B and resumes A, so A hears a single resume although it was two pages down.
             s.stack->Cover({s.a}, false);
             s.stack->Cover({s.b}, false);
             s.stack->Cover({s.c}, false);
         },
         [](Stack& s) {
             s.stack->Back(true);
             s.stack->Back(true);
         },
         {"C:Close", "C.part:Close", "C:Despawn", "B:Resume(cover)", "B.part:Resume(cover)", "B:Close", "B.part:Close",
          "B:Despawn", "A:Resume(cover)", "A.part:Resume(cover)"},
         1, 1},
        {"back from an overlay resumes the group below as overlaid",
         [](Stack& s) {
             s.stack->Cover({s.a}, false);
             s.stack->Overlay({s.b});
         },
         [](Stack& s) { s.stack->Back(true); }, {"B:Close", "B.part:Close", "B:Despawn", "A:Resume(overlay)", "A.part:Resume(overlay)"}, 1, 1},
        {"back to the current top group changes nothing",
         [](Stack& s) {
             // The target is already on top, so there is nothing to close and nobody may hear
             // anything.
             s.stack->Cover({s.a}, false);
             s.stack->Overlay({s.b});
         },
         [](Stack& s) { s.stack->BackTo(s.stack->TopGroup(), true); }, {}, 1, 2},
        {"back to a group on a lower page uncovers it, then tells it the overlay above it went",
         [](Stack& s) {
             // The target is the lower group of a covered page. C and then B are closed, B without
             // being resumed on the way, and A hears two resumes: first for the cover that went,
             // then for its overlay.
             UIGroupPtr first = s.stack->Cover({s.a}, false);
             s.stack->Overlay({s.b});
             s.stack->Cover({s.c}, false);
             s.target = first;
         },
         [](Stack& s) { s.stack->BackTo(s.target, true); },
         {"C:Close", "C.part:Close", "C:Despawn", "B:Close", "B.part:Close", "B:Despawn", "A:Resume(cover)", "A.part:Resume(cover)",
          "A:Resume(overlay)", "A.part:Resume(overlay)"},
         1, 1},
        {"back to a group not on the stack empties it",
         [](Stack& s) {
             // With a target that is never found, everything is unwound from the top. A is closed
             // straight after B, without being resumed in between.
             s.stack->Cover({s.a}, false);
             s.stack->Overlay({s.b});
         },
         [](Stack& s) { s.stack->BackTo(std::make_shared<UIGroup>(), true); },
         {"B:Close", "B.part:Close", "B:Despawn", "A:Close", "A.part:Close", "A:Despawn"}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Going back on an empty stack is logged as an error, so it is skipped when no page is
        // left.
        if (!stack->Pages.empty()) stack->BackTo(nullptr, true);  // a fresh stack for each case
        if (k.before) k.before(*this);
        // Throws away what the reset and the preparation caused, so that only the operation under
        // test is compared.
        Take();
        k.act(*this);
        EXPECT_EQ(Take(), k.heard);
        EXPECT_EQ(stack->Pages.size(), k.pages);
        EXPECT_EQ(stack->GroupCount(), k.groups);
    }
}

TEST_F(Stack, CoverHidesThePageBelowAndBackShowsEveryItemAgain) {
    UIGroupPtr first = stack->Cover({a, b}, false);
    UIGroupPtr over = stack->Overlay({c});
    // Template A is opened again while its first instance is still in use on the page below, so
    // this page gets an instance of its own.
    stack->Cover({a}, false);
    EXPECT_FALSE(Instance(first, 0)->ActiveSelf());
    EXPECT_FALSE(Instance(first, 1)->ActiveSelf());
    EXPECT_FALSE(Instance(over)->ActiveSelf());
    stack->Back(true);
    EXPECT_TRUE(Instance(first, 0)->ActiveSelf());
    EXPECT_TRUE(Instance(first, 1)->ActiveSelf());
    EXPECT_TRUE(Instance(over)->ActiveSelf());
    // Groups live in containers named "Group" under the stack, stretched over it.
    Node* container = first->gameObject.Get();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Name(), "Group");
    EXPECT_EQ(container->Parent(), stack->GetNode());
    EXPECT_EQ(Instance(first)->Parent(), container);
    EXPECT_EQ(container->Size().x, stack->GetNode()->Size().x);
}

TEST_F(Stack, ActiveItemsOfTheTopPageAreSortedFromTheStackCanvasUp) {
    UIGroupPtr first = stack->Cover({a, b}, false);
    UIGroupPtr over = stack->Overlay({c});
    auto order = [](const UIGroupPtr& g, size_t i) { return g->Items.at(i).InstanceCanvas->sortingOrder; };
    // Each active item takes the next step of 20 above the stack canvas, running on from one group
    // into the overlay above it: 100, 120, 140.
    EXPECT_EQ(order(first, 0), 100);
    EXPECT_EQ(order(first, 1), 120);
    EXPECT_EQ(order(over, 0), 140);
    EXPECT_TRUE(first->Items[0].InstanceCanvas->overrideSorting);
    // An inactive item is not counted.
    Instance(first, 1)->SetActive(false);
    // With the second item hidden, the overlay moves down from 140 to 120.
    stack->UpdateCanvasOrder();
    EXPECT_EQ(order(over, 0), 120);
    // A page covered keeps its orders; the new page starts from the base again.
    Instance(first, 1)->SetActive(true);
    // The hidden item is active again, but the orders weren't recalculated before the cover, so
    // the overlay keeps 120 from the step above.
    UIGroupPtr top = stack->Cover({b}, false);
    EXPECT_EQ(order(top, 0), 100);
    EXPECT_EQ(order(over, 0), 120);
}

TEST_F(Stack, BackWithoutDestroyKeepsTheInstanceForTheNextOpening) {
    stack->Cover({a}, false);
    UIGroupPtr g = stack->Overlay({b});
    Node* first = Instance(g);
    // Without destroy the instance goes into its template's list of despawned ones: switched off
    // and moved from its group's container to the stack node.
    stack->Back(false);
    ASSERT_NE(stack->ListOf(b), nullptr);
    EXPECT_EQ(stack->ListOf(b)->Despawned().size(), 1u);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), stack->GetNode());
    Take();
    UIGroupPtr again = stack->Overlay({b}, {std::string("x"), 2});
    EXPECT_EQ(Instance(again), first);
    EXPECT_TRUE(first->ActiveSelf());
    // A reused instance hears Spawned again, just like a new one, so a screen can't take that
    // callback as a sign that it was just built.
    EXPECT_EQ(Take(), (Lines{"A:Pause(overlay)", "A.part:Pause(overlay)", "B:Spawned", "B:Show2", "B:Args(x,2)", "B.part:Show2",
                             "B.part:Args(x,2)"}));
    EXPECT_TRUE(stack->ListOf(b)->Despawned().empty());
    // With destroy the instance goes and the next opening builds a new one.
    stack->Back(true);
    // The step lets the destruction finish before the lists are looked at.
    d.Step();
    EXPECT_EQ(stack->ListOf(b)->Despawned().size(), 0u);
    UIGroupPtr fresh = stack->Overlay({b});
    // Comparing with the first pointer would prove nothing, since a new node may be placed at the
    // address of a destroyed one.
    EXPECT_NE(Instance(fresh), nullptr);
    EXPECT_EQ(stack->ListOf(b)->Spawned().size(), 1u);
}

TEST_F(Stack, PooledInstanceDestroyedFromOutsideIsSkipped) {
    stack->Cover({a}, false);
    stack->Back(false);
    ASSERT_EQ(stack->ListOf(a)->Despawned().size(), 1u);
    // Destroyed behind the list's back: its entry stays but no longer leads to a node. The next
    // opening has to report it, pass over it and build a new instance.
    stack->ListOf(a)->Despawned()[0].Get()->Destroy();
    d.Step();
    LogCapture log;
    UIGroupPtr g = stack->Cover({a}, false);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(Instance(g)->ActiveInHierarchy());
    EXPECT_TRUE(log.ContainsError("生成物体:UI/A时出错，回收池中的一个实例为空，你是否手动的销毁了该物体"));
}

TEST_F(Stack, GoingBackOnAnEmptyStackOnlyLogs) {
    LogCapture log;
    // Both ways of going back must do no more than log: no exception, no page and no callback.
    stack->Back(true);
    EXPECT_TRUE(log.ContainsError("没有任何界面可以回退"));
    stack->BackTo(nullptr, true);
    EXPECT_TRUE(log.ContainsError("fail"));
    EXPECT_TRUE(stack->Pages.empty());
    EXPECT_TRUE(Take().empty());
}

TEST_F(Stack, ATemplateThatCannotBeBuiltLeavesTheStackAsItWas) {
    UIGroupPtr first = stack->Cover({a}, false);
    UITemplatePtr broken = MakeUITemplate("UI/Broken", R"({"name": "Broken", "components": [{"type": "NoSuchThing"}]})");
    Take();
    LogCapture log;
    // B is built before the broken template fails, so it is taken back having heard Spawned and
    // Despawn but never Show. A was paused first and has to be resumed, or it would stay paused
    // with nothing above it.
    EXPECT_EQ(stack->Cover({b, broken}, false), nullptr);
    EXPECT_EQ(stack->Pages.size(), 1u);
    EXPECT_TRUE(Instance(first)->ActiveSelf());
    EXPECT_EQ(Take(), (Lines{"A:Pause(cover)", "A.part:Pause(cover)", "B:Spawned", "B:Despawn", "A:Resume(cover)", "A.part:Resume(cover)"}));
    // A failed overlay undoes itself in the same way, with the overlay forms of pause and resume.
    EXPECT_EQ(stack->Overlay({broken}), nullptr);
    EXPECT_EQ(stack->GroupCount(), 1u);
    EXPECT_EQ(Take(), (Lines{"A:Pause(overlay)", "A.part:Pause(overlay)", "A:Resume(overlay)", "A.part:Resume(overlay)"}));
    EXPECT_EQ(stack->Overlay({nullptr}), nullptr);
    EXPECT_TRUE(log.ContainsError("UI/Broken"));
}

TEST_F(Stack, AScreenDestroyedFromOutsideIsNoLongerCalled) {
    stack->Cover({a}, false);
    UIGroupPtr g = stack->Overlay({b});
    Instance(g)->Destroy();
    d.Step();
    Take();
    stack->Back(true);
    // B hears no Close, because its node is gone, but its group still takes one Back to leave the
    // stack, and A is resumed as usual.
    EXPECT_EQ(Take(), (Lines{"A:Resume(overlay)", "A.part:Resume(overlay)"}));
}

TEST_F(Stack, AScreenCallbackErrorReachesTheCaller) {
    stack->Cover({Screen("Stubborn", R"(, "throwOnPause": true)")}, false);
    // The exception comes from the pause of the screen below, and the stack passes it on to
    // whoever called Cover.
    EXPECT_THROW(stack->Cover({a}, false), std::runtime_error);
}

TEST_F(Stack, ArgumentsOfTheWrongKindAreTheOpenersMistake) {
    // The second argument is declared as int, so a string there is refused with an exception
    // instead of being replaced by a default.
    EXPECT_THROW(stack->Cover({a}, false, {std::string("x"), std::string("not a number")}), std::invalid_argument);
    // Text given as a literal and absent values are fine.
    stack->BackTo(nullptr, true);
    Take();
    stack->Cover({a}, false, {"literal", UIArgs::value_type()});
    // The literal arrives as a string, and the empty second value becomes 0.
    EXPECT_EQ(Take()[2], "A:Args(literal,0)");
}

}  // namespace
}  // namespace ludo
