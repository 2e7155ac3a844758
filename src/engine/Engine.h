#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Append.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Signal.h"
#include "engine/Tasks.h"
#include "engine/Tween.h"

namespace ludo {

class Graphic;

// Receives typed text and editing keys while it has the focus (input fields).
class TextReceiver {
public:
    virtual ~TextReceiver() = default;
    virtual void OnTextInput(std::string_view utf8) = 0;
    // Whether the key was used: a used key is not seen by the rest of the frame (Input::GetKeyDown).
    virtual bool OnEditKey(Key key) = 0;
    // What an input method is composing; empty when the composition ends or is dropped.
    virtual void OnComposition(std::string_view utf8) {}
    virtual void OnFocusChanged(bool focused) = 0;
};

struct PointerEvent {
    Vector2 screen;     // pixels, top-left origin
    Vector2 world;      // layout units
    Vector2 delta;      // world units moved since the last event (drags)
    Node* target = nullptr;  // the node that was hit
    int pointerId = 0;
};

// Input state of the current frame, filled from the backend's events.
class Input {
public:
    bool GetKeyDown(Key key) const;  // went down this frame
    bool GetKeyUp(Key key) const;    // went up this frame
    bool GetKey(Key key) const;      // held
    // Shift was held when the last key of this frame went down (Shift+Tab).
    bool Shift() const { return shift_; }
    // Accelerometer in g; (0, 0, 0) where there is none (desktop).
    Vector3 Acceleration() const { return acceleration_; }
    bool PointerHeld() const { return pointerHeld_; }
    // A press of the pointer began this frame.
    bool PointerPressed() const { return pointerPressed_; }
    Vector2 PointerScreen() const { return pointerScreen_; }
    // Mouse-wheel notches turned this frame, positive away from the user; 0 on touch screens.
    float WheelDelta() const { return wheel_; }

private:
    friend class Engine;
    std::vector<Key> down_, up_, held_;
    bool shift_ = false;
    Vector3 acceleration_;
    bool pointerHeld_ = false;
    bool pointerPressed_ = false;
    Vector2 pointerScreen_;
    float wheel_ = 0;
};

// The frame loop and the live scene. One per program (tests make their own).
//
// Tick() runs one frame: input -> timed tasks and tweens -> Start/Update hooks -> layout ->
// deferred destroys -> scene switch -> draw list (when the backend draws) and Render. Time comes from
// TimeSources::Clock().
//
// The scene root is the canvas: a rectangle of the reference resolution scaled to cover the screen
// (units per pixel = max(refW / w, refH / h)), origin at the centre, y up.
class Engine {
public:
    explicit Engine(Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Node& Root() { return *root_; }
    // A new node under parent (the root when null), last among its siblings.
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Node by path from the root ("Board/Pieces/3").
    Node* Find(std::string_view path) const { return root_->Find(path); }

    void Tick();

    // --- scenes
    // At the end of this frame every child of the root that is not kept is destroyed and the layout
    // at `path` ("Menu") is built under the root; SceneLoaded tells the outcome (false: see the log).
    void LoadScene(std::string path) { pendingScene_ = std::move(path); }
    // The node (a child of the root) survives scene loads: long-lived services and managers.
    void KeepAcrossScenes(Node* node);
    Signal<const std::string&, bool>& SceneLoaded() { return sceneLoaded_; }
    const std::string& SceneName() const { return sceneName_; }

    // --- time
    // Engine time in seconds (the clock's reading at the frame; inside a task or tween callback, the
    // exact moment it was due).
    double Time() const {
        if (tasks_->InTask()) return tasks_->TaskTime();
        if (tweens_->InCallback()) return tweens_->CallbackTime();
        return frameTime_ - startTime_;
    }
    // Seconds since the engine started, never paused or scaled, read from the clock now.
    double RealtimeSinceStartup() const;
    double UnscaledDeltaTime() const { return deltaTime_; }
    uint64_t FrameCount() const { return frame_; }

    Scheduler& Tasks() { return *tasks_; }
    TweenManager& Tweens() { return *tweens_; }
    Input& GetInput() { return input_; }
    Resources& GetResources() { return resources_; }
    Audio& GetAudio() { return *audio_; }
    Backend& GetBackend() { return *backend_; }

    // --- screen and canvas
    void SetReferenceResolution(Vector2 size);
    Vector2 ReferenceResolution() const { return reference_; }
    const ScreenInfo& Screen() const { return screen_; }
    float UnitsPerPixel() const { return unitsPerPixel_; }
    Vector2 CanvasSize() const { return root_->Size(); }
    Vector2 ScreenToWorld(Vector2 screenPx) const;
    Vector2 WorldToScreen(Vector2 world) const;
    // The screen pixels a node's rectangle covers (its bounding box when turned).
    Rect ScreenRect(const Node& node) const;
    // Keeps a band of that many pixels at the bottom of the screen out of the safe area, for what the
    // platform draws there (a banner advertisement), so the game shrinks above it instead of lying
    // under it; 0 gives the band back. Screens refit through ScreenChanged.
    void ReserveBottom(float pixels);
    float ReservedBottom() const { return reservedBottom_; }

    // --- text
    void SetTextLookup(TextLookup* lookup) { textLookup_ = lookup; }
    std::string Localize(std::string_view key) const;
    Vector2 MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing = 1);

