/*
 * Runs an engine by hand, one frame at a time, under a manual clock, a manual Unix clock and a
 * seeded random source. Input helpers build events, inject them into the engine and then step, so
 * their effect can be read as soon as they return. A step moves both clocks first and ticks the
 * engine afterwards, so a frame sees its own end time. Reading helpers look the node up by path at
 * the time of the call; those that return an optional leave it empty when the node or its
 * component is missing.
 */
#include "engine/headless/HeadlessDriver.h"

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace ludo {

// The previous sources are saved before the driver's own go in, and the engine is built last so
// that its construction already runs under manual time.
HeadlessDriver::HeadlessDriver(int width, int height, uint64_t seed)
    : backend_(width, height),
      clock_(0),
      unix_(1'700'000'000'000LL),
      random_(seed),
      prevClock_(&TimeSources::Clock()),
      prevUnix_(&TimeSources::Unix()),
      prevRandom_(&TimeSources::Random()) {
    TimeSources::SetClock(&clock_);
    TimeSources::SetUnix(&unix_);
    TimeSources::SetRandom(&random_);
    engine_ = std::make_unique<Engine>(backend_);
}

// The engine goes first, while the sources it ran with are still installed. Nested drivers have to
// end in reverse order of creation, because each puts back the pointers it found.
HeadlessDriver::~HeadlessDriver() {
    engine_.reset();
    TimeSources::SetClock(prevClock_);
    TimeSources::SetUnix(prevUnix_);
    TimeSources::SetRandom(prevRandom_);
}

// Zero or negative seconds still tick the engine once, with both clocks standing still.
void HeadlessDriver::StepSeconds(double seconds) {
    if (seconds > 0) {
        clock_.Advance(seconds);
        unix_.AdvanceMs(static_cast<int64_t>(std::llround(seconds * 1000)));
    }
    engine_->Tick();
}

void HeadlessDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) StepSeconds(frameTime_);
}

void HeadlessDriver::RunFor(double seconds) {
    // Work from the target time so that rounding does not add up over many frames.
    double end = clock_.Now() + seconds;
    while (clock_.Now() < end - 1e-12) {
        double left = end - clock_.Now();
        // The small factor accepts a remainder of one frame plus rounding error as the last frame,
        // so no sliver of a frame follows. RunFor(0.04) at 60 frames a second runs two full frames
        // and a third of about 0.0067 s, for which the Unix clock moves 7 ms.
        if (left <= frameTime_ * 1.0000001) {
            clock_.Set(end);
            unix_.AdvanceMs(static_cast<int64_t>(std::llround(left * 1000)));
            engine_->Tick();
            break;
        }
        StepSeconds(frameTime_);
    }
}

// The predicate is tested once more after the last frame, before the timeout is judged, and a
// timeout of 0 tests it without running a frame. Frames are not shortened here, so the clock may
// end up to a frame past the timeout.
bool HeadlessDriver::RunUntil(const std::function<bool()>& pred, double timeout) {
    double end = clock_.Now() + timeout;
    while (true) {
        if (pred()) return true;
        if (clock_.Now() >= end - 1e-12) return false;
        StepSeconds(frameTime_);
    }
}

void HeadlessDriver::TapAt(Vector2 px) {
    InputEvent down;
    down.type = InputEventType::PointerDown;
    down.position = px;
    InputEvent up = down;
    up.type = InputEventType::PointerUp;
    engine_->InjectEvent(down);
    engine_->InjectEvent(up);
    Step(1);
}

bool HeadlessDriver::Tap(std::string_view path) {
    auto p = ScreenPointOf(path);
    if (!p || !IsShown(path)) return false;
    TapAt(*p);
    return true;
}

bool HeadlessDriver::Tap(Node* node) {
    if (!node || !node->ActiveInHierarchy()) return false;
    Rect r = node->LocalRect();
    TapAt(engine_->WorldToScreen(node->WorldMatrix().Apply(r.Center())));
    return true;
}

// A drag takes steps + 2 frames: one for the press, one for each move and one for the release.
// From x = 0 to 100 in 5 steps the moves land on 20, 40, 60, 80 and 100.
void HeadlessDriver::Drag(Vector2 from, Vector2 to, int steps) {
    InputEvent e;
    e.type = InputEventType::PointerDown;
    e.position = from;
    engine_->InjectEvent(e);
    Step(1);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        e.type = InputEventType::PointerMove;
        float t = static_cast<float>(i) / static_cast<float>(steps);
        e.position = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        engine_->InjectEvent(e);
        Step(1);
    }
    e.type = InputEventType::PointerUp;
    e.position = to;
    engine_->InjectEvent(e);
    Step(1);
}

void HeadlessDriver::PressKey(Key key, bool shift) {
    InputEvent e;
    e.type = InputEventType::KeyDown;
    e.key = key;
    e.shift = shift;
    engine_->InjectEvent(e);
    e.type = InputEventType::KeyUp;
    engine_->InjectEvent(e);
    Step(1);
}

void HeadlessDriver::TypeText(std::string_view utf8) { InjectTextAndStep(InputEventType::Text, utf8); }

void HeadlessDriver::Compose(std::string_view utf8) { InjectTextAndStep(InputEventType::Composition, utf8); }

