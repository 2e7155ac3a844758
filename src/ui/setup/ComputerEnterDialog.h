#pragma once
// The set-up of a game against the computer: two or four players and the player's colour. It only
// reports the choice; the opener starts the game:
//
//   ComputerEnterDialog::Show([](int count, int color) { GameBoard::Show(GameInfo::LoadAI(count, color), nullptr); });
#include <functional>
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;

class ComputerEnterDialog : public UIBehaviour,
                            public UIShowArgs<ComputerEnterDialog, std::function<void(int, int)>> {
public:
    using DoneFn = std::function<void(int count, int color)>;
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/ComputerEnterDialog"};
    static constexpr int Counts[2] = {2, 4};

    std::vector<Image*> imgPlayerCounts;  // the two player-count options
    std::vector<Node*> imgColors;         // selection marks, by colour index
    int nowCount = 2;
    int nowColor = 0;
    DoneFn onDone;

    static UIGroupPtr Show(DoneFn onDone);

    void OnUIShowArgs(DoneFn done);
    // Counts other than 2 and 4, and colours outside 0..3, are ignored.
    void OnCountClick(int count);
    void OnColorClick(int color);
    void OnStartClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    void Refresh();
    std::vector<Button*> countButtons_, colorButtons_;
    Button* btnStart_ = nullptr;
};

}  // namespace ludo
