#pragma once
#include "engine/Component.h"
#include "engine/Tasks.h"
#include "engine/Tween.h"

namespace ludo {

class CanvasGroup;
class Props;

// The modal wait indicator on the tip layer. Show blocks input at once; the indicator itself appears
// (fading in over 0.1 s) only after 1.0 s, so short waits never flash it. Not counted: one Hide ends
// any number of Shows.
class WaitTip : public Component {
public:
    static constexpr const char* UIName = "UI/WaitTip";
    static constexpr double DelaySeconds = 1.0;
    static constexpr double FadeSeconds = 0.1;

    CanvasGroup* Visible = nullptr;  // the part that appears after the delay

    static void Show();
    static void Hide();
    // Shown (input blocked), whether or not the indicator has appeared yet.
    static bool IsShowing();

    void Configure(Props& props) override;

protected:
    void OnDestroy() override;

private:
    void Begin();
    void End();
    TaskHandle delay_;
    TweenPtr fade_;
};

}  // namespace ludo
