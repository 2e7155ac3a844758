/*
 * Sets children side by side at their scaled widths, centred vertically between the paddings;
 * PreferredWidth adds up the same widths.
 */
#include "engine/ui/HorizontalLayout.h"

#include <cmath>

namespace ludo {

float HorizontalLayout::PreferredWidth() {
    float w = paddingLeft + paddingRight;
    int count = 0;
    ForEachLaidOut(GetNode(), [&](Node* c) {
        // A child mirrored with scale -1 still takes up its full width.
        w += c->Size().x * std::abs(c->LocalScale().x);
        ++count;
    });
    return w + (count > 1 ? spacing * static_cast<float>(count - 1) : 0);
}

void HorizontalLayout::DoLayout() {
    Node* n = GetNode();
    Rect r = n->LocalRect();
    float x = r.x + paddingLeft;
    float midY = r.y + paddingBottom + (r.height - paddingTop - paddingBottom) / 2;
    ForEachLaidOut(n, [&](Node* c) {
        c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        Vector2 s = c->Size();
        float w = s.x * std::abs(c->LocalScale().x), h = s.y * std::abs(c->LocalScale().y);
        // Allows for the pivot: with height 40 and pivot.y 0, the position is 20 below midY.
        c->SetLocalPosition({x + w * c->Pivot().x, midY + h * (c->Pivot().y - 0.5f), c->LocalPosition().z});
        x += w + spacing;
    });
}

}  // namespace ludo
