// Scene graph: activity, sibling order, paths, transforms, component hooks and deferred destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

std::vector<std::string>* g_hooks = nullptr;

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        if (g_hooks) g_hooks->push_back(tag_ + "." + hook);
    }
    std::string tag_;
};

class Scene : public ::testing::Test {
protected:
    Scene() { g_hooks = &hooks; }
    ~Scene() override { g_hooks = nullptr; }
    std::vector<std::string> hooks;
    HeadlessDriver d;
    Engine& e = d.GetEngine();
};

TEST_F(Scene, ActiveInHierarchyFollowsAncestors) {
    Node* a = e.CreateNode("A");
    Node* b = a->CreateChild("B");
    Node* c = b->CreateChild("C");
    a->SetActive(false);
    EXPECT_FALSE(c->ActiveInHierarchy());
    EXPECT_TRUE(c->ActiveSelf());
    c->SetActive(false);
    a->SetActive(true);
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_FALSE(c->ActiveInHierarchy());
    c->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(Scene, SiblingOrderAndPaths) {
    Node* pieces = e.CreateNode("Board")->CreateChild("Pieces");
    for (int i = 0; i < 4; ++i) pieces->CreateChild(std::to_string(i));
    auto names = [&] {
        std::string s;
        for (size_t i = 0; i < pieces->ChildCount(); ++i) s += pieces->Child(i)->Name();
        return s;
    };
    pieces->Child(0)->SetAsLastSibling();
    EXPECT_EQ(names(), "1230");
    e.Find("Board/Pieces/3")->SetAsFirstSibling();
    EXPECT_EQ(names(), "3120");
    pieces->Child(3)->SetSiblingIndex(1);
    EXPECT_EQ(names(), "3012");
    EXPECT_EQ(e.Find("Board/Pieces/2")->GetSiblingIndex(), 3);
    // Moves later in the order, past the end and onto its own place.
    pieces->Child(0)->SetSiblingIndex(2);
    EXPECT_EQ(names(), "0132");
    pieces->Child(1)->SetSiblingIndex(9);
    EXPECT_EQ(names(), "0321");
    pieces->Child(2)->SetSiblingIndex(2);
    pieces->Child(2)->SetSiblingIndex(-1);
    EXPECT_EQ(names(), "2031");
    pieces->Child(2)->SetSiblingIndex(0);
    pieces->Child(1)->SetSiblingIndex(3);
    EXPECT_EQ(names(), "3012");
    // A whole new order at once: the ones given first, the rest as they were; strangers are skipped.
    Node* stranger = e.CreateNode("Stranger");
    Node* const first[] = {e.Find("Board/Pieces/2"), stranger, e.Find("Board/Pieces/0"), e.Find("Board/Pieces/2")};
    pieces->PutChildrenFirst(first);
    EXPECT_EQ(names(), "2031");
    pieces->PutChildrenFirst({});
    EXPECT_EQ(names(), "2031");
    for (size_t i = 0; i < pieces->ChildCount(); ++i) EXPECT_EQ(pieces->Child(i)->GetSiblingIndex(), static_cast<int>(i));
    EXPECT_EQ(stranger->Parent(), &e.Root());
    EXPECT_EQ(e.Find("Board/Nothing"), nullptr);
    EXPECT_EQ(e.Find("Board/Pieces/1")->Path(), "Canvas/Board/Pieces/1");
}

TEST_F(Scene, WorldPositionThroughScaledRotatedParents) {
    Node* p = e.CreateNode("P");
    p->SetLocalPosition({100, 0, 0});
    p->SetLocalRotation(90);
    p->SetLocalScale({2, 2, 1});
    Node* c = p->CreateChild("C");
    c->SetLocalPosition({10, 0, 0});
    Vector3 w = c->Position();
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 20, 1e-3);
    c->SetPosition({0, 0, 0});
    EXPECT_NEAR(c->LocalPosition().x, 0, 1e-3);
    EXPECT_NEAR(c->LocalPosition().y, 50, 1e-3);
    // Re-parenting keeping the world position.
    Node* q = e.CreateNode("Q");
    q->SetLocalPosition({-30, 40, 0});
    q->SetLocalScale({0.5f, 0.5f, 1});
    c->SetParent(q, true);
    EXPECT_NEAR(c->Position().x, 0, 1e-3);
    EXPECT_NEAR(c->Position().y, 0, 1e-3);
    EXPECT_NEAR(c->LocalScale().x, 4, 1e-5);  // drawn as large as before
    EXPECT_NEAR(c->Rotation(), 90, 1e-3);
    EXPECT_EQ(c->Parent(), q);
    LogCapture logs;
    EXPECT_FALSE(q->SetParent(c));  // no cycles
    EXPECT_TRUE(logs.ContainsError("descendant"));
}