    // --- input
    // Queues an event as if the backend had reported it (tests, tools).
    void InjectEvent(InputEvent e) { injected_.push_back(std::move(e)); }
    // The topmost tap target under a screen point, or null (what a tap there would hit).
    Node* HitTest(Vector2 screenPx);
    // The same for many points at once (one pass over the scene): out[i] for screenPx[i].
    void HitTest(const std::vector<Vector2>& screenPx, std::vector<Node*>& out);
    void SetFocus(TextReceiver* receiver, Node* owner);
    TextReceiver* Focused() const;

    // --- lifecycle
    Signal<bool>& PauseChanged() { return pauseChanged_; }  // true: went to the background
    Signal<>& QuitRequested() { return quitRequested_; }
    Signal<const ScreenInfo&>& ScreenChanged() { return screenChanged_; }
    bool IsPaused() const { return paused_; }
    // The program should end after this frame (quit asked by the user or by the game).
    void Quit() { shouldQuit_ = true; }
    bool ShouldQuit() const { return shouldQuit_; }

    // Asks the backend to write the next frame to a PNG file.
    bool CaptureScreenshot(const std::string& pngPath);
    // Writable folder of this installation (screenshots, caches): the one set here, else the settings
    // store's data folder (PlayerPrefs::DataDir); created on use.
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    // What the last frame drew, in draw order (built now if the backend did not need it).
    const DrawList& LastDrawList();
    size_t DrawCount() { return LastDrawList().commands.size(); }

    // Engine side of components (used by Node / Component).
    void OnComponentLive(Component* c, bool live);
    // A live component asks for Update from now on, or no longer.
    void OnWantsUpdate(Component* c, bool on);
    // A quiet one in the scene does, live or not (it is stepped while live).
    void OnQuietWantsUpdate(Component* c, bool on);
    void QueueDestroy(Node* node);
    void QueueDestroy(Component* c);
    void RequestStart(Component* c);

private:
    struct Layer {
        int order;
        uint32_t seq;
        Node* node;
        float alpha;
    };
    void OnRoleLive(Component* c, bool live);
    void AddUpdater(Component* c) {
        if (c->updateSlot_ >= 0) return;
        c->updateSlot_ = static_cast<int>(updaters_.size());
        Append(updaters_, c);
    }
    void DropUpdater(Component* c) {
        if (c->updateSlot_ < 0) return;
        updaters_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        ++updaterHoles_;
    }
    void ForgetStart(Component* c) {
        if (c->startSlot_ < 0) return;
        startComponents_[static_cast<size_t>(c->startSlot_)] = nullptr;
        c->startSlot_ = -1;
    }
    void ProcessInput();
    void DispatchEvent(const InputEvent& e);
    void HandlePointer(const InputEvent& e);
    void RunTimers(double now);
    void RunUpdates();
    void RunLayout();
    void RunDestroys();
    void BuildDrawList();
    void CollectLayers(Node* n, float alpha, bool isLayerRoot);
    void EmitNode(Node* n, float alpha, bool isLayerRoot, bool forHit);
    void RefreshScreen();
    void SwitchScene();
    PointerHandler* HandlerFor(Node* hit, Node** handlerNode) const;
    void BuildHitList();
    Node* HitListAt(Vector2 screenPx) const;

