#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "foundation/log/Log.h"

namespace ludo {

namespace {
// Activity hooks running (Awake, OnEnable, OnDisable called from an activity change).
thread_local int t_hookWalks = 0;
struct HookWalk {
    HookWalk() { ++t_hookWalks; }
    ~HookWalk() { --t_hookWalks; }
    HookWalk(const HookWalk&) = delete;
    HookWalk& operator=(const HookWalk&) = delete;
};
// Outside any hook every inactive subtree is settled (no live component in it, every node below
// inactive too), so an activity walk may pass over one that stays inactive. A hook may run while
// part of the tree is half way through a change: then the whole walk runs, so that hooks keep
// their order.
bool Settled() { return t_hookWalks == 0; }
}  // namespace

// ---------------------------------------------------------------- Component

bool Component::IsActiveAndEnabled() const { return enabled_ && node_ && node_->ActiveInHierarchy() && !destroyed_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!GetEngine() || !node_->ActiveInHierarchy() || destroyed_) return;
    if (enabled != live_) SetLive(enabled);
}

void Component::RecheckQuiet() { SetQuiet(QuietOnActivity()); }

void Component::ChangeWantsUpdate(bool on) {
    wantsUpdate_ = on;
    if (quiet_) {
        if (engine_) engine_->OnQuietWantsUpdate(this, on);
    } else if (live_) {
        engine_->OnWantsUpdate(this, on);
    }
}

void Component::SetQuiet(bool quiet) {
    if (quiet == quiet_) return;
    const bool live = Live();
    const bool was = Loud();
    if (wantsUpdate_ && engine_ && !destroyed_) {
        // Listed the other way from now on: while live (not quiet), or while in the scene (quiet).
        engine_->OnQuietWantsUpdate(this, quiet);
        if (!quiet && live) engine_->OnWantsUpdate(this, true);
    }
    quiet_ = quiet;
    live_ = live;  // kept from now on (or no longer read)
    if (node_) node_->CountLoud(was, Loud());
}

void Component::MarkAwoken() {
    const bool was = Loud();
    awoken_ = true;
    if (node_) node_->CountLoud(was, Loud());
}

void Component::MarkDestroyed() {
    if (node_) node_->CountLoud(Loud(), false);
    destroyed_ = true;
}

void Component::RunLiveHooks(bool live) {
    HookWalk walk;
    node_->engine_->OnComponentLive(this, live);
    if (live)
        OnEnable();
    else
        OnDisable();
}

void Component::Destroy() {
    if (destroyed_ || !node_) return;
    if (Engine* e = GetEngine()) {
        e->QueueDestroy(this);
        return;
    }
    // Not in a live scene: no hooks have run, remove it now.
    MarkDestroyed();
    auto& list = node_->components_;
    for (auto& r : node_->roleComp_)
        if (r == this) r = nullptr;
    ++node_->componentVersion_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            list.erase(it);
            return;
        }
}

// ---------------------------------------------------------------- Node

Node::Node(std::string name) : name_(std::move(name)), life_(this) {}

Node::~Node() {
    ForgetMark();
    life_.Clear();
    ++destroyEpoch_;  // so that an unchanged epoch alone tells a holder its node is still there
    ++orderEpoch_;
    // Children and components go with the node; their hooks ran in the engine's destroy step.
    for (Node* c : children_) delete c;
    children_.clear();
    components_.clear();
}

std::unique_ptr<Node> Node::Create(std::string name) { return std::make_unique<Node>(std::move(name)); }

Node* Node::CreateChild(std::string name) { return AddChild(Create(std::move(name))); }

