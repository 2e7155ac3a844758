#include "ui/fit/ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

float Aspect(Vector2 size) { return size.x > 0 ? size.y / size.x : 0; }

std::string Text(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Each of two bars sharing `spare` units, whole units; rounding noise of a screen of exactly the
// limiting aspect gives no bar rather than a one-unit sliver.
float BarSize(float spare) { return std::max(0.0f, std::ceil(spare / 2 - 1e-3f)); }

// Intersection; empty (zero size) when they do not overlap.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void PlaceBar(Node* bar, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 size) {
    bar->SetAnchors(anchorMin, anchorMax);
    bar->SetPivot(pivot);
    bar->SetAnchoredPosition({0, 0});
    bar->SetSizeDelta(size);
    bar->SetActive(true);
}

}  // namespace

void ScreenFit::Configure(Props& props) {
    Tall = props.Vec2("Tall", Tall);
    Wide = props.Vec2("Wide", Wide);
    BottomMargin = props.Bool("BottomMargin", BottomMargin);
    GameArea = props.NodeAt("GameArea");
    SafeArea = props.NodeAt("SafeArea");
    LeftEdge = props.NodeAt("LeftEdge");
    RightEdge = props.NodeAt("RightEdge");
    TopEdge = props.NodeAt("TopEdge");
    BottomEdge = props.NodeAt("BottomEdge");
}

ScreenFit::Fitting ScreenFit::Compute(Vector2 screen, Rect safeArea, Vector2 reference) const {
    Fitting f;
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    const float refW = reference.x, refH = reference.y;
    if (refH / refW < h / w) {  // taller than the design
        f.scale = refW / w;
        f.canvas = {w * f.scale, h * f.scale};
        const float t = Aspect(Tall);
        if (h / w >= t) {
            f.barsTopBottom = BarSize(f.canvas.y - t * f.canvas.x);
            f.gameArea = {f.canvas.x, t * f.canvas.x};
        } else {
            f.gameArea = f.canvas;
        }
    } else {
        f.scale = refH / h;
        f.canvas = {w * f.scale, h * f.scale};
        const float g = Aspect(Wide);
        if (h / w < g) {
            f.barsLeftRight = BarSize(f.canvas.x - f.canvas.y / g);
            f.gameArea = {f.canvas.y / g, f.canvas.y};
        } else {
            f.gameArea = f.canvas;
        }
    }

    Rect sys = safeArea;
    if (!BottomMargin && sys.y > 0) {
        sys.height += sys.y;
        sys.y = 0;
    }
    Rect safe{(sys.x - w / 2) * f.scale, (sys.y - h / 2) * f.scale, sys.width * f.scale, sys.height * f.scale};
    Rect area{-f.gameArea.x / 2, -f.gameArea.y / 2, f.gameArea.x, f.gameArea.y};
    f.safe = Intersect(safe, area);
    // A safe area outside the screen is the system's mistake: the whole game area is better than a
    // container of no size that shows nothing.
    if (f.safe.width <= 0 || f.safe.height <= 0) f.safe = area;
    if (f.safe.width >= refW && f.safe.height >= refH) {
        f.safeScale = {1, 1};
        f.safeSize = {f.safe.width, f.safe.height};
    } else {
        // Scaled down so the design fits in the tighter direction and fills the other.
        const float sx = f.safe.width / refW, sy = f.safe.height / refH;
        const float s = std::min(sx, sy);
        f.safeScale = {s, s};
        f.safeSize = sx < sy ? Vector2{refW, f.safe.height / s} : Vector2{f.safe.width / s, refH};
    }
    return f;
}

bool ScreenFit::Valid() const {
    if (!Canvas || !GameArea || !LeftEdge || !RightEdge || !TopEdge || !BottomEdge) return false;
    if (Aspect(Tall) < Aspect(Wide)) {
        Log::Error("ScreenFit: Tall rate < Wide rate!");
        return false;
    }
    return true;
}

void ScreenFit::Fit() {
    if (!Valid()) return;
    Engine& engine = *GetEngine();
    const ScreenInfo& screen = engine.Screen();
    const Vector2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    // The safe area is compared too: a notch that moves without a size change must still refit.
    if (size == lastSize && screen.safeArea == lastSafe_) return;
    lastSize = size;
    lastSafe_ = screen.safeArea;
    Log::Info("ScreenFit: " + std::to_string(screen.width) + " x " + std::to_string(screen.height));
    const Rect& s = screen.safeArea;
    Log::Info("SafeArea: (" + Text(s.x) + ", " + Text(s.y) + ", " + Text(s.width) + ", " + Text(s.height) + ")");
    Apply(Compute(size, screen.safeArea, engine.ReferenceResolution()));
}

void ScreenFit::Apply(const Fitting& f) {
    for (Node* bar : {LeftEdge, RightEdge, TopEdge, BottomEdge}) bar->SetActive(false);
    if (f.barsTopBottom > 0) {
        PlaceBar(TopEdge, {0, 1}, {1, 1}, {0.5f, 1}, {0, f.barsTopBottom});
        PlaceBar(BottomEdge, {0, 0}, {1, 0}, {0.5f, 0}, {0, f.barsTopBottom});
    }
    if (f.barsLeftRight > 0) {
        PlaceBar(LeftEdge, {0, 0}, {0, 1}, {0, 0.5f}, {f.barsLeftRight, 0});
        PlaceBar(RightEdge, {1, 0}, {1, 1}, {1, 0.5f}, {f.barsLeftRight, 0});
    }
    GameArea->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    GameArea->SetSizeDelta(f.gameArea);
    if (!SafeArea) return;
    // The safe rectangle is relative to the canvas centre; the container's parent may sit off it.
    Vector2 parentCentre;
    if (SafeArea->Parent() == GameArea) parentCentre = GameArea->AnchoredPosition();
    SafeArea->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    SafeArea->SetPivot({0.5f, 0.5f});
    SafeArea->SetAnchoredPosition(f.safe.Center() - parentCentre);
    SafeArea->SetLocalScale({f.safeScale.x, f.safeScale.y, 1});
    SafeArea->SetSizeDelta(f.safeSize);
}

void ScreenFit::Awake() {
    if (Engine* engine = GetEngine()) Canvas = &engine->Root();
}

void ScreenFit::OnEnable() {
    if (Engine* engine = GetEngine())
        listener_ = engine->ScreenChanged().Add([this](const ScreenInfo&) { Fit(); });
    Fit();
}

void ScreenFit::OnDisable() {
    if (Engine* engine = GetEngine(); engine && listener_) engine->ScreenChanged().Remove(listener_);
    listener_ = 0;
}

void RegisterScreenFit() {
    if (!IsBehaviourRegistered("ScreenFit")) RegisterBehaviour("ScreenFit", [] { return std::make_unique<ScreenFit>(); });
}

}  // namespace ludo
