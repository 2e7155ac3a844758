/*
 * Runs the screens as pages of groups: Cover hides the current page and starts a new one, Overlay
 * adds a group to the current page, and Back and BackTo remove groups from the top. A group is
 * built from pooled instances, put on its page, given its canvas order and only then told to show.
 * Callbacks may themselves change the stack, so pages are walked through copies of their group
 * lists, and a group joins or leaves Pages before its own show or close callbacks.
 */
#include "ui/stack/UIStack.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeyNavigator.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

// Liveness is tested just before each call, since an earlier receiver's callback may have
// destroyed a later one.
template <class F>
void EachReceiver(const UIGroupPtr& g, F&& f) {
    for (const UIItem& item : g->Items)
        for (const UIItem::Receiver& r : item.UiStackBehaviours)
            if (r.Alive()) f(*r.behaviour);
}

// A copy of the page's groups: callbacks may change the stack while the page is being told.
std::vector<UIGroupPtr> GroupsOf(const UIPage& page) { return page.Groups; }

void SetPageActive(const UIPage& page, bool active) {
    for (const UIGroupPtr& g : GroupsOf(page))
        for (const UIItem& item : g->Items)
            if (Node* n = item.Instance.Get()) n->SetActive(active);
}

void SendEnter(const UIGroupPtr& g, const UIArgs& args) {
    EachReceiver(g, [&](IUIStackBehaviour& r) {
        // The untyped call comes first, so a reset done in OnUIShow does not wipe what the typed
        // arguments set.
        r.OnUIShow(args);
        if (auto* typed = dynamic_cast<IUIShowArgs*>(&r)) typed->OnUIShowArgsArray(args);
    });
}

}  // namespace

UIStack::UIStack() = default;
UIStack::~UIStack() = default;

void UIStack::Configure(Props& props) {
    CreateGroupObject = props.Bool("CreateGroupObject", CreateGroupObject);
    CreateCanvasPerObject = props.Bool("CreateCanvasPerObject", CreateCanvasPerObject);
    CanvasSortOffset = props.Int("CanvasSortOffset", CanvasSortOffset);
    focusColor_ = props.ColorValue("focusColor", focusColor_);
}

KeyNavigator& UIStack::KeyFocus() {
    if (!keyFocus_) {
        keyFocus_ = std::make_unique<KeyNavigator>(*GetEngine());
        keyFocus_->SetMarkColor(focusColor_);
    }
    return *keyFocus_;
}

void UIStack::UpdateKeyFocus() {
    KeyNavigator& nav = KeyFocus();
    UIGroupPtr top = TopGroup();
    // focusGroup_ is weak: once a closed group is gone, lock gives null and there is no focus to
    // keep.
    if (focusGroup_.lock() != top) {
        // Keep the focus of a group that stays on the stack below; give the new top its own back.
        if (UIGroupPtr was = focusGroup_.lock())
            if (nav.Focused()) keptFocus_.push_back({was, NodeRef(nav.Focused()), nav.IsMarked()});
        nav.SetFocused(nullptr, false);
        std::erase_if(keptFocus_, [](const KeptFocus& k) { return k.group.expired() || !k.node.IsAlive(); });
        // The whole scene but the groups below the top one: what lies above the stack (tips, notices
        // of the platform) takes keys too while it can be tapped.
        std::vector<Node*> below;
        for (const UIPage& page : Pages)
            for (const UIGroupPtr& g : page.Groups)
                if (g != top)
                    for (const UIItem& item : g->Items) below.push_back(item.Instance.Get());
        nav.SetScope({&GetEngine()->Root()}, std::move(below));
        for (auto it = keptFocus_.begin(); it != keptFocus_.end(); ++it)
            if (it->group.lock() == top) {
                nav.SetFocused(it->node.Get(), it->marked);
                keptFocus_.erase(it);
                // The erase invalidates the iterator, so the loop must end here.
                break;
            }
        focusGroup_ = top;
    }
    nav.Update();
}

void UIStack::Awake() {
    ThisCanvas = GetNode()->GetComponentInParent<Canvas>();
    // The node is kept beside the pointer so that BaseOrder can tell whether the canvas still
    // exists.
    if (ThisCanvas) thisCanvasNode_ = NodeRef(ThisCanvas->GetNode());
}

