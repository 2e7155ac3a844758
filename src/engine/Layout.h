#pragma once
#include "foundation/core/Result.h"
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "foundation/json/Json.h"

namespace ludo {

// Screen templates are data: "<root>/<path>.layout.json" (for example UI/GameBoard.layout.json), a node
// tree whose format is described in src/engine/README.md. Game code binds its behaviours to the names
// used in the files:
//
//   RegisterBehaviour("Ludo", [] { return std::make_unique<Ludo>(); });
//   Result<Node*> board = Instantiate(engine, "UI/GameBoard", parent);
//   if (!board) return Fail(board.Error());
//
// A layout is built in a detached tree and attached (Awake, OnEnable...) only when every node and
// component was read without a fault; otherwise nothing is shown and the error names the file,
// the node and the fault.

using BehaviourFactory = std::function<std::unique_ptr<Component>()>;
void RegisterBehaviour(std::string name, BehaviourFactory factory);
bool IsBehaviourRegistered(std::string_view name);

// Settings of one component in a layout file, with references to other nodes of the same layout.
// Node paths are relative to the root of the layout file that holds the component ("" is the root).
class Props {
public:
    bool Has(std::string_view key) const;
    std::string String(std::string_view key, std::string_view def = {});
    float Float(std::string_view key, float def = 0);
    int Int(std::string_view key, int def = 0);
    bool Bool(std::string_view key, bool def = false);
    Vector2 Vec2(std::string_view key, Vector2 def = {});
    Vector3 Vec3(std::string_view key, Vector3 def = {});
    Color ColorValue(std::string_view key, Color def = Color::White());
    std::vector<std::string> Strings(std::string_view key);
    std::vector<float> Floats(std::string_view key);
    // The node at the path under `key`; a missing key gives null, a path that leads nowhere a fault.
    Node* NodeAt(std::string_view key);
    std::vector<Node*> Nodes(std::string_view key);
    template <class T> T* Get(std::string_view key) {
        Node* n = NodeAt(key);
        if (!n) return nullptr;
        T* c = n->GetComponent<T>();
        if (!c) FailMissing(key, n);
        return c;
    }
    template <class T> std::vector<T*> List(std::string_view key) {
        std::vector<T*> out;
        for (Node* n : Nodes(key)) {
            T* c = n->GetComponent<T>();
            if (!c) FailMissing(key, n);
            out.push_back(c);
        }
        return out;
    }
    // Marks the layout as faulty; the first fault is reported.
    void Fail(std::string message);
    void FailMissing(std::string_view key, const Node* node);
    const JObjectPtr& Raw() const { return json_; }
    // The same context reading a nested object (lists of settings).
    Props With(JObjectPtr json) const {
        Props p = *this;
        p.json_ = std::move(json);
        return p;
    }
    Engine& GetEngine() { return *engine_; }
    Node* Self() const { return self_; }

private:
    friend class LayoutBuilder;
    Props(Engine* e, JObjectPtr json, Node* self, Node* root, std::string* error) : engine_(e), json_(std::move(json)), self_(self), root_(root), error_(error) {}
    JTokenPtr Value(std::string_view key) const;
    Engine* engine_;
    JObjectPtr json_;
    Node* self_;
    Node* root_;
    std::string* error_;
};

// Builds the layout at `path` under `parent` (the scene root when null). A fault is also an error
// log line.
Result<Node*> Instantiate(Engine& engine, std::string_view path, Node* parent = nullptr);
// The same from JSON text (tests, tools); `name` stands for the file in messages.
Result<Node*> InstantiateText(Engine& engine, std::string_view json, std::string_view name, Node* parent = nullptr);
// A new copy of a node that was built from a layout (item prototypes inside screens): built again from
// its definition, with the prototype's current placement and active state; a failure for other nodes.
Result<Node*> InstantiateCopy(Engine& engine, Node* prototype, Node* parent);

}  // namespace ludo
