/*
 * Places equal cells row by row and reports the height they need, with both methods counting the
 * same children.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>

namespace ludo {

float GridLayout::PreferredHeight() {
    int count = 0;
    ForEachLaidOut(GetNode(), [&](Node*) { ++count; });
    int cols = std::max(columns, 1);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (count + cols - 1) / cols;
    return paddingTop * 2 + (rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0);
}

void GridLayout::DoLayout() {
    Node* n = GetNode();
    Rect r = n->LocalRect();
    int cols = std::max(columns, 1);
    int k = 0;
    ForEachLaidOut(n, [&](Node* c) {
        int row = k / cols, col = k % cols;
        ++k;
        c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        c->SetSize(cellSize);
        float left = r.x + paddingLeft + col * (cellSize.x + spacing.x);
        // Y grows upwards, so later rows subtract from the top edge.
        float top = r.y + r.height - paddingTop - row * (cellSize.y + spacing.y);
        c->SetLocalPosition({left + cellSize.x * c->Pivot().x, top - cellSize.y * (1 - c->Pivot().y), c->LocalPosition().z});
    });
}

}  // namespace ludo
