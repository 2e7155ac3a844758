#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace ludo {

// UTF-8 text. Given a key (SetKey), shows the localised text of the key (Engine::Localize).
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    TextAlign align = TextAlign::MiddleCenter;
    float lineSpacing = 1;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    const std::string& Key() const { return key_; }
    void SetKey(std::string key);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    // Size of the text laid out without a width limit (or wrapped at wrapWidth when > 0).
    Vector2 PreferredSize(float wrapWidth = 0);
    // Shrink to fit: the text is drawn smaller (down to half its size) when it would overflow its
    // rectangle, so names and translations of any length stay inside their place.
    bool fit = false;
    // The size the text is drawn at: FontSize(), or less when it must shrink to fit.
    float DrawnFontSize();

    bool BuildCommand(DrawCommand& cmd, Engine& engine) override;

protected:
    void Awake() override;
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    std::string text_, key_;
    float fontSize_ = 30;
    bool wrap_ = true;
    // The last measurement, as layouts ask for it every frame.
    std::string measuredText_;
    float measuredFont_ = -1, measuredWrap_ = -1, measuredSpacing_ = -1;
    Vector2 measured_;
    std::string fittedText_;
    Vector2 fittedBox_;
    float fittedFont_ = -1, fitted_ = 0;
};

}  // namespace ludo
