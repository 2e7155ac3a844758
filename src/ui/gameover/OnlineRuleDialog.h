#pragma once
// The two pages of online rules (stakes and turns; rewards), opened from the board and the table
// information dialog: OnlineRuleDialog::Show().
#include <string>
#include <vector>

#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Props;
class Text;
class TweenAnimation;

class OnlineRuleDialog : public SingleUiBehaviour<OnlineRuleDialog> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/OnlineRuleDialog"};

    Button* goLeftBtn = nullptr;
    Button* goRightBtn = nullptr;
    Text* txtTitle = nullptr;
    TweenAnimation* tweenPosition = nullptr;  // slides the pages: start = first page
    bool secondPage = false;

    static UIGroupPtr Show();
    void OnUIShow(const UIArgs& args) override;
    void OnLeftClick();
    void OnRightClick();
    void Configure(Props& props) override;

protected:
    void Awake() override;
};

// The components of the end-of-game and chat screens, by name, for layout files.
void RegisterGameOverBehaviours();

}  // namespace ludo
