#pragma once
// Hand of god: the player picks the value of the next roll in a game against the computer. A pick
// counts only on the player's own turn before the roll, with a use left; otherwise it is ignored
// and the dialog stays open.
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Props;

class ChooseRollDialog : public UIBehaviour {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/ChooseRollDialog"};

    static UIGroupPtr Show();

    // True when the value was taken: one use less, the dialog closed and the die rolled with it.
    bool OnRollClick(int dice);

    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    std::vector<Button*> rollButtons_;  // values 1 to 6
};

}  // namespace ludo
