#include "engine/ui/KeyNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

namespace ludo {

namespace {

// World bounding box of a node's rectangle.
struct Box {
    float x0, y0, x1, y1;
    float Cx() const { return (x0 + x1) / 2; }
    float Cy() const { return (y0 + y1) / 2; }
};

Box BoxOf(const Node& n) {
    Vector2 c[4];
    n.WorldCorners(c);
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (auto& p : c) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}

// The gap between two intervals, 0 when they overlap.
float Gap(float a0, float a1, float b0, float b1) { return std::max(0.f, std::max(a0, b0) - std::min(a1, b1)); }

// The control a tap at `hit` would press: the first Selectable at or above it.
Node* ControlAt(Node* hit) {
    for (Node* n = hit; n; n = n->Parent())
        if (auto* s = n->GetComponent<Selectable>(); s && s->IsActiveAndEnabled()) return n;
    return nullptr;
}

}  // namespace

KeyNavigator::KeyNavigator(Engine& engine) : engine_(&engine) {}

KeyNavigator::~KeyNavigator() {
    if (Node* m = mark_.Get()) engine_->QueueDestroy(m);
}

void KeyNavigator::SetMarkColor(Color color) { markColor_ = color; }

void KeyNavigator::SetScope(std::vector<Node*> roots, std::vector<Node*> left) {
    scope_.clear();
    left_.clear();
    for (Node* r : roots)
        if (r) scope_.emplace_back(r);
    for (Node* r : left)
        if (r) left_.emplace_back(r);
}

bool KeyNavigator::InScope(const Node* n) const {
    auto under = [n](const NodeRef& r) {
        const Node* root = r.Get();
        return root && n->IsChildOf(root);
    };
    return std::any_of(scope_.begin(), scope_.end(), under) && std::none_of(left_.begin(), left_.end(), under);
}

Node* KeyNavigator::Focused() const {
    Node* n = focused_.Get();
    return n && n->ActiveInHierarchy() && InScope(n) ? n : nullptr;
}

namespace {

// Reading order of boxes: rows from the top, each row from the left. A box joins the row above it
// when it overlaps the row's height by half its own or half the row's first box (a small badge
// beside a tall icon is in the icon's row). Equal boxes keep their order.
template <class T, class BoxOfT>
void SortForReading(std::vector<T>& items, BoxOfT box) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return box(a).y1 > box(b).y1; });
    std::vector<int> rows;
    int row = -1;
    float rowTop = 0, rowBottom = 0, firstHeight = 0;
    for (const T& item : items) {
        const Box b = box(item);
        float overlap = std::min(b.y1, rowTop) - std::max(b.y0, rowBottom);
        if (row < 0 || overlap < 0.5f * std::min(b.y1 - b.y0, firstHeight)) {
            ++row;
            rowTop = b.y1;
            rowBottom = b.y0;
            firstHeight = b.y1 - b.y0;
        } else {
            rowBottom = std::min(rowBottom, b.y0);
        }
        rows.push_back(row);
    }
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return rows[a] != rows[b] ? rows[a] < rows[b] : box(items[a]).Cx() < box(items[b]).Cx();
    });
    std::vector<T> sorted;
    for (size_t i : order) sorted.push_back(items[i]);
    items = std::move(sorted);
}

}  // namespace