void UIStack::OnDestroy() {
    // The scene is going: the instances go with the stack's node, without callbacks.
    keyFocus_.reset();
    Pages.clear();
    Clean(true);
}

// Zero when there is no parent canvas or it has gone; the pointer is compared before it is read.
int UIStack::BaseOrder() const {
    Node* n = thisCanvasNode_.Get();
    return n && n->GetComponent<Canvas>() == ThisCanvas && ThisCanvas ? ThisCanvas->sortingOrder : 0;
}

UIGroupPtr UIStack::TopGroup() const {
    if (Pages.empty() || Pages.back().Groups.empty()) return nullptr;
    return Pages.back().Groups.back();
}

size_t UIStack::GroupCount() const {
    size_t n = 0;
    for (const UIPage& p : Pages) n += p.Groups.size();
    return n;
}

Result<UIItem> UIStack::TemplateToUIItem(const UITemplatePtr& t, Node* parent) {
    Result<Node*> spawned = Spawn(t);
    if (!spawned) return Fail(spawned.Error());
    Node* instance = *spawned;
    if (parent) instance->SetParent(parent, false);
    Canvas* canvas = nullptr;
    if (CreateCanvasPerObject) {
        // A reused instance may still carry the canvas added on an earlier opening.
        canvas = instance->GetComponent<Canvas>();
        // The engine hit-tests every canvas in drawing order, so no separate input raycaster is needed.
        if (!canvas) canvas = instance->AddComponent<Canvas>();
    }
    return UIItem::Make(t, instance, canvas);
}

UIGroupPtr UIStack::BuildGroup(const std::vector<UITemplatePtr>& templates) {
    auto g = std::make_shared<UIGroup>();
    g->Stack = this;
    Node* container = nullptr;
    if (CreateGroupObject) {
        container = GetNode()->CreateChild("Group");
        container->SetAnchors({0, 0}, {1, 1});
        container->SetPivot({0.5f, 0.5f});
        container->SetSizeDelta({0, 0});
        container->SetAnchoredPosition({0, 0});
        g->gameObject = NodeRef(container);
    }
    for (const UITemplatePtr& t : templates) {
        Result<UIItem> item = TemplateToUIItem(t, container);
        if (!item) {
            // Half a group is never shown: what was built goes, and the caller puts the stack back.
            for (UIItem& built : g->Items) Despawn(built.Instance.Get(), true);
            if (container) container->Destroy();
            return nullptr;
        }
        g->Items.push_back(std::move(*item));
    }
    OnUIGroupCreated(g);
    return g;
}

UIGroupPtr UIStack::Cover(const std::vector<UITemplatePtr>& templates, bool /*destroyBefore*/, const UIArgs& args) {
    if (!Pages.empty()) {
        // Paused while still active, then hidden; the whole page hears it, not just its top group.
        for (const UIGroupPtr& g : GroupsOf(Pages.back())) EachReceiver(g, [](IUIStackBehaviour& r) { r.OnUIPause(true); });
        SetPageActive(Pages.back(), false);
    }
    Pages.emplace_back();
    UIGroupPtr g = BuildGroup(templates);
    if (!g) {
        Pages.pop_back();
        if (!Pages.empty()) ResumeCovered();
        UpdateCanvasOrder();
        return nullptr;
    }
    // On the page before SendEnter, so a screen that opens another from OnUIShow puts it above
    // this group.
    Pages.back().Groups.push_back(g);
    UpdateCanvasOrder();
    SendEnter(g, args);
    return g;
}

UIGroupPtr UIStack::Overlay(const std::vector<UITemplatePtr>& templates, const UIArgs& args) {
    if (Pages.empty()) Pages.emplace_back();
    // Only the group directly below is paused; lower ones were paused when the next one was
    // overlaid.
    UIGroupPtr below = Pages.back().Groups.empty() ? nullptr : Pages.back().Groups.back();
    if (below) EachReceiver(below, [](IUIStackBehaviour& r) { r.OnUIPause(false); });
    UIGroupPtr g = BuildGroup(templates);
    if (!g) {
        if (Pages.back().Groups.empty()) Pages.pop_back();
        if (below) EachReceiver(below, [](IUIStackBehaviour& r) { r.OnUIResume(false); });
        return nullptr;
    }
    Pages.back().Groups.push_back(g);
    UpdateCanvasOrder();
    SendEnter(g, args);
    return g;
}

