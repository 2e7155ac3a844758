/*
 * Takes one snapshot of the node tree when built: the constructor starts Walk, which carries
 * fading and clipping down from parent to child and records the nodes that show in nodes_. Texts,
 * Find and ToJson then read that list, so a scene built before a frame knows nothing of what the
 * frame changed. Find goes back to the live tree only to explain why nothing matched. The pointers
 * handed out lead into nodes_ and last no longer than the scene.
 */
#include "app/script/ScriptScene.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/json/JToken.h"

namespace ludo {
namespace {

constexpr float kFadedOut = 0.001f;  // the engine draws and hits nothing fainter

// Rectangles that don't meet give a size of 0, not a negative one: x ranges 0..10 and 20..25 give
// x0 = 20, x1 = 10 and so width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Touching counts: a node of no size on the screen's edge is still there.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Takes the minimum and maximum over all four corners because a rotated node has no fixed top-left
// one. The huge starting values are replaced by the first corner.
Rect ScreenRect(const Engine& engine, const Node& n) {
    Vector2 corners[4];
    n.WorldCorners(corners);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2 c : corners) {
        Vector2 p = engine.WorldToScreen(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Two decimals, so 33.333 becomes 33.33. Rounding in double keeps the float's stray digits out of
// the JSON.
double Round(float v) { return std::round(static_cast<double>(v) * 100) / 100; }

}  // namespace

// The root is not recorded and paths begin below it, but its own group still fades everything.
ScriptScene::ScriptScene(Engine& engine) : engine_(engine) {
    Node& root = engine.Root();
    float alpha = 1;
    if (auto* g = root.GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) alpha = g->alpha;
    if (alpha <= kFadedOut) return;
    for (size_t i = 0; i < root.ChildCount(); ++i) Walk(root.Child(i), "", alpha, false, {});
}

// An inactive or faded node ends its whole branch, while one that is merely off screen or clipped
// is only left out of the list: its children may lie outside its rectangle and still show. The
// state is passed by value, so siblings don't affect each other.
void ScriptScene::Walk(Node* n, const std::string& parentPath, float alpha, bool clipped, Rect clip) {
    if (!n->ActiveInHierarchy() || n->IsDestroyed()) return;
    // Nested groups multiply: 0.5 inside 0.5 leaves 0.25.
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) alpha *= g->alpha;
    if (alpha <= kFadedOut) return;
    std::string path = parentPath.empty() ? n->Name() : parentPath + "/" + n->Name();
    Rect rect = ScreenRect(engine_, *n);
    if (auto* m = n->GetComponent<RectMask>(); m && m->IsActiveAndEnabled()) {
        clip = clipped ? Intersect(clip, rect) : rect;
        clipped = true;
    }
    const ScreenInfo& s = engine_.Screen();
    Rect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    if (Overlaps(rect, screen) && (!clipped || Overlaps(rect, clip))) {
        ShownNode& shown = nodes_.emplace_back();
        shown.node = n;
        shown.path = path;
        shown.rect = rect;
        // The text's own colour fades on top of the groups. A node with invisible text is still
        // listed, just without text.
        if (auto* t = n->GetComponent<Text>(); t && t->IsActiveAndEnabled() && !t->GetText().empty() && t->color.a * alpha > kFadedOut) {
            shown.hasText = true;
            shown.text = t->GetText();
        }
        // A label inside a button reports the button's state. Without a control above it, the
        // first group on the way up that is not interactable disables the node.
        if (auto* sel = n->GetComponentInParent<Selectable>()) {
            shown.enabled = sel->IsInteractable();
        } else {
            for (Node* p = n; p && shown.enabled; p = p->Parent())
                if (auto* g = p->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled() && !g->interactable) shown.enabled = false;
        }
    }
    // A node is recorded before its children, which gives the tree order that Find's nth counts
    // in.
    for (size_t i = 0; i < n->ChildCount(); ++i) Walk(n->Child(i), path, alpha, clipped, clip);
}

std::vector<const ShownNode*> ScriptScene::Texts() const {
    std::vector<const ShownNode*> out;
    for (const ShownNode& n : nodes_)
        if (n.hasText) out.push_back(&n);
    return out;
}

// Matches whole names only: "Button" fits "Menu/Button" but not "Menu/OkButton", where a "k"
// stands before it. The size check must come first, or the subtraction below would wrap.
bool ScriptScene::PathMatches(std::string_view path, std::string_view suffix) {
    if (suffix.empty() || suffix.size() > path.size()) return false;
    if (path.substr(path.size() - suffix.size()) != suffix) return false;
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

Result<const ShownNode*> ScriptScene::Find(std::string_view path, int nth) const {
    std::vector<const ShownNode*> hits;
    for (const ShownNode& n : nodes_)
        if (PathMatches(n.path, path)) hits.push_back(&n);
    // With no hits at all, even an nth request falls through to the explanation at the end.
    if (nth > 0 && !hits.empty()) {
        if (static_cast<size_t>(nth) <= hits.size()) return hits[nth - 1];
        return Fail("only " + std::to_string(hits.size()) + " shown nodes match " + std::string(path));
    }
    if (hits.size() == 1) return hits.front();
    if (hits.size() > 1) {
        std::string list;
        for (size_t i = 0; i < hits.size() && i < 5; ++i) list += (i ? ", " : "") + hits[i]->path;
        if (hits.size() > 5) list += ", ...";
        return Fail(std::to_string(hits.size()) + " shown nodes match " + std::string(path) + ": " + list +
                    " (give more of the path)");
    }
    // Say whether it exists at all: a hidden node and a misspelt one need different fixes.
    std::vector<Node*> stack;
    for (size_t i = 0; i < engine_.Root().ChildCount(); ++i) stack.push_back(engine_.Root().Child(i));
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        std::string full = n->Path();
        // Drops the root's name and its slash, so "Root/Menu/Ok" becomes "Menu/Ok", the form Walk
        // builds.
        full.erase(0, engine_.Root().Name().size() + 1);
        if (PathMatches(full, path)) return Fail(full + " is not shown");
        for (size_t i = 0; i < n->ChildCount(); ++i) stack.push_back(n->Child(i));
    }
    return Fail("no node " + std::string(path));
}

std::string ScriptScene::ToJson(Vector2 pixelsPerPoint) const {
    // A scale of zero or less counts as 1, which avoids dividing by it. At a scale of 2, x = 300
    // pixels is written as 150.
    float kx = pixelsPerPoint.x > 0 ? pixelsPerPoint.x : 1, ky = pixelsPerPoint.y > 0 ? pixelsPerPoint.y : 1;
    JObjectPtr doc = JObject::New();
    JObjectPtr screen = JObject::New();
    screen->Add("width", Round(static_cast<float>(engine_.Screen().width) / kx));
    screen->Add("height", Round(static_cast<float>(engine_.Screen().height) / ky));
    doc->Add("screen", screen);
    JArrayPtr nodes = JArray::New();
    for (const ShownNode& n : nodes_) {
        JObjectPtr o = JObject::New();
        o->Add("path", n.path);
        if (n.hasText) o->Add("text", n.text);
        JArrayPtr r = JArray::New();
        r->Add(Round(n.rect.x / kx));
        r->Add(Round(n.rect.y / ky));
        r->Add(Round(n.rect.width / kx));
        r->Add(Round(n.rect.height / ky));
        o->Add("rect", r);
        o->Add("enabled", n.enabled);
        nodes->Add(o);
    }
    doc->Add("nodes", nodes);
    return doc->ToFormatString();
}

}  // namespace ludo
