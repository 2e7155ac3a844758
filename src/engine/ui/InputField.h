#pragma once
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

namespace ludo {

class Text;

// One line (or more) of editable text. Takes typed text while focused (after a tap, or when the
// keyboard focus comes to it). While an input method composes, the composition is shown after the
// text and the editing keys are the input method's; Return ends the edit.
class InputField : public Selectable, public TextReceiver {
public:
    ~InputField() override;
    bool readOnly = false;
    int characterLimit = 0;  // code points; 0 = none
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;  // shown while the text is empty

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);  // no end-of-edit notice
    Signal<const std::string&>& OnValueChanged() { return onValueChanged_; }
    Signal<const std::string&>& OnEndEdit() { return onEndEdit_; }
    bool IsFocused() const { return focused_; }
    void Focus();
    void Unfocus();

    void OnPointerClick(const PointerEvent&) override { Focus(); }
    void OnTextInput(std::string_view utf8) override;
    bool OnEditKey(Key key) override;
    void OnComposition(std::string_view utf8) override;
    void OnFocusChanged(bool focused) override;
    // What an input method is composing now (not part of the text).
    const std::string& Composition() const { return composition_; }

protected:
    void Awake() override { Refresh(); }
    void OnDisable() override { Unfocus(); }

private:
    void Refresh();
    std::string text_;
    std::string composition_;
    bool focused_ = false;
    Signal<const std::string&> onValueChanged_, onEndEdit_;
};

}  // namespace ludo