Node* Node::AddChild(std::unique_ptr<Node> child, int index) {
    if (!child) return nullptr;
    if (child->parent_ || IsChildOf(child.get())) {
        Log::Error("Node.AddChild: the child already has a parent or would contain itself");
        return nullptr;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    if (index < 0 || index >= static_cast<int>(children_.size())) {
        raw->siblingHint_ = children_.size();
        children_.push_back(raw);
    } else {
        raw->siblingHint_ = static_cast<size_t>(index);
        children_.insert(children_.begin() + index, raw);
    }
    child.release();
    ++orderEpoch_;
    raw->MarkLayoutDirty();
    ++version_;
    if (IsDestroyed()) ++destroyEpoch_;  // it went under a node marked for destruction
    raw->SetEngineRecursive(engine_);
    raw->RefreshActive(activeInHierarchy_, Settled());
    return raw;
}

std::unique_ptr<Node> Node::Detach() {
    if (!parent_) return nullptr;
    Node* p = parent_;
    auto it = p->children_.begin() + static_cast<std::ptrdiff_t>(PlaceInParent());
    std::unique_ptr<Node> self(*it);
    p->children_.erase(it);
    ++p->version_;
    ++orderEpoch_;
    ForgetMark();
    // Leaving the live scene: hooks see it as deactivated.
    RefreshActive(false, Settled());
    parent_ = nullptr;
    SetEngineRecursive(nullptr);
    RefreshActive(true, Settled());
    MarkLayoutDirty();
    return self;
}

bool Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (!newParent || !parent_) return false;
    if (newParent->IsChildOf(this)) {
        Log::Error("Node.SetParent: " + name_ + " cannot move under its own descendant");
        return false;
    }
    if (newParent == parent_) {
        SetAsLastSibling();
        return true;
    }
    Vector3 wp = Position();
    float wr = Rotation();
    Vector3 ws = LossyScale();
    Node* oldParent = parent_;
    // A move between parents of the same activity changes no state in a settled subtree (none
    // awaiting destruction: a marked node is active still, and a walk would turn it off).
    bool walk = oldParent->activeInHierarchy_ != newParent->activeInHierarchy_ || !Settled() || markedLive_ != 0;
    auto it = oldParent->children_.begin() + static_cast<std::ptrdiff_t>(PlaceInParent());
    std::unique_ptr<Node> self(*it);
    oldParent->children_.erase(it);
    ++oldParent->version_;
    parent_ = newParent;
    if (newParent->IsDestroyed()) ++destroyEpoch_;  // it went under a node marked for destruction
    siblingHint_ = newParent->children_.size();
    newParent->children_.push_back(self.get());
    self.release();
    ++newParent->version_;
    ++orderEpoch_;
    if (engine_ != newParent->engine_) {
        if (engine_) RefreshActive(false, Settled());
        SetEngineRecursive(newParent->engine_);
        walk = true;
    }
    MarkLayoutDirty();
    if (worldPositionStays) {
        Vector3 ps = newParent->LossyScale();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
        SetLocalRotation(wr - newParent->Rotation());
        SetPosition(wp);
    }
    if (walk) RefreshActive(newParent->activeInHierarchy_, Settled());
    return true;
}

namespace {
// Moves one entry to another place, the ones in between closing up.
void MoveChild(std::vector<Node*>& s, size_t from, size_t to) {
    Node* moving = s[from];
    Node** p = s.data();
    if (from < to)
        for (size_t i = from; i < to; ++i) p[i] = p[i + 1];
    else
        for (size_t i = from; i > to; --i) p[i] = p[i - 1];
    p[to] = moving;
}
}  // namespace

size_t Node::FindPlaceInParent() const {
    // Stacking passes move children a few places at a time: look where this one was last seen,
    // then ever further around there.
    const auto& s = parent_->children_;
    const size_t n = s.size();
    if (n == 0) return 0;  // not reached: a node is among its parent's children
    const size_t h = std::min(siblingHint_, n - 1);
    for (size_t d = 0; d <= h || h + d < n; ++d) {
        if (h + d < n && s[h + d] == this) return siblingHint_ = h + d;
        if (d <= h && s[h - d] == this) return siblingHint_ = h - d;
    }
    return 0;  // not reached: a node is among its parent's children
}

int Node::GetSiblingIndex() const { return parent_ ? static_cast<int>(PlaceInParent()) : 0; }

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    const size_t to = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(s.size()) - 1));
    const size_t from = PlaceInParent();
    if (from == to) return;
    MoveChild(s, from, to);
    siblingHint_ = to;
    ++parent_->version_;
    ++orderEpoch_;
}