void HeadlessDriver::InjectTextAndStep(InputEventType type, std::string_view utf8) {
    InputEvent e;
    e.type = type;
    e.text = std::string(utf8);
    engine_->InjectEvent(e);
    Step(1);
}

void HeadlessDriver::SetAcceleration(Vector3 g) {
    InputEvent e;
    e.type = InputEventType::Acceleration;
    e.acceleration = g;
    engine_->InjectEvent(e);
    Step(1);
}

void HeadlessDriver::LoseFocus() { InjectAndStep(InputEventType::FocusLost); }

void HeadlessDriver::GainFocus() { InjectAndStep(InputEventType::FocusGained); }

// The backend gets the new size before the event goes in, so the engine can read it while handling
// the resize. The safe area is reset to the full screen; the other screen values are kept.
void HeadlessDriver::Resize(int width, int height) {
    ScreenInfo s = backend_.GetScreen();
    s.width = width;
    s.height = height;
    s.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    backend_.SetScreen(s);
    InjectAndStep(InputEventType::Resize);
}

void HeadlessDriver::InjectAndStep(InputEventType type) {
    InputEvent e;
    e.type = type;
    engine_->InjectEvent(e);
    Step(1);
}

void HeadlessDriver::RequestQuit() { InjectAndStep(InputEventType::Quit); }

Node* HeadlessDriver::Find(std::string_view path) const { return engine_->Find(path); }

bool HeadlessDriver::IsShown(std::string_view path) const {
    Node* n = Find(path);
    return n && n->ActiveInHierarchy();
}

// The node's own Text wins over its InputField, and a Text below the node comes last, which lets a
// labelled button be read by the button's path.
std::optional<std::string> HeadlessDriver::TextOf(std::string_view path) const {
    Node* n = Find(path);
    if (!n) return std::nullopt;
    if (auto* t = n->GetComponent<Text>()) return t->GetText();
    if (auto* f = n->GetComponent<InputField>()) return f->GetText();
    if (auto* t = n->GetComponentInChildren<Text>(true)) return t->GetText();
    return std::nullopt;
}

std::optional<std::string> HeadlessDriver::SpriteOf(std::string_view path) const {
    Node* n = Find(path);
    auto* img = n ? n->GetComponent<Image>() : nullptr;
    if (!img) return std::nullopt;
    if (!img->PictureFile().empty()) return img->PictureFile();
    return img->AtlasName() + ":" + img->SpriteName();
}

std::optional<float> HeadlessDriver::FillOf(std::string_view path) const {
    Node* n = Find(path);
    auto* img = n ? n->GetComponent<Image>() : nullptr;
    if (!img) return std::nullopt;
    return img->FillAmount();
}

std::optional<Color> HeadlessDriver::ColorOf(std::string_view path) const {
    Node* n = Find(path);
    auto* g = n ? n->GetComponent<Graphic>() : nullptr;
    if (!g) return std::nullopt;
    return g->color;
}

std::optional<Vector3> HeadlessDriver::WorldPositionOf(std::string_view path) const {
    Node* n = Find(path);
    if (!n) return std::nullopt;
    return n->Position();
}

std::optional<Vector2> HeadlessDriver::ScreenPointOf(std::string_view path) const {
    Node* n = Find(path);
    if (!n) return std::nullopt;
    Rect r = n->LocalRect();
    return engine_->WorldToScreen(n->WorldMatrix().Apply(r.Center()));
}

namespace {
// Component kinds are tested in this order and the first match is printed; other kinds leave no
// trace. A node at depth 2 is indented by 4 spaces.
void DumpNode(const Node* n, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += n->Name();
    // This is the node's own switch: children of an inactive node carry no mark unless they are
    // off themselves.
    if (!n->ActiveSelf()) out += " [off]";
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
        const Component* c = n->ComponentAt(i);
        if (auto* t = dynamic_cast<const Text*>(c)) {
            out += " Text(\"" + t->GetText() + "\")";
        } else if (auto* img = dynamic_cast<const Image*>(c)) {
            out += " Image(" + (img->PictureFile().empty() ? img->AtlasName() + ":" + img->SpriteName() : img->PictureFile()) + ")";
        } else if (dynamic_cast<const Button*>(c)) {
            out += " Button";
        } else if (auto* tg = dynamic_cast<const Toggle*>(c)) {
            out += tg->IsOn() ? " Toggle(on)" : " Toggle(off)";
        } else if (auto* f = dynamic_cast<const InputField*>(c)) {
            out += " InputField(\"" + f->GetText() + "\")";
        }
    }
    out += '\n';
    for (size_t i = 0; i < n->ChildCount(); ++i) DumpNode(n->Child(i), depth + 1, out);
}
}  // namespace

std::string HeadlessDriver::Dump(std::string_view path) const {
    const Node* n = path.empty() ? &engine_->Root() : Find(path);
    std::string out;
    if (n) DumpNode(n, 0, out);
    return out;
}

// The result may be another node that covers this one.
Node* HeadlessDriver::HitAt(std::string_view path) {
    auto p = ScreenPointOf(path);
    return p ? engine_->HitTest(*p) : nullptr;
}

}  // namespace ludo
