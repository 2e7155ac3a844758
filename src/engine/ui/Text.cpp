/*
 * Holds a string, given directly or looked up from a key, and measures it for layouts and drawing.
 * PreferredSize keeps its last result beside the inputs, so asking again for unchanged text costs
 * only comparisons. BuildCommand draws at the size DrawnFontSize settles on.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/Engine.h"

namespace ludo {

void Text::SetText(std::string text) { text_ = std::move(text); }

void Text::SetKey(std::string key) {
    key_ = std::move(key);
    // With no engine at hand the old text stays, and Awake looks the key up later. An empty key
    // leaves the text as it is.
    if (!key_.empty())
        if (Engine* e = GetEngine()) text_ = e->Localize(key_);
}

void Text::Awake() {
    if (!key_.empty()) text_ = GetEngine()->Localize(key_);
}

void Text::SetFontSize(float size) { fontSize_ = std::max(size, 0.f); }
void Text::SetWrap(bool wrap) { wrap_ = wrap; }

Vector2 Text::PreferredSize(float wrapWidth) {
    Engine* e = GetEngine();
    if (!e) return {};
    // The remembered font size starts at -1, which SetFontSize cannot produce, so the first call
    // always measures.
    if (measuredFont_ == fontSize_ && measuredWrap_ == wrapWidth && measuredSpacing_ == lineSpacing && measuredText_ == text_) return measured_;
    measured_ = e->MeasureText(text_, fontSize_, wrapWidth, lineSpacing);
    measuredText_ = text_;
    measuredFont_ = fontSize_;
    measuredWrap_ = wrapWidth;
    measuredSpacing_ = lineSpacing;
    return measured_;
}

float Text::DrawnFontSize() {
    Engine* e = GetEngine();
    if (!fit || !e || text_.empty() || !GetNode()) return fontSize_;
    Vector2 box = GetNode()->Size();
    if (fittedFont_ == fontSize_ && fittedBox_ == box && fittedText_ == text_) return fitted_;
    float size = fontSize_;
    const float smallest = fontSize_ * 0.5f;
    // From size 30 this tries 30, 27.6, about 25.4 and so on. The steps are clamped to end exactly
    // at 15, where the loop stops even if the text still overflows.
    for (;;) {
        Vector2 m = e->MeasureText(text_, size, wrap_ ? box.x : 0, lineSpacing);
        if ((m.x <= box.x + 0.5f && m.y <= box.y + 0.5f) || size <= smallest) break;
        size = std::max(smallest, size * 0.92f);
    }
    fittedText_ = text_;
    fittedBox_ = box;
    fittedFont_ = fontSize_;
    fitted_ = size;
    return size;
}

bool Text::BuildCommand(DrawCommand& cmd, Engine&) {
    if (text_.empty()) return false;
    cmd.kind = DrawKind::Text;
    cmd.color = color;
    cmd.text = text_;
    cmd.fontSize = DrawnFontSize();
    cmd.align = align;
    cmd.wrap = wrap_;
    cmd.lineSpacing = lineSpacing;
    return true;
}

}  // namespace ludo
