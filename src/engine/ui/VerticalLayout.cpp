/*
 * Stacks the children downwards from the top padding and computes the height such a stack needs.
 * Both methods visit the same children through ForEachLaidOut and count scaled heights, so a
 * change to the stacking rule in one must be made in the other.
 */
#include "engine/ui/VerticalLayout.h"

#include <cmath>

namespace ludo {

float VerticalLayout::PreferredHeight() {
    float h = paddingTop + paddingBottom;
    int count = 0;
    ForEachLaidOut(GetNode(), [&](Node* c) {
        h += c->Size().y * std::abs(c->LocalScale().y);
        ++count;
    });
    // Spacing goes only between children: heights 40 and 60 with spacing 10 and no padding give
    // 110.
    if (count > 1) h += spacing * static_cast<float>(count - 1);
    return h;
}

void VerticalLayout::DoLayout() {
    Node* n = GetNode();
    Rect r = n->LocalRect();
    // Here y is the top edge of the next child, and it falls as children are placed.
    float y = r.y + r.height - paddingTop;
    float innerW = r.width - paddingLeft - paddingRight;
    float innerLeft = r.x + paddingLeft, innerRight = r.x + r.width - paddingRight;
    ForEachLaidOut(n, [&](Node* c) {
        // Children are placed by their rectangle, whatever their anchors.
        c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        Vector2 s = c->Size();
        if (controlChildWidth) {
            c->SetSizeDelta({innerW, s.y});
            s.x = innerW;
        }
        float sy = std::abs(c->LocalScale().y), sx = std::abs(c->LocalScale().x);
        Vector2 piv = c->Pivot();
        // Horizontally by pivot: 0 hugs the left padding, 1 the right one, anything else is centred.
        float x;
        // In the centred case the pivot offset is added back: a pivot of 0.25 and width 100 put x
        // 25 left of the middle, which centres the rectangle itself.
        if (piv.x <= 0.01f)
            x = innerLeft;
        else if (piv.x >= 0.99f)
            x = innerRight;
        else
            x = (innerLeft + innerRight) / 2 + (piv.x - 0.5f) * s.x * sx;
        // The position is that of the pivot: with y at 100, height 40 and pivot 0.5 the child goes
        // to 80 and spans 60 to 100.
        c->SetLocalPosition({x, y - s.y * sy * (1 - piv.y), c->LocalPosition().z});
        y -= s.y * sy;
        y -= spacing;
    });
}

}  // namespace ludo
