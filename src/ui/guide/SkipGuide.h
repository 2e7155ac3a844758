#pragma once
#include "engine/Component.h"

namespace ludo {

class Props;

// The tutorial's skip button on the tip layer, over the tip. One instance, hidden when created.
class SkipGuide : public Component {
public:
    static constexpr const char* UIName = "UI/SkipGuide";

    // The button instance, spawned on first use; null without a tip layer.
    static SkipGuide* Ins();
    static void HideIns();

    void Show();
    void Hide();
    bool IsShown() const;
    void OnSkipGuideClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
