#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "foundation/core/Result.h"

namespace ludo {

class Engine;
class Node;

// One node the player can see now.
struct ShownNode {
    Node* node = nullptr;
    std::string path;    // from the root, names joined by "/" (what Engine::Find takes)
    bool hasText = false;
    std::string text;    // its Text's, when it has one that shows
    Rect rect;           // on screen, pixels, top-left origin: the bounding box of its corners
    bool enabled = true; // the control it belongs to takes input
};

// What the running program shows, read the way a player would: nodes that are active, not faded out,
// and on screen (inside any mask above them), in drawing order of the tree.
class ScriptScene {
public:
    explicit ScriptScene(Engine& engine);

    const std::vector<ShownNode>& Nodes() const { return nodes_; }
    // Texts that show, in tree order, with their nodes.
    std::vector<const ShownNode*> Texts() const;
    // The shown node whose path is `path` or ends with "/" + `path`; a failure that says why when
    // there is none or more than one. With `nth` (1 and up), the nth of those in tree order instead
    // (a player's four pieces share one path).
    Result<const ShownNode*> Find(std::string_view path, int nth = 0) const;
    // { "screen": {"width", "height"}, "nodes": [{"path", "text", "rect": [x, y, w, h], "enabled"}] },
    // geometry divided by pixelsPerPoint so it is in the same unit as a tap at a point.
    std::string ToJson(Vector2 pixelsPerPoint) const;

    static bool PathMatches(std::string_view path, std::string_view suffix);

private:
    void Walk(Node* node, const std::string& parentPath, float alpha, bool clipped, Rect clip);

    Engine& engine_;
    std::vector<ShownNode> nodes_;
};

}  // namespace ludo