void UIStack::Leave(const UIGroupPtr& g, bool destroy) {
    EachReceiver(g, [](IUIStackBehaviour& r) { r.OnUIClose(); });
    for (const UIItem& item : g->Items) Despawn(item.Instance.Get(), destroy);
    // Last, because Despawn has by now moved kept instances from the container to the pool's node;
    // destroying it earlier would take them along.
    if (Node* c = g->gameObject.Get()) c->Destroy();
}

// Needs a page with at least one group. The group comes off first, so close callbacks see the
// stack without it, and `emptied` is read before they can change Pages.
bool UIStack::LeaveTop(bool destroy) {
    UIGroupPtr g = Pages.back().Groups.back();
    Pages.back().Groups.pop_back();
    bool emptied = Pages.back().Groups.empty();
    if (emptied) Pages.pop_back();
    Leave(g, destroy);
    return emptied;
}

// The page is activated first, so its screens are visible again when they hear the resume.
void UIStack::ResumeCovered() {
    SetPageActive(Pages.back(), true);
    for (const UIGroupPtr& g : GroupsOf(Pages.back())) EachReceiver(g, [](IUIStackBehaviour& r) { r.OnUIResume(true); });
}

// With pages [A] and [B, C], the first Back closes C and resumes B with false; the second closes
// B, drops its page, shows the first page again and resumes A with true. A third leaves the stack
// empty.
void UIStack::Back(bool destroy) {
    if (Pages.empty()) {
        Log::Error("没有任何界面可以回退");
        return;
    }
    bool emptied = LeaveTop(destroy);
    if (Pages.empty()) return;
    if (emptied) {
        ResumeCovered();
    } else if (!Pages.back().Groups.empty()) {
        EachReceiver(Pages.back().Groups.back(), [](IUIStackBehaviour& r) { r.OnUIResume(false); });
    }
    UpdateCanvasOrder();
}

// Closes groups until `group` is on top; groups passed on the way get no resume. With pages [A, B]
// and [C], BackTo(A) closes C and B, then A hears a resume with true, for its page coming back,
// and one with false, for B leaving. A group that is not on the stack, or null, empties it.
void UIStack::BackTo(const UIGroupPtr& group, bool destroy) {
    if (Pages.empty()) {
        Log::Error("fail");
        return;
    }
    bool uncovered = false;
    bool lastLeftGroups = false;  // the last removal left its page with groups
    while (!Pages.empty() && Pages.back().Groups.back() != group) {
        bool emptied = LeaveTop(destroy);
        if (Pages.empty()) return;
        uncovered = uncovered || emptied;
        lastLeftGroups = !emptied;
    }
    if (Pages.empty()) return;
    if (uncovered) ResumeCovered();
    if (lastLeftGroups && !Pages.back().Groups.empty())
        EachReceiver(Pages.back().Groups.back(), [](IUIStackBehaviour& r) { r.OnUIResume(false); });
    UpdateCanvasOrder();
}

// Only the top page is numbered, in opening order. With a base of 100 and an offset of 10, three
// instances get 100, 110 and 120; one that is inactive or has lost its canvas takes no number, so
// the next gets its place.
void UIStack::UpdateCanvasOrder() {
    if (!CreateCanvasPerObject || Pages.empty()) return;
    int base = BaseOrder();
    int k = 0;
    for (const UIGroupPtr& g : Pages.back().Groups)
        for (const UIItem& item : g->Items) {
            Node* n = item.Instance.Get();
            Canvas* c = item.LiveCanvas();
            if (!n || !c || !n->ActiveSelf()) continue;
            c->overrideSorting = true;
            c->sortingOrder = base + CanvasSortOffset * k++;
        }
}

}  // namespace ludo