void Node::PutChildrenFirst(std::span<Node* const> first) {
    thread_local std::vector<Node*> order;
    order.clear();
    for (Node* c : first)
        if (c && c->parent_ == this && !c->picked_) {
            c->picked_ = true;
            order.push_back(c);
        }
    for (Node* c : children_) {
        if (c->picked_)
            c->picked_ = false;
        else
            order.push_back(c);
    }
    if (order == children_) return;
    children_.swap(order);
    ++version_;
    ++orderEpoch_;
}

void Node::SetAsLastSibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    if (s.back() == this) return;
    MoveChild(s, PlaceInParent(), s.size() - 1);
    siblingHint_ = s.size() - 1;
    ++parent_->version_;
    ++orderEpoch_;
}

void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (Node* c : cur->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

std::string Node::Path() const {
    std::string p = name_;
    for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

// ---------------------------------------------------------------- activity

void Node::ChangeActive(bool active) {
    activeSelf_ = active;
    ++version_;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true, Settled());
}

void Node::SetEngineRecursive(Engine* engine) {
    engine_ = engine;
    for (auto& p : components_) {
        Component* c = p.get();
        // A quiet kind that wants Update is listed for as long as it is in the scene.
        if (c->quiet_ && c->wantsUpdate_ && c->engine_ != engine && !c->destroyed_) {
            if (c->engine_) c->engine_->OnQuietWantsUpdate(c, false);
            if (engine) engine->OnQuietWantsUpdate(c, true);
        }
        c->engine_ = engine;
    }
    for (auto& c : children_) c->SetEngineRecursive(engine);
}

// Recomputes activeInHierarchy below a parent whose state is parentActive, running hooks for
// components that become live or stop being live (parents first, components in order).
void Node::RefreshActive(bool parentActive, bool prune) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    bool was = activeInHierarchy_;
    if (prune && !now && !was) return;  // stays inactive, and so does everything below
    activeInHierarchy_ = now;
    if (was != now) ++version_;
    // Only quiet components that are awake (or no live scene): nothing to tell them, as their
    // liveness follows this node's flags.
    bool hooks = engine_ && hooksDue_;
    if (!hooks && children_.empty()) return;
    RefreshHooksAndChildren(now, hooks, prune);
}

void Node::RefreshHooksAndChildren(bool now, bool hooks, bool prune) {
    if (hooks) {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (now && !c->awoken_) {
                c->MarkAwoken();
                {
                    HookWalk walk;
                    c->Awake();
                }
                if (!activeInHierarchy_) return;  // Awake turned us off again
            }
            if (c->quiet_) continue;
            bool wantLive = now && c->enabled_;
            if (wantLive == c->live_) continue;
            c->SetLive(wantLive);
            if (activeInHierarchy_ != now) return;  // a hook changed our state; that call finished the job
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_, prune);
}

Component* Node::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    raw->engine_ = engine_;
    raw->quiet_ = raw->QuietOnActivity();
    if (engine_ && raw->quiet_ && raw->wantsUpdate_) engine_->OnQuietWantsUpdate(raw, true);
    CountLoud(false, raw->Loud());
    if (raw->role_ != Component::RoleNone && !roleComp_[raw->role_]) roleComp_[raw->role_] = raw;
    components_.push_back(std::move(c));
    ++version_;
    ++componentVersion_;
    if (engine_ && activeInHierarchy_) {
        raw->MarkAwoken();
        {
            HookWalk walk;
            raw->Awake();
        }
        if (raw->enabled_ && activeInHierarchy_ && !raw->Live() && !raw->destroyed_) raw->SetLive(true);
    }
    return raw;
}

void Node::Destroy() {
    if (destroyed_) return;
    if (engine_) {
        engine_->QueueDestroy(this);
        if (destroyed_ && !markCounted_) {
            markCounted_ = true;
            ++markedLive_;
        }
        return;
    }
    destroyed_ = true;
    ++destroyEpoch_;
    if (parent_) Detach();  // the returned owner drops it here
}

// ---------------------------------------------------------------- transform