TEST_F(Scene, AnchorsStretchAndFollowTheParent) {
    Node* area = e.CreateNode("Area");
    area->SetSize({1000, 2000});
    Node* bar = area->CreateChild("Top");
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({0, 100});
    EXPECT_EQ(bar->Size(), Vector2(1000, 100));
    EXPECT_NEAR(bar->LocalPosition().y, 1000, 1e-3);
    area->SetSize({800, 1000});
    EXPECT_EQ(bar->Size(), Vector2(800, 100));
    EXPECT_NEAR(bar->LocalPosition().y, 500, 1e-3);

    // Two levels down, a position follows every change above it.
    area->SetSize({1000, 2000});
    Node* mid = area->CreateChild("Mid");
    mid->SetAnchors({0, 0}, {1, 1});
    mid->SetSizeDelta({0, 0});
    Node* leaf = mid->CreateChild("Leaf");
    leaf->SetAnchors({1, 1}, {1, 1});
    leaf->SetAnchoredPosition({-10, -20});
    // Each step reads the position first, so a reading kept from before a change would show.
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector2 expected;
    };
    const Step steps[] = {
        {"as built", [] {}, {490, 980}},
        {"grandparent resized", [&] { area->SetSize({800, 1000}); }, {390, 480}},
        {"parent pivot", [&] { mid->SetPivot({0, 0}); }, {790, 980}},
        {"parent anchors", [&] { mid->SetAnchors({0, 0}, {0.5f, 1}); }, {390, 980}},
        {"own anchors", [&] { leaf->SetAnchors({0, 0}, {1, 0}); }, {190, -20}},
        {"own pivot", [&] { leaf->SetPivot({1, 1}); }, {390, -20}},
        {"new parent", [&] { leaf->SetParent(area); }, {390, -520}},
        {"moved", [&] { leaf->SetLocalPosition({5, 6, 7}); }, {5, 6}},
    };
    for (const Step& s : steps) {
        (void)leaf->LocalPosition();
        (void)leaf->Position();
        s.change();
        Vector3 p = leaf->LocalPosition();
        EXPECT_NEAR(p.x, s.expected.x, 1e-3) << s.what;
        EXPECT_NEAR(p.y, s.expected.y, 1e-3) << s.what;
    }
    EXPECT_EQ(leaf->LocalPosition().z, 7);
    EXPECT_NEAR(leaf->AnchoredPosition().x, 5 - 400, 1e-3);
    EXPECT_NEAR(leaf->AnchoredPosition().y, 6 + 500, 1e-3);
}

// Hooks that change activity while a change is on its way down the tree.
class Toggler : public Recorder {
public:
    using Recorder::Recorder;
    std::function<void()> onEnable, onDisable;

protected:
    void OnEnable() override {
        Recorder::OnEnable();
        if (onEnable) onEnable();
    }
    void OnDisable() override {
        Recorder::OnDisable();
        if (onDisable) onDisable();
    }
};

TEST_F(Scene, ActivityChangesFromHooksKeepTheirOrder) {
    // Top > Mid > Leaf, plus a sleeping Side under Top; each with a hook recorder.
    Node* top = e.CreateNode("Top");
    Node* mid = top->CreateChild("Mid");
    Node* leaf = mid->CreateChild("Leaf");
    Node* side = top->CreateChild("Side");
    auto* t = top->AddComponent<Toggler>("top");
    auto* m = mid->AddComponent<Toggler>("mid");
    leaf->AddComponent<Recorder>("leaf");
    side->AddComponent<Recorder>("side");
    side->SetActive(false);
    hooks.clear();

    // While Top goes off, its hook wakes the sleeping Side and takes Mid off and on again.
    t->onDisable = [&] {
        side->SetActive(true);
        mid->SetActive(false);
        mid->SetActive(true);
    };
    top->SetActive(false);
    EXPECT_EQ(hooks, (std::vector<std::string>{"top.OnDisable", "mid.OnDisable", "leaf.OnDisable"}));
    EXPECT_FALSE(side->ActiveInHierarchy());
    EXPECT_TRUE(side->ActiveSelf());
    t->onDisable = nullptr;

    // While Top comes back, Mid's hook turns Top off again half way down.
    hooks.clear();
    m->onEnable = [&] { top->SetActive(false); };
    top->SetActive(true);
    EXPECT_EQ(hooks, (std::vector<std::string>{"top.OnEnable", "mid.OnEnable", "top.OnDisable", "mid.OnDisable"}));
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    m->onEnable = nullptr;

    // A sleeping subtree toggled under an inactive parent stays asleep, then wakes with it.
    hooks.clear();
    leaf->SetActive(false);
    leaf->SetActive(true);
    side->SetActive(false);
    side->SetActive(true);
    EXPECT_TRUE(hooks.empty());
    top->SetActive(true);
    EXPECT_EQ(hooks, (std::vector<std::string>{"top.OnEnable", "mid.OnEnable", "leaf.OnEnable", "side.OnEnable"}));
}

