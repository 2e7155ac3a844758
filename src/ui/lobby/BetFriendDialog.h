#pragma once
// The friend room's entry: a stake to create a room with, or joining one by its number.
//
//     BetFriendDialog::Show([](bool create, int stake) { ... }, [] { JoinByNumber(); });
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

class BetFriendDialog : public UIBehaviour,
                        public UIShowArgs<BetFriendDialog, std::function<void(bool, int)>, std::function<void()>> {
public:
    using DoneFn = std::function<void(bool create, int stake)>;
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/BetFriendDialog"};

    StakeSteps steps;
    Button* btnSub = nullptr;
    Button* btnAdd = nullptr;
    Button* btnStart = nullptr;
    Button* btnJoin = nullptr;
    Button* btnHelp = nullptr;
    Text* txtBet = nullptr;
    DoneFn onDone;
    std::function<void()> onJoin;

    // onJoin: the join button (the room-number input).
    static UIGroupPtr Show(DoneFn onDone, std::function<void()> onJoin);
    void OnUIShowArgs(DoneFn done, std::function<void()> join);
    void OnUIResume(bool fromCover) override { Refresh(); }
    void OnAddClick();
    void OnSubClick();
    void OnStartClick();
    void Configure(Props& props) override;
    void Refresh();

protected:
    void Awake() override;
};

}  // namespace ludo