std::vector<KeyNavigator::Entry> KeyNavigator::Entries() {
    std::vector<Selectable*> all;
    for (const NodeRef& r : scope_) {
        Node* root = r.Get();
        if (!root || !root->ActiveInHierarchy()) continue;
        std::vector<Selectable*> found;
        root->GetComponentsInChildren<Selectable>(found);
        for (Selectable* s : found)
            if (s->IsInteractable() && InScope(s->GetNode())) all.push_back(s);
    }
    // Reachable: a tap at the control's centre, on the screen, would press it; a list's cell while the
    // list can be tapped.
    std::vector<Vector2> points;
    std::vector<Node*> lists;
    for (Selectable* s : all) {
        auto* list = s->GetNode()->Parent() ? s->GetNode()->Parent()->GetComponentInParent<ScrollList>() : nullptr;
        Node* probe = list ? list->GetNode() : s->GetNode();
        lists.push_back(list ? probe : nullptr);
        points.push_back(engine_->ScreenRect(*probe).Center());
    }
    std::vector<Node*> hits;
    engine_->HitTest(points, hits);
    std::vector<Entry> out;
    const ScreenInfo& screen = engine_->Screen();
    const Rect onScreen{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    for (size_t i = 0; i < all.size(); ++i) {
        Node* n = all[i]->GetNode();
        bool reachable = lists[i] ? hits[i] && hits[i]->IsChildOf(lists[i]) : ControlAt(hits[i]) == n;
        reachable = reachable && onScreen.Contains(points[i]);
        if (reachable) out.push_back({all[i], lists[i]});
    }
    // The cells of a list come together, in their own reading order, where the list stands.
    SortForReading(out, [](const Entry& e) { return BoxOf(*e.control->GetNode()); });
    SortForReading(out, [](const Entry& e) { return BoxOf(e.list ? *e.list : *e.control->GetNode()); });
    return out;
}

std::vector<Selectable*> KeyNavigator::Controls() {
    std::vector<Selectable*> out;
    for (const Entry& e : Entries()) out.push_back(e.control);
    return out;
}

void KeyNavigator::MoveFocus(Move move) {
    std::vector<Entry> controls = Entries();
    if (controls.empty()) {
        SetFocused(nullptr, false);
        return;
    }
    const int n = static_cast<int>(controls.size());
    Node* cur = Focused();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (controls[static_cast<size_t>(i)].control->GetNode() == cur) at = i;
    const bool forward = move == Move::Next || move == Move::Down || move == Move::Right;
    int to = -1;
    if (at < 0) {
        to = forward ? 0 : n - 1;
    } else if (move == Move::Next || move == Move::Previous) {
        // A list is one stop: Tab leaves it for the control after it (before it, Shift+Tab).
        const Node* list = controls[static_cast<size_t>(at)].list;
        to = at;
        do to = (to + (forward ? 1 : -1) + n) % n;
        while (list && to != at && controls[static_cast<size_t>(to)].list == list);
    } else {
        // The nearest that way, no more to the side than ahead: distance along the arrow plus the
        // sideways gap weighed more, so a control in line wins over a closer one off to the side.
        // Cells of another list count only while in its sight (the rest lie wherever it scrolled them).
        const bool vertical = move == Move::Up || move == Move::Down;
        const float sign = move == Move::Up || move == Move::Right ? 1.f : -1.f;
        const Box from = BoxOf(*cur);
        const Node* ownList = controls[static_cast<size_t>(at)].list;
        const float reach = 0.25f * (vertical ? from.y1 - from.y0 : from.x1 - from.x0);
        float best = 1e30f;
        for (int i = 0; i < n; ++i) {
            if (i == at) continue;
            const Entry& c = controls[static_cast<size_t>(i)];
            const Box b = BoxOf(*c.control->GetNode());
            if (c.list && c.list != ownList) {
                const Box port = BoxOf(*c.list);
                if (b.Cy() < port.y0 || b.Cy() > port.y1) continue;
            }
            float along = sign * (vertical ? b.Cy() - from.Cy() : b.Cx() - from.Cx());
            if (along <= reach) continue;
            float gap = vertical ? Gap(from.x0, from.x1, b.x0, b.x1) : Gap(from.y0, from.y1, b.y0, b.y1);
            if (gap > along) continue;
            float off = std::fabs(vertical ? b.Cx() - from.Cx() : b.Cy() - from.Cy());
            float score = along + 3 * gap + 0.1f * off;
            if (score < best) {
                best = score;
                to = i;
            }
        }
        if (to < 0) to = (at + (forward ? 1 : -1) + n) % n;
    }
    // Tab into a list comes to its chosen cell (the one switched on), else to its first.
    const Node* into = controls[static_cast<size_t>(to)].list;
    const bool tab = move == Move::Next || move == Move::Previous;
    if (tab && into && (at < 0 || controls[static_cast<size_t>(at)].list != into)) {
        int first = -1, chosen = -1;
        for (int i = 0; i < n; ++i) {
            const Entry& c = controls[static_cast<size_t>(i)];
            if (c.list != into) continue;
            if (first < 0) first = i;
            auto* t = dynamic_cast<Toggle*>(c.control);
            if (chosen < 0 && t && t->IsOn()) chosen = i;
        }
        to = chosen >= 0 ? chosen : first;
    }
    SetFocused(controls[static_cast<size_t>(to)].control->GetNode(), true);
}

void KeyNavigator::SetFocused(Node* node, bool marked) {
    Node* old = focused_.Get();
    if (old && old != node) {
        if (auto* field = old->GetComponent<InputField>()) field->Unfocus();
    }
    focused_ = NodeRef(node);
    marked_ = node && marked;
    if (node && marked) {
        // A field the keyboard comes to takes the typing at once.
        if (auto* field = node->GetComponent<InputField>(); field && !field->IsFocused()) field->Focus();
        ScrollIntoView(node);
    }
    ShowMark();
}

void KeyNavigator::Forget() {
    focused_ = NodeRef();
    marked_ = false;
    ShowMark();
}

void KeyNavigator::Press() {
    Node* n = Focused();
    if (!n) return;
    auto* s = n->GetComponent<Selectable>();
    if (!s || !s->IsInteractable()) return;
    marked_ = true;
    ShowMark();
    s->OnSubmit();
}

namespace {

// A frame of four bars of `thickness` just inside the node's rectangle.
void AddFrame(Engine& engine, Node* parent, float thickness, Color color) {
    struct Bar {
        const char* name;
        Vector2 min, max, pivot, size;
    };
    const Bar bars[] = {
        {"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, thickness}},
        {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, thickness}},
        {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {thickness, 0}},
        {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {thickness, 0}},
    };
    for (const Bar& b : bars) {
        Node* n = engine.CreateNode(b.name, parent);
        n->SetAnchors(b.min, b.max);
        n->SetPivot(b.pivot);
        n->SetSizeDelta(b.size);
        auto* img = n->AddComponent<Image>();
        img->color = color;
        img->raycastTarget = false;
    }
}

}  // namespace

void KeyNavigator::ShowMark() {
    Node* target = marked_ ? Focused() : nullptr;
    Node* mark = mark_.Get();
    if (!target) {
        if (mark) mark->SetActive(false);
        return;
    }
    if (!mark) {
        // A light ring on a dark edge reads on light and dark screens alike, and looks like no
        // picture of the game (a selected cell keeps its own mark).
        mark = engine_->CreateNode("FocusMark", target);
        mark->AddComponent<LayoutElement>()->ignoreLayout = true;
        AddFrame(*engine_, mark, 14, Color(0, 0, 0, 0.6f));
        Node* inner = engine_->CreateNode("Ring", mark);
        inner->SetAnchors({0, 0}, {1, 1});
        inner->SetSizeDelta({-6, -6});
        AddFrame(*engine_, inner, 8, markColor_);
        mark_ = NodeRef(mark);
    }
    mark->SetParent(target);
    mark->SetAnchors({0, 0}, {1, 1});
    mark->SetAnchoredPosition({0, 0});
    mark->SetSizeDelta({24, 24});
    mark->SetAsLastSibling();
    mark->SetActive(true);
}

void KeyNavigator::ScrollIntoView(Node* n) {
    Node* parent = n->Parent();
    auto* list = parent ? parent->GetComponentInParent<ScrollList>() : nullptr;
    Node* content = list ? list->content.Get() : nullptr;
    if (!content) return;
    Node* view = list->GetNode();
    float range = content->Size().y - view->Size().y;
    if (range <= 0) return;
    // World distances to the list's own units.
    float scale = view->LossyScale().y;
    if (scale <= 0) return;
    const Box cell = BoxOf(*n), port = BoxOf(*view);
    float position = list->VerticalPosition();
    if (cell.y1 > port.y1) position -= (cell.y1 - port.y1) / scale / range;
    else if (cell.y0 < port.y0) position += (port.y0 - cell.y0) / scale / range;
    list->SetVerticalPosition(position);
}

void KeyNavigator::Update() {
    const Input& in = engine_->GetInput();
    // The pointer takes over: the mark goes (a field being edited goes on with its edit).
    if (in.PointerPressed()) Forget();
    // A field the player tapped is where the keys go on from.
    if (auto* field = dynamic_cast<InputField*>(engine_->Focused())) {
        Node* fn = field->GetNode();
        if (fn != focused_.Get() && InScope(fn)) {
            focused_ = NodeRef(fn);
            marked_ = false;
            ShowMark();
        }
    }
    if (focused_.Get() && !Focused()) Forget();
    if (in.GetKeyDown(Key::Tab)) MoveFocus(in.Shift() ? Move::Previous : Move::Next);
    else if (in.GetKeyDown(Key::Down)) MoveFocus(Move::Down);
    else if (in.GetKeyDown(Key::Up)) MoveFocus(Move::Up);
    else if (in.GetKeyDown(Key::Right)) MoveFocus(Move::Right);
    else if (in.GetKeyDown(Key::Left)) MoveFocus(Move::Left);
    else if (in.GetKeyDown(Key::Enter) || in.GetKeyDown(Key::Space)) Press();
}

}  // namespace ludo