// Built on a kind that has no activity hooks, but with hooks of its own.
class HookedImage : public Image {
protected:
    void OnEnable() override {
        if (g_hooks) g_hooks->push_back("img.OnEnable");
    }
    void OnDisable() override {
        if (g_hooks) g_hooks->push_back("img.OnDisable");
    }
};

TEST_F(Scene, ActivityReachesKindsWithAndWithoutHooks) {
    Node* n = e.CreateNode("N");
    Image* plain = n->AddComponent<Image>();
    n->CreateChild("Hooked")->AddComponent<HookedImage>();
    auto drawn = [&] {
        d.Step(1);
        return e.LastDrawList().commands.size();
    };
    EXPECT_EQ(drawn(), 2u);
    n->SetActive(false);
    EXPECT_EQ(drawn(), 0u);
    n->SetActive(true);
    plain->SetEnabled(false);
    EXPECT_EQ(drawn(), 1u);
    plain->SetEnabled(true);
    EXPECT_EQ(drawn(), 2u);
    EXPECT_EQ(hooks, (std::vector<std::string>{"img.OnEnable", "img.OnDisable", "img.OnEnable"}));
    // A node that had only quiet components gets one with hooks.
    Node* leaf = e.CreateNode("Leaf");
    leaf->AddComponent<Image>();
    leaf->SetActive(false);
    leaf->SetActive(true);
    leaf->AddComponent<Recorder>("late");
    leaf->SetActive(false);
    EXPECT_EQ(hooks.back(), "late.OnDisable");
    // Components going keep the node's hooks exact: a quiet one takes none of the others' with it.
    leaf->SetActive(true);
    leaf->GetComponent<Image>()->Destroy();
    d.Step(1);
    hooks.clear();
    leaf->SetActive(false);
    EXPECT_EQ(hooks, std::vector<std::string>{"late.OnDisable"});
    leaf->GetComponent<Recorder>()->Destroy();
    d.Step(1);
    leaf->SetActive(true);
    leaf->AddComponent<Recorder>("later");
    hooks.clear();
    leaf->SetActive(false);
    EXPECT_EQ(hooks, std::vector<std::string>{"later.OnDisable"});
}

TEST_F(Scene, HooksRunInOrderAndOnlyInTheLiveScene) {
    auto detached = Node::Create("D");
    detached->AddComponent<Recorder>("d");
    EXPECT_TRUE(hooks.empty());  // not in a scene yet
    Node* n = e.Root().AddChild(std::move(detached));
    EXPECT_EQ(hooks, (std::vector<std::string>{"d.Awake", "d.OnEnable"}));
    d.Step(2);
    EXPECT_EQ(hooks.back(), "d.Start");
    auto* r = n->GetComponent<Recorder>();
    EXPECT_EQ(r->updates, 2);
    n->SetActive(false);
    d.Step(3);
    EXPECT_EQ(r->updates, 2);
    EXPECT_EQ(hooks.back(), "d.OnDisable");
    // An inactive node's component wakes only when it first becomes active.
    Node* sleeper = e.CreateNode("S");
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>("s");
    EXPECT_EQ(hooks.back(), "d.OnDisable");
    sleeper->SetActive(true);
    EXPECT_EQ(hooks.back(), "s.OnEnable");
    // Components know the engine exactly while their node is in its scene, below too.
    auto* below = sleeper->CreateChild("Below")->AddComponent<Image>();
    EXPECT_EQ(below->GetEngine(), &e);
    auto out = sleeper->Detach();
    EXPECT_EQ(below->GetEngine(), nullptr);
    auto* late = out->AddComponent<Image>();
    EXPECT_EQ(late->GetEngine(), nullptr);
    e.Root().AddChild(std::move(out));
    EXPECT_EQ(below->GetEngine(), &e);
    EXPECT_EQ(late->GetEngine(), &e);
}

