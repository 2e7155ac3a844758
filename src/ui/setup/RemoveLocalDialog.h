#pragma once
// Removes players from a running pass-and-play game, opened from the board. At least two players
// always stay: a selection that would leave fewer is refused with a toast and the dialog stays.
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Props;
class RemoveItem;

class RemoveLocalDialog : public UIBehaviour {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/RemoveLocalDialog"};
    static constexpr int MinPlayers = 2;

    std::vector<RemoveItem*> items;  // one row per seat
    std::vector<int> removeList;     // selected player indexes, in selection order

    static UIGroupPtr Show();

    void OnUIShow(const UIArgs& args) override;
    // Removes the selection, passing the turn first when it is the current player's; false (and the
    // toast) when fewer than two players would stay.
    bool OnOKClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    Button* btnOK_ = nullptr;
};

}  // namespace ludo
