/*
 * Measures a node by the first layout, text or image found on it, then writes back just the axes
 * the fitter has switched on.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/GridLayout.h"
#include "engine/ui/HorizontalLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"

namespace ludo {

Vector2 PreferredSizeOf(Node* node, bool fitWidth) {
    Vector2 size = node->Size();
    auto* le = node->GetComponent<LayoutElement>();
    if (auto* v = node->GetComponent<VerticalLayout>()) size.y = v->PreferredHeight();
    else if (auto* g = node->GetComponent<GridLayout>()) size.y = g->PreferredHeight();
    else if (auto* h = node->GetComponent<HorizontalLayout>()) size.x = h->PreferredWidth();
    else if (auto* t = node->GetComponent<Text>()) {
        float wrap = le && le->preferredWidth >= 0 ? le->preferredWidth : 0;
        // A wrapping text 300 wide, with fitWidth false and no preferred width, is measured at 300
        // and keeps that width; otherwise the text's own measured width is taken.
        if (wrap <= 0 && !fitWidth && t->Wrap()) wrap = size.x;
        Vector2 p = t->PreferredSize(wrap);
        size = {wrap > 0 ? wrap : p.x, p.y};
    } else if (auto* img = node->GetComponent<Image>()) {
        if (const Sprite* s = img->GetSprite()) size = s->size;
    }
    // Comes last so that a preferred size of 0 or more wins over the measured content; a negative
    // one leaves its axis alone.
    if (le) {
        if (le->preferredWidth >= 0) size.x = le->preferredWidth;
        if (le->preferredHeight >= 0) size.y = le->preferredHeight;
    }
    return size;
}

void ContentSizeFitter::DoLayout() {
    Node* n = GetNode();
    Vector2 p = PreferredSizeOf(n, horizontal);
    Vector2 cur = n->Size();
    n->SetSize({horizontal ? p.x : cur.x, vertical ? p.y : cur.y});
}

}  // namespace ludo