TEST_F(Scene, MovedSubtreesWakeOnlyWhereActive) {
    // Root > Asleep (inactive) > Below, built outside the scene, each with a recorder.
    auto tree = Node::Create("Root");
    tree->AddComponent<Recorder>("root");
    Node* asleep = tree->CreateChild("Asleep");
    asleep->AddComponent<Recorder>("asleep");
    asleep->SetActive(false);
    Node* below = asleep->CreateChild("Below");
    below->AddComponent<Recorder>("below");
    Node* root = e.Root().AddChild(std::move(tree));
    EXPECT_EQ(hooks, (std::vector<std::string>{"root.Awake", "root.OnEnable"}));
    EXPECT_FALSE(below->ActiveInHierarchy());

    // Moved under an inactive node and back, then woken where it stands.
    Node* off = e.CreateNode("Off");
    off->SetActive(false);
    hooks.clear();
    root->SetParent(off);
    root->SetParent(&e.Root());
    asleep->SetActive(true);
    EXPECT_EQ(hooks, (std::vector<std::string>{"root.OnDisable", "root.OnEnable", "asleep.Awake", "asleep.OnEnable",
                                               "below.Awake", "below.OnEnable"}));
    // Taken out of the scene, it sleeps; put back, it wakes again.
    hooks.clear();
    auto out = root->Detach();
    EXPECT_EQ(hooks, (std::vector<std::string>{"root.OnDisable", "asleep.OnDisable", "below.OnDisable"}));
    off->SetActive(true);
    off->AddChild(std::move(out));
    EXPECT_TRUE(below->ActiveInHierarchy());
    EXPECT_EQ(hooks.back(), "below.OnEnable");
}

TEST_F(Scene, MovesBetweenActiveParentsRunHooksOnlyForNodesMarkedForDestruction) {
    Node* a = e.CreateNode("A");
    Node* b = e.CreateNode("B");
    Node* moved = a->CreateChild("Moved");
    moved->AddComponent<Recorder>("m");
    Node* inner = moved->CreateChild("Inner");
    inner->AddComponent<Recorder>("i");
    d.Step(1);  // past Start
    hooks.clear();
    moved->SetParent(b);
    EXPECT_TRUE(hooks.empty());
    // A node marked for destruction is active until the destroy step; a move takes it out of play.
    inner->Destroy();
    moved->SetParent(a);
    EXPECT_EQ(hooks, std::vector<std::string>{"i.OnDisable"});
    EXPECT_FALSE(inner->ActiveInHierarchy());
    d.Step(1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"i.OnDisable", "i.OnDestroy"}));
    hooks.clear();
    moved->SetParent(b);
    EXPECT_TRUE(hooks.empty());
    EXPECT_TRUE(moved->ActiveInHierarchy());
}

