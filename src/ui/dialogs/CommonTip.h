#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Tween.h"

namespace ludo {

class CanvasGroup;
class Props;
class Text;

// The toast: one instance on the tip layer, faded in over 0.2 s, held 1.2 s and faded out over
// 0.6 s. A new toast replaces the one showing at once and starts the timing again.
class CommonTip : public Component {
public:
    static constexpr const char* UIName = "UI/CommonTip";
    static constexpr double FadeInSeconds = 0.2;
    static constexpr double HoldSeconds = 1.2;
    static constexpr double FadeOutSeconds = 0.6;

    Text* Content = nullptr;
    class CanvasGroup* CanvasGroup = nullptr;
    TweenPtr se;  // the running fade sequence

    static void Show(const std::string& text);
    // The toast instance, once one was shown (null before and after its scene is gone).
    static CommonTip* Instance();

    void Configure(Props& props) override;

protected:
    void OnDestroy() override;

private:
    void Play(const std::string& text);
};

}  // namespace ludo