    Backend* backend_;
    Resources resources_;
    std::unique_ptr<Scheduler> tasks_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Node> root_;
    Input input_;
    ScreenInfo screen_;
    Vector2 reference_{1080, 1920};
    float unitsPerPixel_ = 1;
    float reservedBottom_ = 0;
    TextLookup* textLookup_ = nullptr;

    double startTime_ = 0;
    double frameTime_ = 0;
    double deltaTime_ = 0;
    uint64_t frame_ = 0;
    bool inTick_ = false;
    bool paused_ = false;
    bool shouldQuit_ = false;

    std::vector<InputEvent> events_, injected_;
    std::vector<Component*> updaters_;
    size_t updaterHoles_ = 0;  // updaters_ entries that are null
    std::vector<NodeRef> startQueue_;
    std::vector<Component*> startComponents_;
    std::vector<NodeRef> destroyNodes_;
    std::vector<std::pair<NodeRef, Component*>> destroyComponents_;

    // pointer gesture
    NodeRef pressNode_;
    PointerHandler* pressHandler_ = nullptr;
    NodeRef pressHandlerNode_;
    bool dragging_ = false;
    Vector2 lastPointerWorld_;
    Vector2 pressWorld_;

    TextReceiver* focused_ = nullptr;
    NodeRef focusedNode_;

    // draw list building
    DrawList drawList_;
    bool drawListStale_ = true;
    std::vector<Layer> layers_;
    struct HitClip {
        bool clipped;
        Rect rect;
    };
    std::vector<std::pair<Node*, Graphic*>> hitList_;
    std::vector<HitClip> hitClips_;
    std::vector<Component*> layoutComponents_;
    std::vector<std::pair<int, Component*>> layoutOrder_;
    int liveCanvases_ = 0;
    bool buildingHits_ = false;
    std::vector<Rect> clipStack_;

    std::string pendingScene_, sceneName_;
    std::vector<NodeRef> kept_;
    Signal<const std::string&, bool> sceneLoaded_;
    Signal<bool> pauseChanged_;
    Signal<> quitRequested_;
    Signal<const ScreenInfo&> screenChanged_;
};

// Called on every activity change of every component: the common case stays inline.
inline void Engine::OnComponentLive(Component* c, bool live) {
    if (c->role_ == Component::RoleCanvas || c->role_ == Component::RoleLayout) OnRoleLive(c, live);
    if (live) {
        if (c->wantsUpdate_) AddUpdater(c);
        RequestStart(c);
    } else {
        DropUpdater(c);
        // A detached node may be freed before the next frame: forget it now.
        ForgetStart(c);
    }
}

inline void Engine::OnQuietWantsUpdate(Component* c, bool on) {
    if (on) {
        c->started_ = true;  // a quiet kind's Start does nothing
        AddUpdater(c);
    } else {
        DropUpdater(c);
    }
}

inline void Engine::OnWantsUpdate(Component* c, bool on) {
    if (on) {
        AddUpdater(c);
        RequestStart(c);
    } else {
        DropUpdater(c);
    }
}

inline void Engine::RequestStart(Component* c) {
    if (c->started_ || c->startSlot_ >= 0) return;
    c->startSlot_ = static_cast<int>(startComponents_.size());
    Append(startComponents_, c);
}

}  // namespace ludo
