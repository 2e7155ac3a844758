/*
 * Runs the frame loop of a node scene. Each Tick reads input, fires due tasks and tweens, starts
 * and updates components, lays out, carries out queued destroys, switches scene if asked, then has
 * the backend render. Hooks may change the scene at nearly any point, so destruction goes through
 * queues and lists are walked by index or as copies. Hit testing and drawing share one tree walk,
 * which keeps what takes a tap in step with what is seen. Coordinates pass between pixels, with y
 * down, and world units centred on the screen, with y up.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Layout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutComponent.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"

namespace ludo {

namespace {
// Measured in screen pixels, not layout units: at 2 units per pixel a drag begins after 24 units
// of movement.
constexpr float kDragThresholdPx = 12;
// Caps the rounds in RunTimers, so tasks that keep starting tasks due at once cannot hang the
// frame. What is left waits for the next Tick.
constexpr int kMaxTimerRounds = 64;
// Shared by every Engine in the process; empty means the PlayerPrefs folder is used.
std::string g_dataPath;

bool Has(const std::vector<Key>& v, Key k) { return std::find(v.begin(), v.end(), k) != v.end(); }
}  // namespace

// The down and up lists last one frame, since ProcessInput clears them. A key that the focused
// text field used is missing here, though GetKey still reports it as held.
bool Input::GetKeyDown(Key key) const { return Has(down_, key); }
bool Input::GetKeyUp(Key key) const { return Has(up_, key); }
bool Input::GetKey(Key key) const { return Has(held_, key); }

Engine::Engine(Backend& backend) : backend_(&backend) {
    // The clock is a pair of plain functions plus this pointer, so the engine must stay at the
    // same address for as long as the scheduler and tweens exist.
    const EngineClock clock{[](const void* e) { return static_cast<const Engine*>(e)->Time(); },
                            [](const void* e) { return static_cast<const Engine*>(e)->frame_; }, this};
    tasks_ = std::make_unique<Scheduler>(clock);
    tweens_ = std::make_unique<TweenManager>(clock);
    audio_ = std::make_unique<Audio>(backend);
    startTime_ = TimeSources::Clock().Now();
    frameTime_ = startTime_;
    root_ = Node::Create("Canvas");
    // Set by hand before AddComponent, so the canvas is attached to a node that already belongs to
    // an engine. RefreshScreen comes last because it sizes this root.
    root_->engine_ = this;
    root_->AddComponent<Canvas>();
    RefreshScreen();
}

// Tears down the root directly, as QueueDestroy refuses it. Hooks run parents first over the whole
// tree, and only then are nodes freed, so a hook can still reach other nodes and their components.
Engine::~Engine() {
    // Behaviours get their OnDisable/OnDestroy while the services still exist.
    root_->destroyed_ = true;
    ++Node::destroyEpoch_;
    std::vector<Node*> order;
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        // Children are pushed last to first so that the stack hands them back in their normal
        // order.
        for (size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i]);
    }
    for (Node* n : order)
        for (auto& c : n->components_) {
            if (c->destroyed_) continue;
            const bool live = c->Live();
            c->MarkDestroyed();
            ++n->componentVersion_;
            if (live) {
                c->live_ = false;
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
        }
    // These lists hold raw pointers into the tree, so they are emptied before the nodes are freed.
    updaters_.clear();
    startComponents_.clear();
    root_->SetEngineRecursive(nullptr);
    root_.reset();
    tweens_->KillAll(false);
}

Node* Engine::CreateNode(std::string name, Node* parent) { return (parent ? parent : root_.get())->CreateChild(std::move(name)); }

double Engine::RealtimeSinceStartup() const { return TimeSources::Clock().Now() - startTime_; }

// ---------------------------------------------------------------- frame

void Engine::Tick() {
    double now = TimeSources::Clock().Now();
    // A clock that steps back gives a zero delta and leaves frameTime_ where it was. With
    // frameTime_ at 10.0, a reading of 9.5 gives 0, and a following 10.2 gives 0.2.
    deltaTime_ = std::max(0.0, now - frameTime_);
    frameTime_ = std::max(frameTime_, now);
    ++frame_;
    inTick_ = true;
    ProcessInput();
    RunTimers(frameTime_ - startTime_);
    RunUpdates();
    RunLayout();
    // Destroys run after all game code but before drawing, so a node destroyed in this frame is
    // already gone from its picture.
    RunDestroys();
    // Switching here means no update or layout of the old scene is under way. The new scene is
    // drawn in this same frame, before RunUpdates has started or updated its components.
    if (!pendingScene_.empty()) SwitchScene();
    if (backend_->NeedsDrawList()) {
        BuildDrawList();
        drawListStale_ = false;
    } else {
        drawListStale_ = true;
    }
    backend_->Render(drawList_);
    inTick_ = false;
}

// Takes the time since the engine started, not the raw clock value. A task started by a tween and
// already due is caught by the HasDue check and gets another round.
void Engine::RunTimers(double now) {
    // Tasks and tweens may start each other; run until nothing more falls due in this frame.
    // Tweens are brought up to each task's moment first, so a task sees the scene as it is then.
    const std::function<void(double)> bringTweensTo = [this](double t) { tweens_->Advance(t); };
    for (int round = 0; round < kMaxTimerRounds; ++round) {
        tasks_->RunDue(now, bringTweensTo);
        tweens_->Advance(now);
        if (!tasks_->HasDue(now)) break;
    }
}

// Needs exactly one call per change: a repeated call would list a layout twice or upset the canvas
// count, which decides whether drawing takes the single-layer path.
void Engine::OnRoleLive(Component* c, bool live) {
    if (c->role_ == Component::RoleCanvas) liveCanvases_ += live ? 1 : -1;
    if (c->role_ == Component::RoleLayout) {
        if (live)
            layoutComponents_.push_back(c);
        else
            std::erase(layoutComponents_, c);
    }
}

void Engine::RunUpdates() {
    // Start runs once, before the first Update, for components that were live at the frame's start.
    size_t n = startComponents_.size();
    // Goes by index up to the starting size, because Start may add components and make the vector
    // move its storage. The second bound covers a list that shrinks meanwhile.
    for (size_t i = 0; i < n && i < startComponents_.size(); ++i) {
        Component* c = startComponents_[i];
        if (!c) continue;
        // The slot is given up even if the component is no longer live; it then leaves the list
        // without Start and with started_ still false.
        c->startSlot_ = -1;
        if (c->started_ || !c->Live()) continue;
        // Set before the call, so a Start that throws is not tried again and the component still
        // gets its updates.
        c->started_ = true;
        try {
            c->Start();
        } catch (const std::exception& ex) {
            Log::Error(std::string("Start failed: ") + ex.what());
        }
    }
    // What was queued meanwhile waits for the next frame, in its order.
    size_t w = 0;
    // Moves the late entries to the front and renumbers startSlot_ to match. With n at 3 and 5
    // entries, those at 3 and 4 become 0 and 1, and the size drops to 2.
    for (size_t i = std::min(n, startComponents_.size()); i < startComponents_.size(); ++i) {
        Component* c = startComponents_[i];
        if (!c) continue;
        if (c->started_) {
            c->startSlot_ = -1;
            continue;
        }
        c->startSlot_ = static_cast<int>(w);
        startComponents_[w++] = c;
    }
    startComponents_.resize(w);

    // The count is fixed first, so a component listed during this loop gets its first Update in
    // the next frame. Empty slots stay null during the loop, so the indexes of the others hold.
    size_t count = updaters_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        if (!c || !c->started_ || !c->Live()) continue;
        try {
            c->Update();
        } catch (const std::exception& ex) {
            Log::Error(std::string("Update failed: ") + ex.what());
        }
    }
    // Drop the holes left by components that stopped being live, once they are many (the order of
    // the others stays as it is either way).
    if (updaterHoles_ < 16 && updaterHoles_ * 2 < updaters_.size()) return;
    // Reached at 16 holes, or sooner when at least half the list is empty: 5 holes in 10 entries
    // compact it, 5 in 40 do not. Each updateSlot_ must follow its component to the new index.
    updaterHoles_ = 0;
    w = 0;
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (!c) continue;
        c->updateSlot_ = static_cast<int>(w);
        updaters_[w++] = c;
    }
    updaters_.resize(w);
}

// The casts rely on RoleLayout being set only by LayoutComponent kinds.
void Engine::RunLayout() {
    if (layoutComponents_.empty()) return;
    // Sizes first, children before parents (a bubble fits its text before the list measures the
    // bubbles), then the groups place their children.
    layoutOrder_.clear();
    for (Component* c : layoutComponents_) {
        int depth = 0;
        for (Node* p = c->node_->parent_; p; p = p->parent_) ++depth;
        int pass = static_cast<LayoutComponent*>(c)->LayoutPass();
        // One sort key holds both pass and depth. In pass 0 a node at depth 4 gets -4 and its
        // parent -3, so the child goes first; pass 1 at depth 5 gives 99995, after all of pass 0.
        // This holds while depths stay far below 100000.
        layoutOrder_.push_back({pass * 100000 - depth, c});
    }
    std::stable_sort(layoutOrder_.begin(), layoutOrder_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Walks the sorted copy, since DoLayout may switch components on or off and so change
    // layoutComponents_. Liveness is asked again for the same reason.
    for (auto& [key, c] : layoutOrder_)
        if (c->Live()) static_cast<LayoutComponent*>(c)->DoLayout();
}

// ---------------------------------------------------------------- destroy

void Engine::QueueDestroy(Node* node) {
    if (!node || node->destroyed_) return;
    if (node == root_.get()) {
        Log::Error("Engine: the scene root cannot be destroyed");
        return;
    }
    node->destroyed_ = true;
    ++Node::destroyEpoch_;
    destroyNodes_.push_back(NodeRef(node));
}

void Engine::QueueDestroy(Component* c) {
    if (!c || c->destroyed_) return;
    // Unlike a node, the component is not marked yet, so it may be queued twice; RunDestroys sorts
    // that out. The node reference lets it see whether the owner still exists before touching the
    // component pointer.
    destroyComponents_.push_back({NodeRef(c->node_), c});
}

void Engine::RunDestroys() {
    if (destroyNodes_.empty() && destroyComponents_.empty()) return;
    // Hooks may destroy more; keep going until the queues are empty.
    for (int round = 0; round < 16 && (!destroyNodes_.empty() || !destroyComponents_.empty()); ++round) {
        // The queue is moved out first, as hooks may add to it while this batch is walked.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& [ref, c] : comps) {
            Node* n = ref.Get();
            if (!n || n->destroyed_) continue;  // goes with its node
            // The pointer is only compared, not followed, until it is found among the node's
            // components. A second request for the same component finds nothing here and is
            // skipped.
            auto it = std::find_if(n->components_.begin(), n->components_.end(), [c = c](auto& p) { return p.get() == c; });
            if (it == n->components_.end() || c->destroyed_) continue;
            // Read before marking, and used to give OnDisable only to a component that was live,
            // so it pairs with an earlier OnEnable.
            const bool live = c->Live();
            c->MarkDestroyed();
            ++n->componentVersion_;
            if (live) {
                c->live_ = false;
                OnComponentLive(c, false);
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            // From here on every raw pointer the engine or node keeps to this component is
            // dropped, as it is freed at the end of this pass.
            tweens_->ForgetComponent(c);
            ForgetStart(c);
            DropUpdater(c);  // a quiet kind may be listed without being live
            for (auto& r : n->roleComp_)
                if (r == c) r = nullptr;
            if (focused_ && focusedNode_.Get() == n && dynamic_cast<TextReceiver*>(c) == focused_) focused_ = nullptr;
            if (pressHandler_ && pressHandlerNode_.Get() == n && dynamic_cast<PointerHandler*>(c) == pressHandler_) pressHandler_ = nullptr;
            // Searched again because the hooks may have added components, which makes the earlier
            // iterator invalid.
            auto pos = std::find_if(n->components_.begin(), n->components_.end(), [c = c](auto& p) { return p.get() == c; });
            // Ownership is taken out first, so the component's destructor runs when the list no
            // longer holds it.
            std::unique_ptr<Component> dead = std::move(*pos);
            n->components_.erase(pos);
            ++n->version_;
        }
        auto nodes = std::move(destroyNodes_);
        destroyNodes_.clear();
        for (auto& ref : nodes) {
            Node* top = ref.Get();
            if (!top) continue;
            std::vector<Node*> order;
            std::vector<Node*> stack{top};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                order.push_back(n);
                // The whole subtree is marked before any hook runs, so a hook that destroys one of
                // these nodes again queues nothing.
                n->destroyed_ = true;
                for (size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i]);
            }
            for (Node* n : order)
                for (auto& c : n->components_) {
                    if (c->destroyed_) continue;
                    const bool live = c->Live();
                    c->MarkDestroyed();
                    ++n->componentVersion_;
                    if (live) {
                        c->live_ = false;
                        OnComponentLive(c.get(), false);
                        // A throwing hook is logged and the walk goes on, so the rest of the
                        // subtree still gets its hooks and leaves the engine's lists.
                        try {
                            c->OnDisable();
                        } catch (const std::exception& ex) {
                            Log::Error(std::string("OnDisable failed: ") + ex.what());
                        }
                    }
                    if (c->awoken_) {
                        try {
                            c->OnDestroy();
                        } catch (const std::exception& ex) {
                            Log::Error(std::string("OnDestroy failed: ") + ex.what());
                        }
                    }
                    ForgetStart(c.get());
                    DropUpdater(c.get());
                }
            if (top->parent_) {
                // Detaching hands over ownership, and the subtree is freed at the closing brace,
                // after all its hooks have run.
                std::unique_ptr<Node> dead = top->Detach();
            }
        }
    }
    tasks_->SweepDestroyed();
    Node* f = focusedNode_.Get();
    if (focused_ && (!f || f->destroyed_)) focused_ = nullptr;
}

// ---------------------------------------------------------------- scenes

void Engine::KeepAcrossScenes(Node* node) {
    if (!node || node->parent_ != root_.get()) {
        Log::Error("Engine.KeepAcrossScenes: only children of the root can be kept");
        return;
    }
    kept_.push_back(NodeRef(node));
}

void Engine::SwitchScene() {
    // The request is taken out before any hook runs, so a scene asked for during the switch stays
    // pending for the next Tick.
    std::string path = std::move(pendingScene_);
    pendingScene_.clear();
    std::erase_if(kept_, [](const NodeRef& r) { return !r.IsAlive(); });
    for (size_t i = 0; i < root_->children_.size(); ++i) {
        Node* n = root_->children_[i];
        bool keep = std::any_of(kept_.begin(), kept_.end(), [n](const NodeRef& r) { return r.Get() == n; });
        // Queueing only marks the node and leaves the root's child list alone, so the index loop
        // stays valid.
        if (!keep) QueueDestroy(n);
    }
    // The old scene is destroyed before the new one is built, so the two do not exist side by
    // side.
    RunDestroys();
    bool ok = false;
    try {
        ok = Instantiate(*this, path, root_.get()).Ok();
    } catch (const std::exception& ex) {
        Log::Error("scene " + path + " failed to start: " + ex.what());
    }
    // The name is set and the signal sent even when loading failed; listeners tell by ok.
    sceneName_ = path;
    sceneLoaded_.Emit(path, ok);
}

// ---------------------------------------------------------------- screen

void Engine::SetReferenceResolution(Vector2 size) {
    if (size.x <= 0 || size.y <= 0) return;
    reference_ = size;
    RefreshScreen();
}

// Negative heights count as zero. Listeners hear of it only if the safe area really changed.
void Engine::ReserveBottom(float pixels) {
    pixels = std::max(0.f, pixels);
    if (pixels == reservedBottom_) return;
    reservedBottom_ = pixels;
    ScreenInfo before = screen_;
    RefreshScreen();
    if (!(before.safeArea == screen_.safeArea)) screenChanged_.Emit(screen_);
}

void Engine::RefreshScreen() {
    screen_ = backend_->GetScreen();
    // The band sits above the system's own bottom inset (a home bar), as a phone's banner does.
    float band = std::min(reservedBottom_, screen_.safeArea.height);
    // The safe area's y counts from the bottom: y 34 and height 800 with 50 reserved become y 84
    // and height 750.
    screen_.safeArea.y += band;
    screen_.safeArea.height -= band;
    // At least one pixel, so a window reported with zero size does not divide by zero.
    float w = static_cast<float>(std::max(screen_.width, 1));
    float h = static_cast<float>(std::max(screen_.height, 1));
    // The larger ratio makes the whole reference area fit, with extra room along one axis. A 1080
    // by 1920 reference on 540 by 1200 pixels gives max(2, 1.6) = 2 units per pixel and a root of
    // 1080 by 2400.
    unitsPerPixel_ = std::max(reference_.x / w, reference_.y / h);
    root_->SetSizeDelta({w * unitsPerPixel_, h * unitsPerPixel_});
}

Vector2 Engine::ScreenToWorld(Vector2 px) const {
    // World zero is the middle of the screen. At 1000 pixels wide and 2 units per pixel, x 750
    // becomes 500. WorldToScreen is the exact inverse and must change together with this.
    return {(px.x - screen_.width * 0.5f) * unitsPerPixel_, (screen_.height * 0.5f - px.y) * unitsPerPixel_};
}

// Returns the upright box around the four corners, so for a rotated node it is larger than the
// node. Masks clip to this box.
Rect Engine::ScreenRect(const Node& n) const {
    Vector2 c[4];
    n.WorldCorners(c);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : c) {
        Vector2 s = WorldToScreen(p);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 Engine::WorldToScreen(Vector2 w) const {
    return {screen_.width * 0.5f + w.x / unitsPerPixel_, screen_.height * 0.5f - w.y / unitsPerPixel_};
}

// ---------------------------------------------------------------- text

std::string Engine::Localize(std::string_view key) const {
    if (textLookup_) return textLookup_->Localize(key);
    return std::string(key);
}

Vector2 Engine::MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) {
    return backend_->MeasureText(text, fontSize, wrapWidth, lineSpacing);
}

// ---------------------------------------------------------------- input

void Engine::SetFocus(TextReceiver* receiver, Node* owner) {
    if (receiver == focused_) return;
    TextReceiver* old = focused_;
    // Cleared before the old receiver is told, so during that call Focused() gives null and a
    // further request to clear the focus returns at once.
    focused_ = nullptr;
    // The old receiver is called only while its node still exists, since the raw pointer says
    // nothing about that.
    if (old && focusedNode_.Get()) old->OnFocusChanged(false);
    focused_ = receiver;
    focusedNode_ = NodeRef(owner);
    backend_->SetTextInput(receiver != nullptr);
    if (receiver && owner) {
        backend_->SetTextInputArea(ScreenRect(*owner));
    }
    if (receiver) receiver->OnFocusChanged(true);
}

TextReceiver* Engine::Focused() const {
    Node* n = focusedNode_.Get();
    return n && !n->destroyed_ ? focused_ : nullptr;
}

void Engine::ProcessInput() {
    input_.down_.clear();
    input_.shift_ = false;
    input_.pointerPressed_ = false;
    input_.wheel_ = 0;
    input_.up_.clear();
    events_.clear();
    backend_->PollEvents(events_);
    // Injected events follow the real ones. Any that a handler injects during dispatch wait for
    // the next frame, so the loop below walks a list that does not grow.
    for (auto& e : injected_) events_.push_back(std::move(e));
    injected_.clear();
    for (const InputEvent& e : events_) {
        // A failing handler is logged; the frame and the other events go on.
        try {
            DispatchEvent(e);
        } catch (const std::exception& ex) {
            Log::Error(std::string("input handler failed: ") + ex.what());
        }
    }
}

void Engine::DispatchEvent(const InputEvent& e) {
    {
        switch (e.type) {
            case InputEventType::PointerDown:
            case InputEventType::PointerUp:
            case InputEventType::PointerMove: HandlePointer(e); break;
            case InputEventType::KeyDown: {
                // Listed once however often the key repeats, so one KeyUp clears it; down_ gets an
                // entry for every repeat.
                if (!Has(input_.held_, e.key)) input_.held_.push_back(e.key);
                // The field that edits takes its keys first; what it uses is gone for the frame.
                TextReceiver* f = Focused();
                // Back is kept from the field, so the game can react to it even during an edit.
                if (f && e.key != Key::Back && f->OnEditKey(e.key)) break;
                input_.down_.push_back(e.key);
                input_.shift_ = e.shift;
                break;
            }
            case InputEventType::KeyUp:
                input_.up_.push_back(e.key);
                std::erase(input_.held_, e.key);
                break;
            case InputEventType::Text:
                if (TextReceiver* f = Focused()) f->OnTextInput(e.text);
                break;
            case InputEventType::Composition:
                if (TextReceiver* f = Focused()) f->OnComposition(e.text);
                break;
            case InputEventType::Acceleration: input_.acceleration_ = e.acceleration; break;
            case InputEventType::Wheel:
                input_.wheel_ += e.wheel;
                // A position of exactly 0, 0 counts as not given, and the last pointer place is
                // kept.
                if (e.position.x != 0 || e.position.y != 0) input_.pointerScreen_ = e.position;
                break;
            case InputEventType::FocusLost:
            case InputEventType::FocusGained: {
                bool pause = e.type == InputEventType::FocusLost;
                // Repeated focus events of the same kind send nothing, so listeners see pause and
                // resume take turns.
                if (pause != paused_) {
                    paused_ = pause;
                    pauseChanged_.Emit(pause);
                }
                break;
            }
            case InputEventType::Resize: {
                ScreenInfo before = screen_;
                RefreshScreen();
                if (before.width != screen_.width || before.height != screen_.height || !(before.safeArea == screen_.safeArea))
                    screenChanged_.Emit(screen_);
                break;
            }
            case InputEventType::Quit:
                // With a listener attached the decision is left to it; otherwise the engine asks
                // to quit by itself.
                if (quitRequested_.Count() == 0)
                    shouldQuit_ = true;
                else
                    quitRequested_.Emit();
                break;
        }
    }
}

// Climbs from the hit node to the root, so a tap on a label reaches the button that holds it. The
// node is handed back too, because it is what later shows whether the handler still exists.
PointerHandler* Engine::HandlerFor(Node* hit, Node** handlerNode) const {
    for (Node* n = hit; n; n = n->parent_) {
        for (auto& c : n->components_) {
            if (c->destroyed_ || !c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) {
                *handlerNode = n;
                return h;
            }
        }
    }
    *handlerNode = nullptr;
    return nullptr;
}

void Engine::HandlePointer(const InputEvent& e) {
    input_.pointerScreen_ = e.position;
    Vector2 world = ScreenToWorld(e.position);
    PointerEvent pe;
    pe.screen = e.position;
    pe.world = world;
    pe.pointerId = e.pointerId;
    if (e.type == InputEventType::PointerDown) {
        input_.pointerHeld_ = true;
        input_.pointerPressed_ = true;
        Node* hit = HitTest(e.position);
        pe.target = hit;
        Node* hn = nullptr;
        PointerHandler* h = hit ? HandlerFor(hit, &hn) : nullptr;
        pressNode_ = NodeRef(hit);
        pressHandler_ = h;
        pressHandlerNode_ = NodeRef(hn);
        dragging_ = false;
        pressWorld_ = world;
        lastPointerWorld_ = world;
        // A tap outside the focused field ends its edit.
        if (Node* fn = focusedNode_.Get(); focused_ && fn && !(hit && hit->IsChildOf(fn))) SetFocus(nullptr, nullptr);
        if (h) h->OnPointerDown(pe);
        return;
    }
    Node* handlerNode = pressHandlerNode_.Get();
    // The stored handler is a raw pointer, used only while its node is there and not marked
    // destroyed.
    PointerHandler* h = handlerNode && !handlerNode->destroyed_ ? pressHandler_ : nullptr;
    if (e.type == InputEventType::PointerMove) {
        if (!input_.pointerHeld_) return;
        pe.delta = world - lastPointerWorld_;
        lastPointerWorld_ = world;
        if (!dragging_) {
            Vector2 moved = world - pressWorld_;
            if (moved.Length() / unitsPerPixel_ < kDragThresholdPx) return;
            // The first drag step covers the whole way from the press, so the movement used up by
            // the threshold is not lost.
            pe.delta = world - pressWorld_;
            // The first handler at or above the pressed node that takes drags gets the gesture.
            Node* start = pressNode_.Get();
            for (Node* n = start; n && !dragging_; n = n->parent_)
                for (auto& c : n->components_) {
                    auto* dh = dynamic_cast<PointerHandler*>(c.get());
                    if (!dh || !c->IsActiveAndEnabled()) continue;
                    pe.target = start;
                    if (dh->OnDrag(pe)) {
                        dragging_ = true;
                        // Further moves and the release now go to this handler instead of the one
                        // that got the press, as when a list takes over from a button inside it.
                        pressHandler_ = dh;
                        pressHandlerNode_ = NodeRef(n);
                        break;
                    }
                }
            if (!dragging_) return;
            return;
        }
        if (h) h->OnDrag(pe);
        return;
    }
    // up
    input_.pointerHeld_ = false;
    Node* hit = HitTest(e.position);
    pe.target = hit;
    if (h) {
        h->OnPointerUp(pe);
        if (!dragging_) {
            Node* hn = nullptr;
            PointerHandler* now = hit ? HandlerFor(hit, &hn) : nullptr;
            // A click needs press and release to resolve to the same handler on the same node;
            // sliding off a button before letting go gives none.
            if (now == h && hn == pressHandlerNode_.Get()) h->OnPointerClick(pe);
        }
    }
    pressHandler_ = nullptr;
    pressHandlerNode_ = NodeRef();
    pressNode_ = NodeRef();
    dragging_ = false;
}

Node* Engine::HitTest(Vector2 screenPx) {
    BuildHitList();
    return HitListAt(screenPx);
}

// Builds the list once for all points. The results line up with the points by index, with null for
// a miss.
void Engine::HitTest(const std::vector<Vector2>& screenPx, std::vector<Node*>& out) {
    BuildHitList();
    out.clear();
    for (Vector2 p : screenPx) out.push_back(HitListAt(p));
}

void Engine::BuildHitList() {
    buildingHits_ = true;
    hitList_.clear();
    hitClips_.clear();
    layers_.clear();
    clipStack_.clear();
    if (liveCanvases_ <= 1) {
        auto* g = static_cast<CanvasGroup*>(root_->roleComp_[Component::RoleGroup]);
        // The root's own alpha is passed in, because EmitNode skips the group alpha of a layer
        // root. CollectLayers does the same for the layered path.
        EmitNode(root_.get(), g && g->Live() ? g->alpha : 1.f, true, true);
    } else {
        CollectLayers(root_.get(), 1, true);
        std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
        for (const Layer& l : layers_) EmitNode(l.node, l.alpha, true, true);
    }
    buildingHits_ = false;
}

Node* Engine::HitListAt(Vector2 screenPx) const {
    Vector2 world = ScreenToWorld(screenPx);
    // Goes from the end, as nodes emitted later lie on top. hitClips_ runs in step with hitList_,
    // one entry for each.
    for (size_t i = hitList_.size(); i-- > 0;) {
        Node* n = hitList_[i].first;
        const HitClip& clip = hitClips_[i];
        if (clip.clipped && !clip.rect.Contains(screenPx)) continue;
        if (n->ContainsWorldPoint(world)) return n;
    }
    return nullptr;
}

// ---------------------------------------------------------------- draw list

void Engine::CollectLayers(Node* n, float alpha, bool isLayerRoot) {
    if (!n->activeInHierarchy_ || n->destroyed_) return;
    // Group alphas multiply on the way down, so a canvas sorted on its own still fades with its
    // ancestors: 0.5 inside 0.5 gives 0.25.
    if (auto* g = static_cast<CanvasGroup*>(n->roleComp_[Component::RoleGroup]); g && g->Live()) alpha *= g->alpha;
    auto* cv = static_cast<Canvas*>(n->roleComp_[Component::RoleCanvas]);
    if (isLayerRoot || (cv && cv->Live() && cv->overrideSorting)) {
        // Only the root arrives as a layer root, so in the second case the canvas has already been
        // found to be there.
        int order = isLayerRoot && n == root_.get() ? (cv ? cv->sortingOrder : 0) : cv->sortingOrder;
        layers_.push_back({order, static_cast<uint32_t>(layers_.size()), n, alpha});
    }
    for (Node* ch : n->children_) CollectLayers(ch, alpha, false);
}

// Emits a node before its children and siblings in order, which puts children over parents and
// later siblings over earlier ones. With forHit it fills the hit list, otherwise the draw list.
void Engine::EmitNode(Node* n, float alpha, bool isLayerRoot, bool forHit) {
    if (!n->activeInHierarchy_ || n->destroyed_) return;
    if (!isLayerRoot) {
        auto* cv = static_cast<Canvas*>(n->roleComp_[Component::RoleCanvas]);
        if (cv && cv->Live() && cv->overrideSorting) return;  // drawn as its own layer
    }
    bool blocks = true;
    if (auto* g = static_cast<CanvasGroup*>(n->roleComp_[Component::RoleGroup]); g && g->Live()) {
        if (!isLayerRoot) alpha *= g->alpha;  // the layer's own alpha came with it
        if (!g->blocksRaycasts) blocks = false;
    }
    // Returns before any clip is pushed, so the stack stays balanced, and drops the whole subtree
    // rather than just this node.
    if (forHit && (!blocks || alpha <= 0.001f)) return;  // faded out or see-through: takes no taps
    bool pushedClip = false;
    if (n->roleComp_[Component::RoleMask] && n->roleComp_[Component::RoleMask]->Live()) {
        Rect r = ScreenRect(*n);
        if (!clipStack_.empty()) {
            const Rect& o = clipStack_.back();
            float ax = std::max(r.x, o.x), ay = std::max(r.y, o.y);
            float bx = std::min(r.x + r.width, o.x + o.width), by = std::min(r.y + r.height, o.y + o.height);
            // Nested masks keep only their overlap: x from 0 to 100 inside 60 to 200 leaves 60 to
            // 100. Masks that do not meet get size zero, not a negative one.
            r = {ax, ay, std::max(0.f, bx - ax), std::max(0.f, by - ay)};
        }
        clipStack_.push_back(r);
        pushedClip = true;
    }
    auto* gr = static_cast<Graphic*>(n->roleComp_[Component::RoleGraphic]);
    if (gr && gr->Live()) {
        if (forHit) {
            if (gr->raycastTarget) {
                hitList_.push_back({n, gr});
                hitClips_.push_back({!clipStack_.empty(), clipStack_.empty() ? Rect{} : clipStack_.back()});
            }
        } else {
            DrawCommand& cmd = drawList_.commands.emplace_back();
            const Affine2& m = n->WorldMatrix();
            Rect lr = n->LocalRect();
            Vector2 centerWorld = m.Apply(lr.Center());
            float det = m.Determinant();
            cmd.center = WorldToScreen(centerWorld);
            if (m.b == 0 && m.c == 0) {  // the usual case: no rotation
                cmd.size = {lr.width * std::abs(m.a) / unitsPerPixel_, lr.height * std::abs(m.d) / unitsPerPixel_};
                // A flip in y alone is drawn as a half turn plus flipX, since the command can
                // mirror only in x. Negative scale on both axes is a plain half turn.
                cmd.rotation = (m.a < 0 && m.d < 0) ? 180.f : (det < 0 && m.a > 0 ? 180.f : 0.f);
            } else {
                // For a mirrored node the angle is taken from the reversed x axis, because flipX
                // already turns that axis round.
                float ax = det < 0 ? -m.a : m.a, bx = det < 0 ? -m.b : m.b;
                float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
                cmd.size = {lr.width * sx / unitsPerPixel_, lr.height * sy / unitsPerPixel_};
                // Negated because world y runs up and screen y down: a quarter turn with a = 0 and
                // b = 1 gives -90.
                cmd.rotation = -std::atan2(bx, ax) * 180.f / 3.14159265358979323846f;
            }
            cmd.flipX = det < 0;
            cmd.grey = gr->grey;
            if (!clipStack_.empty()) {
                cmd.clip = true;
                cmd.clipRect = clipStack_.back();
            }
            bool keep = gr->BuildCommand(cmd, *this);
            // Applied after BuildCommand, which may set the colour; a command that ends up
            // invisible is taken off the list again.
            cmd.color.a *= alpha;
            // Text follows the vertical scale only: size 20 at scale 1.5 and 2 units per pixel
            // becomes 15 pixels.
            if (cmd.kind == DrawKind::Text) cmd.fontSize *= std::sqrt(m.c * m.c + m.d * m.d) / unitsPerPixel_;
            if (!keep || cmd.color.a <= 0) drawList_.commands.pop_back();
        }
    }
    for (Node* ch : n->children_) EmitNode(ch, alpha, false, forHit);
    if (pushedClip) clipStack_.pop_back();
}

const DrawList& Engine::LastDrawList() {
    // Built on demand when the backend needed no list in the last Tick, so it then shows the scene
    // as it is at this call.
    if (drawListStale_) {
        BuildDrawList();
        drawListStale_ = false;
    }
    return drawList_;
}

void Engine::BuildDrawList() {
    drawList_.Clear();
    layers_.clear();
    clipStack_.clear();
    if (liveCanvases_ <= 1) {
        auto* g = static_cast<CanvasGroup*>(root_->roleComp_[Component::RoleGroup]);
        EmitNode(root_.get(), g && g->Live() ? g->alpha : 1.f, true, false);
        return;
    }
    CollectLayers(root_.get(), 1, true);
    // The sort is stable, so layers of equal order keep their tree order. BuildHitList must sort
    // the same way, or taps would land on a different layer than the one seen on top.
    std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
    for (const Layer& l : layers_) EmitNode(l.node, l.alpha, true, false);
}

// ---------------------------------------------------------------- capture, data folder

bool Engine::CaptureScreenshot(const std::string& pngPath) {
    std::error_code ec;
    std::filesystem::path p(pngPath);
    // With an error code passed, a folder that cannot be made does not throw; the result comes
    // from the backend alone.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    return backend_->CaptureScreen(pngPath);
}

std::string Engine::PersistentDataPath() {
    // One data folder for the whole program: the settings store's unless set here.
    std::string dir = g_dataPath.empty() ? PlayerPrefs::DataDir() : g_dataPath;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// An empty path goes back to the PlayerPrefs folder. The folder is made here and again on each
// PersistentDataPath call, in case it was removed meanwhile.
void Engine::SetPersistentDataPath(std::string path) {
    g_dataPath = std::move(path);
    std::error_code ec;
    if (!g_dataPath.empty()) std::filesystem::create_directories(g_dataPath, ec);
}

}  // namespace ludo
