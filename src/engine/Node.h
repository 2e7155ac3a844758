#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Life.h"
#include "engine/Math.h"

namespace ludo {

class Engine;
class Node;
struct LayoutSource;

// A reference that knows when its node has gone (after the deferred destroy has run).
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(Node* node);  // NOLINT: implicit on purpose
    Node* Get() const { return life_.Get(); }
    // The node exists and has not been marked for destruction.
    bool IsAlive() const;
    explicit operator bool() const { return Get() != nullptr; }
    Node* operator->() const { return Get(); }

private:
    LifeLink<Node> life_;
};

// One object of the scene: a named transform with a layout rectangle, ordered children and components.
//
// Positions are in layout units, y up, relative to the parent's pivot. The layout rectangle follows
// anchors like a UI rectangle: its size is parentSize * (anchorMax - anchorMin) + sizeDelta, and the
// anchored position is measured from the anchor reference point (the point between the anchors at the
// node's pivot ratio). LocalPosition() and SetLocalPosition() convert to and from it, so a node keeps
// its place relative to its anchors when the parent is resized.
class alignas(64) Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A detached node (not in any scene); attach it with AddChild.
    static std::unique_ptr<Node> Create(std::string name = "Node");

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Engine* GetEngine() const { return engine_; }

    // --- hierarchy
    Node* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    Node* CreateChild(std::string name);
    // Takes ownership and appends (index < 0) or inserts the child. Returns the child.
    Node* AddChild(std::unique_ptr<Node> child, int index = -1);
    // Moves this node under newParent (last among its children). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local values are. False when the move would
    // make a cycle or this node has no parent to move from.
    bool SetParent(Node* newParent, bool worldPositionStays = false);
    // Takes the node out of its parent; no hooks run (the caller owns it now).
    std::unique_ptr<Node> Detach();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Puts these children first, in this order; the other children follow in the order they had.
    // One pass for a whole new stacking order (entries that are not children here are skipped).
    void PutChildrenFirst(std::span<Node* const> first);
    bool IsChildOf(const Node* ancestor) const;  // true for itself too
    // Descendant by "/"-separated names ("Board/Pieces/3"); first match at each level; nullptr if none.
    Node* Find(std::string_view path) const;
    // The path from the root of this node's tree, e.g. "Canvas/Board/Pieces/3".
    std::string Path() const;

    // --- activity
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active) {
        if (activeSelf_ == active) return;  // games set the same state again and again
        if (hooksDue_ || !children_.empty()) {
            ChangeActive(active);
            return;
        }
        // A leaf with only quiet, awake components: its flags are all that changes (most nodes
        // switched on and off are such leaves).
        activeSelf_ = active;
        ++version_;
        const bool now = active && !destroyed_ && (!parent_ || parent_->activeInHierarchy_);
        if (now == activeInHierarchy_) return;
        activeInHierarchy_ = now;
        ++version_;
    }

    // --- transform
    Vector3 LocalPosition() const {
        Vector2 ref = Reference();
        return {ref.x + anchored_.x, ref.y + anchored_.y, z_};
    }
    // Always inline: tweens set positions every frame, and the compiler's growth limit for a large
    // file would otherwise decide it.
    [[gnu::always_inline]] void SetLocalPosition(Vector3 p) {
        Vector2 ref = Reference();
        Vector2 a{p.x - ref.x, p.y - ref.y};
        if (a == anchored_ && p.z == z_) return;
        anchored_ = a;
        z_ = p.z;
        MarkDirty();
    }
    Vector3 Position() const;  // world
    void SetPosition(Vector3 p);
    Vector3 LocalScale() const { return scale_; }
    void SetLocalScale(Vector3 s);
    float LocalRotation() const { return rotation_; }  // degrees about the axis facing the viewer
    void SetLocalRotation(float degrees);
    float Rotation() const;  // world degrees
    // Product of the local scales up to the root.
    Vector3 LossyScale() const;
    const Affine2& WorldMatrix() const;
    Vector2 WorldToLocal(Vector2 world) const;

    // --- layout rectangle
    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 Pivot() const { return pivot_; }
    Vector2 SizeDelta() const { return sizeDelta_; }
    Vector2 AnchoredPosition() const { return anchored_; }
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 pivot);
    void SetSizeDelta(Vector2 size);
    void SetAnchoredPosition(Vector2 pos);
    // Rectangle size in layout units.
    Vector2 Size() const;
    // Sets sizeDelta so that Size() becomes size under the current anchors.
    void SetSize(Vector2 size);
    // The rectangle in local coordinates (relative to the pivot).
    Rect LocalRect() const;
    // The four world corners: lower-left, upper-left, upper-right, lower-right.
    void WorldCorners(Vector2 out[4]) const;
    bool ContainsWorldPoint(Vector2 world) const;

    // --- components
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return AttachComponent(std::move(component)); }
    template <class T> T* GetComponent() const {
        // Games ask a node for the same kind again and again: the last answer is kept until the
        // components change (a type search costs a dynamic_cast per component).
        if (lookupKind_ == &kLookupKind<T> && lookupAt_ == componentVersion_) return static_cast<T*>(lookupHit_);
        T* hit = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
                hit = t;
                break;
            }
        lookupKind_ = &kLookupKind<T>;
        lookupAt_ = componentVersion_;
        lookupHit_ = const_cast<void*>(static_cast<const void*>(hit));
        return hit;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    size_t ComponentCount() const { return components_.size(); }
    // Changes whenever a component is added, removed or marked destroyed (lets lookups be kept).
    uint32_t ComponentVersion() const { return componentVersion_; }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

    // Destroyed at the end of the current frame (at once when the node is in no live scene).
    // Its components get OnDisable and OnDestroy; its timed tasks and tweens are cancelled.
    void Destroy();
    // Goes up whenever a node is marked for destruction or moved under one that is: while it stays, no
    // node that was not IsDestroyed() has become so (lets checks skip the walk up the ancestors).
    static uint64_t DestroyEpoch() { return destroyEpoch_; }
    // Moves on whenever the children of any node change in number or order, so that a pass that
    // arranged children can tell from an unchanged epoch that nothing has undone its work.
    static uint64_t OrderEpoch() { return orderEpoch_; }
    // Marked for destruction, itself or through an ancestor.
    bool IsDestroyed() const {
        if (aliveAt_ == destroyEpoch_) return false;  // nothing was marked since it was seen alive
        for (const Node* n = this; n; n = n->parent_)
            if (n->destroyed_) return true;
        aliveAt_ = destroyEpoch_;
        return false;
    }

    // Graphics and text read this; it changes when anything that affects drawing changes.
    uint32_t Version() const { return version_; }

    // The layout definition this node was built from, if any (used to copy it).
    const std::shared_ptr<const LayoutSource>& Source() const { return source_; }
    void SetSource(std::shared_ptr<const LayoutSource> source) { source_ = std::move(source); }