void Node::MarkLayoutDirty() {
    InvalidateReference();
    MarkDirty();
}

void Node::InvalidateReference() {
    if (!refValid_) return;  // the subtree below an unknown reference is unknown already
    refValid_ = false;
    for (auto& c : children_) c->InvalidateReference();
}

void Node::MarkSubtreeDirty() {
    dirty_ = true;
    for (auto& c : children_) c->MarkDirty();
}

Vector2 Node::ParentSize() const { return parent_ ? parent_->Size() : Vector2{}; }

Vector2 Node::AnchorReference() const {
    if (!parent_) return {};
    Vector2 ps = parent_->Size();
    Vector2 pp = parent_->pivot_;
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {ps.x * (ax - pp.x), ps.y * (ay - pp.y)};
}

void Node::UpdateWorld() const {
    if (!dirty_) return;
    if (parent_) parent_->UpdateWorld();
    Vector2 ps = ParentSize();
    size_ = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    Vector2 ref = AnchorReference();
    ref_ = ref;
    refValid_ = true;
    Affine2 local = Affine2::TRS(ref + anchored_, rotation_, {scale_.x, scale_.y});
    if (parent_) {
        world_ = parent_->world_ * local;
        worldZ_ = parent_->worldZ_ + z_;
        worldRot_ = parent_->worldRot_ + rotation_;
    } else {
        world_ = local;
        worldZ_ = z_;
        worldRot_ = rotation_;
    }
    dirty_ = false;
}

Vector2 Node::FindReference() const {
    ref_ = AnchorReference();
    refValid_ = true;
    return ref_;
}

Vector3 Node::Position() const {
    UpdateWorld();
    return {world_.tx, world_.ty, worldZ_};
}

void Node::SetPosition(Vector3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    parent_->UpdateWorld();
    Vector2 local = parent_->world_.Inverse().Apply({p.x, p.y});
    SetLocalPosition({local.x, local.y, p.z - parent_->worldZ_});
}

void Node::SetLocalScale(Vector3 s) {
    if (s == scale_) return;
    scale_ = s;
    MarkDirty();
}

void Node::SetLocalRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    MarkDirty();
}

Vector3 Node::LossyScale() const {
    Vector3 s = scale_;
    for (const Node* n = parent_; n; n = n->parent_) s = {s.x * n->scale_.x, s.y * n->scale_.y, s.z * n->scale_.z};
    return s;
}

float Node::Rotation() const {
    UpdateWorld();
    return worldRot_;
}

const Affine2& Node::WorldMatrix() const {
    UpdateWorld();
    return world_;
}

Vector2 Node::WorldToLocal(Vector2 world) const {
    UpdateWorld();
    return world_.Inverse().Apply(world);
}

void Node::SetAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    MarkLayoutDirty();
}

void Node::SetPivot(Vector2 pivot) {
    if (pivot == pivot_) return;
    pivot_ = pivot;
    MarkLayoutDirty();
}

void Node::SetSizeDelta(Vector2 size) {
    if (size == sizeDelta_) return;
    sizeDelta_ = size;
    MarkLayoutDirty();
}

void Node::SetAnchoredPosition(Vector2 pos) {
    if (pos == anchored_) return;
    anchored_ = pos;
    MarkDirty();
}

Vector2 Node::Size() const {
    UpdateWorld();
    return size_;
}

void Node::SetSize(Vector2 size) {
    Vector2 ps = ParentSize();
    SetSizeDelta({size.x - ps.x * (anchorMax_.x - anchorMin_.x), size.y - ps.y * (anchorMax_.y - anchorMin_.y)});
}

Rect Node::LocalRect() const {
    Vector2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void Node::WorldCorners(Vector2 out[4]) const {
    Rect r = LocalRect();
    const Affine2& m = WorldMatrix();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.height});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x + r.width, r.y});
}

bool Node::ContainsWorldPoint(Vector2 world) const {
    const Affine2& m = WorldMatrix();
    if (m.Determinant() == 0) return false;
    return LocalRect().Contains(m.Inverse().Apply(world));
}

}  // namespace ludo