TEST_F(Scene, DestroyIsDeferredAndCancelsTasksAndTweens) {
    Node* piece = e.CreateNode("Piece");
    Node* glow = piece->CreateChild("Glow");
    glow->AddComponent<Recorder>("glow");
    int ran = 0;
    e.Tasks().Every(piece, 0.1, [&] { return ++ran, true; });
    auto t = e.Tweens().LocalMove(glow, {100, 0, 0}, 1)->OnComplete([&] { ran += 100; })->shared_from_this();
    auto s = e.Tweens().NewSequence();
    s->AppendInterval(0.5)->Append(e.Tweens().Scale(piece, 2, 0.5));
    d.RunFor(0.25);
    int before = ran;
    NodeRef ref(glow);
    piece->Destroy();
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(e.Find("Piece"), nullptr);
    d.Step(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(hooks.back(), "glow.OnDestroy");
    d.RunFor(2);
    EXPECT_LE(ran, before + 1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(e.Tasks().RunningCount(), 0u);
    // The sequence outlives the node it animated without touching it.
    EXPECT_FALSE(s->IsActive());
}

TEST_F(Scene, TasksThatCancelThemselvesOrCaptureMuch) {
    Node* owner = e.CreateNode("Owner");
    std::vector<std::string> log;
    // What a task captured lives as long as the task, and goes when it ends.
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    TaskHandle self;
    self = e.Tasks().Run(owner, 0.1, [&, alive = std::move(alive)]() -> double {
        log.push_back("self");
        self.Cancel();
        EXPECT_FALSE(watch.expired());  // still running: not freed under its own feet
        e.Tasks().After(owner, 0.1, [&] { log.push_back("next"); });
        return 0.1;  // ignored: it was cancelled
    });
    // Large captures, and callables whose result After ignores.
    std::array<double, 32> big{};
    big[31] = 2;
    e.Tasks().After(owner, 0.15, [&log, big] { log.push_back("big " + std::to_string(static_cast<int>(big[31]))); });
    e.Tasks().After(owner, 0.15, [&log] { return log.push_back("once"), true; });
    d.RunFor(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(log, (std::vector<std::string>{"self", "big 2", "once", "next"}));
    EXPECT_EQ(e.Tasks().RunningCount(), 0u);
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(Scene, TasksStopOnceTheirNodeMovesUnderOneMarkedForDestruction) {
    Node* x = e.CreateNode("X");
    Node* y = e.CreateNode("Y");
    Node* doomed = e.CreateNode("Doomed");
    int runs = 0;
    e.Tasks().Every(x, 0.1, [&] { return ++runs, true; });
    e.Tasks().After(y, 0.25, [&] { doomed->Destroy(); });
    e.Tasks().After(y, 0.35, [&] { x->SetParent(doomed); });
    d.StepSeconds(0.5);  // one long frame: all of it happens before the destroy step
    EXPECT_EQ(runs, 3);
    d.RunFor(0.5);
    EXPECT_EQ(runs, 3);
}

TEST_F(Scene, DetachedAndDroppedBeforeItsFirstFrame) {
    Node* n = e.CreateNode("Temp");
    n->AddComponent<Recorder>("t");
    std::unique_ptr<Node> taken = n->Detach();
    EXPECT_EQ(hooks.back(), "t.OnDisable");
    taken.reset();
    d.Step(2);  // the engine must not touch the freed component
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "t.Start"), 0);
}

TEST_F(Scene, DestroyingOneComponentStopsItsTweens) {
    Node* n = e.CreateNode("N");
    auto* img = n->AddComponent<Image>();
    auto* rec = n->AddComponent<Recorder>("r");
    auto s = e.Tweens().NewSequence();
    s->AppendInterval(0.1)->Append(e.Tweens().Fade(img, 0, 1));
    d.RunFor(0.5);
    img->Destroy();
    rec->Destroy();
    d.Step(1);
    EXPECT_EQ(n->GetComponent<Image>(), nullptr);
    EXPECT_EQ(hooks.back(), "r.OnDestroy");
    d.RunFor(1);  // the sequence goes on without the image
    EXPECT_FALSE(s->IsActive());
}

TEST_F(Scene, ComponentLookupByType) {
    Node* p = e.CreateNode("P");
    Node* c = p->CreateChild("C");
    Node* g = c->CreateChild("G");
    g->AddComponent<Text>();
    c->SetActive(false);
    EXPECT_EQ(p->GetComponentInChildren<Text>(), nullptr);
    EXPECT_NE(p->GetComponentInChildren<Text>(true), nullptr);
    p->AddComponent<Image>();
    EXPECT_NE(g->GetComponentInParent<Image>(), nullptr);
    std::vector<Graphic*> all;
    p->GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 2u);

    // Kept answers follow the components as they come and go, for every kind asked.
    Node* n = e.CreateNode("N");
    EXPECT_EQ(n->GetComponent<Button>(), nullptr);
    auto* button = n->AddComponent<Button>();
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(n->GetComponent<Button>(), button);
        EXPECT_EQ(n->GetComponent<PointerHandler>(), static_cast<PointerHandler*>(button));
        EXPECT_EQ(n->GetComponent<Graphic>(), nullptr);
    }
    button->Destroy();
    d.Step(1);
    EXPECT_EQ(n->GetComponent<PointerHandler>(), nullptr);
    EXPECT_EQ(n->GetComponent<Button>(), nullptr);
}

TEST_F(Scene, EngineTeardownRunsDestroyHooks) {
    d.RunFor(5);
    {
        HeadlessDriver local;
        local.GetEngine().CreateNode("X")->AddComponent<Recorder>("x");
        local.Step(1);
    }
    EXPECT_EQ(hooks.back(), "x.OnDestroy");
    // The outer driver's time is back in charge.
    EXPECT_DOUBLE_EQ(TimeSources::Clock().Now(), 5.0);
}

}  // namespace
}  // namespace ludo