private:
    friend class Engine;
    friend class Component;
    friend class NodeRef;
    friend class TweenManager;
    friend class Scheduler;

    Component* AttachComponent(std::unique_ptr<Component> c);
    // World matrix out of date (this node and everything below).
    void MarkDirty() {
        ++version_;
        if (!dirty_) MarkSubtreeDirty();  // a dirty node's subtree is dirty already
    }
    void MarkSubtreeDirty();
    // Also the anchor reference: the size, anchors or pivot here or above changed, or the parent did.
    void MarkLayoutDirty();
    void InvalidateReference();
    // Where the anchors put the pivot in the parent (cached: tweens and games read positions a lot).
    Vector2 Reference() const { return refValid_ ? ref_ : FindReference(); }
    Vector2 FindReference() const;
    void UpdateWorld() const;
    Vector2 AnchorReference() const;
    Vector2 ParentSize() const;
    void SetEngineRecursive(Engine* engine);
    // This node's index among its parent's children (it has a parent). Most often it stands where
    // it was last seen.
    size_t PlaceInParent() const {
        const auto& s = parent_->children_;
        return siblingHint_ < s.size() && s[siblingHint_] == this ? siblingHint_ : FindPlaceInParent();
    }
    size_t FindPlaceInParent() const;
    void ChangeActive(bool active);
    // prune: may pass over subtrees that stay inactive (see Settled in Node.cpp).
    void RefreshActive(bool parentActive, bool prune);
    void RefreshHooksAndChildren(bool now, bool hooks, bool prune);
    // A component got louder or quieter (see Component::Loud).
    void CountLoud(bool was, bool now) {
        loud_ = static_cast<uint16_t>(loud_ + now - was);
        hooksDue_ = loud_ != 0;
    }
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    // Leaves the count of marked nodes still in a live scene (on its way out of the tree).
    void ForgetMark() {
        if (!markCounted_) return;
        markCounted_ = false;
        --markedLive_;
    }

    // What activity walks read (here and of the parent) fills the first cache line of the node
    // (nodes are aligned to lines): up to the components' begin and end.
    Node* parent_ = nullptr;
    Engine* engine_ = nullptr;
    uint32_t version_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // for a detached root: its own flag
    bool destroyed_ = false;
    // Some component is loud (Component::Loud): an activity change must visit the components.
    bool hooksDue_ = false;
    std::vector<Node*> children_;  // owned (plain pointers: reordering moves them as plain words)
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentVersion_ = 0;
    uint16_t loud_ = 0;  // components that are Loud(); hooksDue_ tells whether there are any
    bool picked_ = false;  // scratch mark of PutChildrenFirst
    bool markCounted_ = false;  // marked for destruction in a live scene, counted in markedLive_
    mutable bool dirty_ = true;
    mutable bool refValid_ = false;
    Vector2 anchored_{};
    float z_ = 0;
    mutable Vector2 ref_{};
    mutable uint64_t aliveAt_ = ~uint64_t{0};  // destroy epoch at which IsDestroyed() last said no
    mutable size_t siblingHint_ = 0;  // where it stood among its siblings when last looked up

    Vector3 scale_{1, 1, 1};
    float rotation_ = 0;
    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};

    mutable Affine2 world_{};
    mutable float worldZ_ = 0;
    mutable float worldRot_ = 0;
    mutable Vector2 size_{};

    std::string name_;
    LifeLink<Node> life_;
    std::shared_ptr<const LayoutSource> source_;

    // The last GetComponent: which kind (the address of its kLookupKind), at which component version.
    template <class T> static constexpr char kLookupKind = 0;
    mutable const char* lookupKind_ = nullptr;
    mutable void* lookupHit_ = nullptr;
    mutable uint32_t lookupAt_ = 0;

    Component* roleComp_[6] = {};  // first graphic, canvas, fade group, mask, layout of the node
    static inline uint64_t destroyEpoch_ = 0;
    static inline uint64_t orderEpoch_ = 0;
    // Nodes marked for destruction that are still in their live scene's tree.
    static inline uint32_t markedLive_ = 0;
};

inline NodeRef::NodeRef(Node* node) {
    if (node) life_ = node->life_;
}

inline bool NodeRef::IsAlive() const {
    Node* n = Get();
    return n && !n->IsDestroyed();
}

template <class T> T* Component::GetComponent() const { return node_ ? node_->GetComponent<T>() : nullptr; }

inline bool Component::Live() const {
    // A quiet kind's liveness follows its node, so activity changes need not visit it.
    return quiet_ ? enabled_ && !destroyed_ && engine_ && node_->activeInHierarchy_ : live_;
}

template <class T>
void Node::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (auto& ch : children_) {
        ch->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T> T* Node::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    CollectInChildren(out, includeInactive, false);
}

}  // namespace ludo
