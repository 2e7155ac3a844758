/*
 * Declares the ranked settings dialog, whose whole state is a player count, a colour index and a
 * stake step. The static Show passes the callback, OnUIShowArgs receives it and resets the state,
 * and Configure must have filled the widget pointers before Refresh draws.
 */
#pragma once
// The ranked game's settings: the number of players, the colour and the stake.
//
//     OnlineEnterDialog::Show([](int count, int color, int stake, bool canPay) { ... });
#include <functional>
#include <string>
#include <vector>

#include "ui/lobby/StakeSteps.h"
#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;
class Text;

class OnlineEnterDialog : public UIBehaviour,
                          public UIShowArgs<OnlineEnterDialog, std::function<void(int, int, int, bool)>> {
public:
    using DoneFn = std::function<void(int count, int color, int stake, bool canPay)>;
    // Names the backdrop first, then the dialog itself.
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/OnlineEnterDialog"};

    std::vector<Image*> imgPlayerCounts;
    std::vector<Node*> imgColors;
    // Either 2 or 4; OnCountClick drops other values.
    int nowCount = 2;
    int nowColor = 0;
    StakeSteps steps;
    Button* btnSub = nullptr;
    Button* btnAdd = nullptr;
    Button* btnStart = nullptr;
    Text* txtReward = nullptr;
    Text* txtBet = nullptr;
    // Held until a paid start, so an unpaid one can be repeated.
    DoneFn onDone;

    static UIGroupPtr Show(DoneFn onDone);
    void OnUIShowArgs(DoneFn done);
    // Coins may have changed while another screen covered this one, so the grey states are worked
    // out again.
    void OnUIResume(bool fromCover) override { Refresh(); }
    void OnCountClick(int count);
    void OnColorClick(int color);
    void OnAddClick();
    void OnSubClick();
    void OnStartClick();
    void Configure(Props& props) override;
    void Refresh();

protected:
    void Awake() override;

private:
    std::vector<Button*> countButtons_, colorButtons_;
};

}  // namespace ludo
