#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/Tween.h"

namespace ludo {

class CanvasGroup;
class Props;

// The full-screen black cover on the tip layer, around scene changes: it takes every tap while it
// is up.
class Black : public Component {
public:
    static constexpr const char* UIName = "UI/Black";

    CanvasGroup* Cover = nullptr;

    // Raises the cover to opaque over `duration`, runs onFadeOut, lowers it over the same time,
    // then hides it and runs onFadeIn.
    static void FadeOutIn(double duration, std::function<void()> onFadeOut, std::function<void()> onFadeIn);
    // Lowers the cover from opaque over `duration`, hides it, then runs onDone.
    static void FadeIn(double duration, std::function<void()> onDone);
    static bool IsFading();

    void Configure(Props& props) override;

protected:
    void OnDestroy() override;

private:
    void Play(double duration, bool raise, std::function<void()> onFadeOut, std::function<void()> onDone);
    TweenPtr se_;
};

}  // namespace ludo
