#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/ui/Text.h"

namespace ludo {

namespace {
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
// Keeps at most `limit` code points (0: all) of valid UTF-8; invalid bytes and control characters
// other than tab are dropped.
std::string CleanUtf8(std::string_view s, size_t limit) {
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < s.size() && (limit == 0 || count < limit);) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            ++i;
            continue;
        }
        if (c >= 0x20 || c == '\t') {
            out.append(s.substr(i, len));
            ++count;
        }
        i += len;
    }
    return out;
}
}  // namespace

InputField::~InputField() { Unfocus(); }

void InputField::Refresh() {
    if (textComponent) textComponent->SetText(composition_.empty() ? text_ : text_ + composition_);
    if (placeholder && placeholder->GetNode()) placeholder->GetNode()->SetActive(text_.empty() && composition_.empty());
}

void InputField::SetText(std::string text) {
    std::string clean = CleanUtf8(text, characterLimit > 0 ? static_cast<size_t>(characterLimit) : 0);
    if (clean == text_) {
        Refresh();
        return;
    }
    text_ = std::move(clean);
    Refresh();
    onValueChanged_.Emit(text_);
}

void InputField::Focus() {
    if (!IsInteractable()) return;
    if (Engine* e = GetEngine()) e->SetFocus(this, GetNode());
}

void InputField::Unfocus() {
    if (Engine* e = GetEngine(); e && e->Focused() == this) e->SetFocus(nullptr, nullptr);
}

void InputField::OnFocusChanged(bool focused) {
    bool was = focused_;
    focused_ = focused;
    if (!focused && !composition_.empty()) {
        // An unfinished composition is the input method's, not the player's text.
        composition_.clear();
        Refresh();
    }
    if (was && !focused) onEndEdit_.Emit(text_);
}

void InputField::OnComposition(std::string_view utf8) {
    if (readOnly || !focused_) return;
    std::string clean = CleanUtf8(utf8, 0);
    if (clean == composition_) return;
    composition_ = std::move(clean);
    Refresh();
}

void InputField::OnTextInput(std::string_view utf8) {
    if (readOnly || !focused_) return;
    size_t room = 0;
    if (characterLimit > 0) {
        size_t limit = static_cast<size_t>(characterLimit);
        room = limit - std::min(CodePoints(text_), limit);
        if (room == 0) return;
    }
    std::string add = CleanUtf8(utf8, room);
    // Typed text ends a composition (the input method commits it as this text).
    composition_.clear();
    if (add.empty()) {
        Refresh();
        return;
    }
    text_ += add;
    Refresh();
    onValueChanged_.Emit(text_);
}

bool InputField::OnEditKey(Key key) {
    if (!focused_) return false;
    if (!composition_.empty()) return key != Key::Tab;  // the input method's keys while it composes
    if (key == Key::Enter) {
        Unfocus();
        return true;
    }
    if (readOnly) return false;
    switch (key) {
        case Key::Backspace:
            if (!text_.empty()) {
                // Back over one whole code point.
                size_t i = text_.size() - 1;
                while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
                text_.erase(i);
                Refresh();
                onValueChanged_.Emit(text_);
            }
            return true;
        // Typed as text (Space) or moving within the text: the field's, not the screen's.
        case Key::Space:
        case Key::Delete:
        case Key::Left:
        case Key::Right:
        case Key::Home:
        case Key::End: return true;
        default: return false;
    }
}

}  // namespace ludo
