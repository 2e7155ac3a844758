#pragma once
#include <cstdint>
#include <string>
#include <typeinfo>

namespace ludo {

class Node;
class Engine;
class Props;
struct PointerEvent;

// A part attached to a node. Hooks run on the frame loop only while the node is in the live scene
// (under an Engine's root): Awake once when the node first becomes active there, OnEnable/OnDisable
// whenever the component becomes active-and-enabled or stops being so, Start once before its first
// Update, Update every frame (only for components that ask for it), OnDestroy when the node or the
// component is destroyed (deferred to the end of the frame).
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* GetNode() const { return node_; }
    Engine* GetEngine() const { return engine_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Destroys just this component at the end of the frame.
    void Destroy();

    template <class T> T* GetComponent() const;

    // Reads the component's settings from a layout file (see Layout.h); called once the whole layout
    // is built, before the node enters the scene. Report faults with props.Fail().
    virtual void Configure(Props& props) {}

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Components that need Update every frame call this from their constructor.
    void WantUpdate() { wantsUpdate_ = true; }
    // For kinds that need Update only at times (an animation while it plays): switches it on or off.
    // A quiet kind stays quiet (its node's activity changes stay cheap): it is listed for Update
    // while it wants it and is in the live scene, and stepped whenever it is live.
    void SetWantsUpdate(bool on) {
        if (wantsUpdate_ != on) ChangeWantsUpdate(on);
    }
    // Built-in kinds the engine looks up without a type search (one of each per node is used).
    enum Role : uint8_t { RoleNone = 0, RoleGraphic = 1, RoleCanvas = 2, RoleGroup = 3, RoleMask = 4, RoleLayout = 5 };
    void SetRole(Role role) { role_ = role; }
    // True for kinds whose OnEnable, OnDisable and Start do nothing and that want no Update and no
    // role the engine tracks: activity changes then need not visit them at all (they are live
    // exactly while enabled on an active node of the live scene). Asked once, when the component
    // is attached; such a kind may still ask for Update at times (SetWantsUpdate).
    virtual bool QuietOnActivity() const { return false; }
    // For QuietOnActivity of a quiet kind: a subclass may add hooks, so only the exact kind is quiet.
    template <class Self> static bool IsExactly(const Self* self) { return typeid(*self) == typeid(Self); }
    // Asks QuietOnActivity again (its answer has changed).
    void RecheckQuiet();

private:
    friend class Node;
    friend class Engine;
    // Becomes live or stops being live: tells the engine and runs OnEnable or OnDisable.
    void SetLive(bool live) {
        live_ = live;
        if (!quiet_) RunLiveHooks(live);
    }
    void RunLiveHooks(bool live);
    void ChangeWantsUpdate(bool on);
    // OnEnable ran and OnDisable has not. Defined in Node.h.
    bool Live() const;
    // Its node's activity changes must visit it: not quiet, or not awake yet.
    bool Loud() const { return !destroyed_ && (!quiet_ || !awoken_); }
    // The ways it gets louder or quieter (they keep the node's count of loud components).
    void SetQuiet(bool quiet);
    void MarkAwoken();
    void MarkDestroyed();
    Node* node_ = nullptr;
    Engine* engine_ = nullptr;  // the node's, kept by the node (asked for often)
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // Live() while not quiet (a quiet kind's is not kept up to date)
    bool wantsUpdate_ = false;
    bool destroyed_ = false;
    bool quiet_ = false;  // QuietOnActivity() as of attaching
    int updateSlot_ = -1;
    int startSlot_ = -1;  // place in the engine's list of components waiting for Start
    Role role_ = RoleNone;
};

// Game behaviours derive from this: they get Update by default.
class Behaviour : public Component {
protected:
    Behaviour() { WantUpdate(); }
};

// Components that take pointer input. The engine delivers a tap to the nearest handler at or above
// the topmost tap target under the pointer.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // Movement while pressed; handlers that return true take over the gesture (no click follows).
    virtual bool OnDrag(const PointerEvent&) { return false; }
};

}  // namespace ludo
