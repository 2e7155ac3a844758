#pragma once
// The lobby's screens: the ranked settings, the friend-room entry, the table information and the
// rules page. Each reports the player's choice to its caller:
//
//     OnlineEnterDialog::Show([](int count, int color, int stake, bool canPay) { ... });
//     BetFriendDialog::Show([](bool create, int stake) { ... }, [] { JoinByNumber(); });
//     TableInfoDialog::Show();  RuleDialog::Show();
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

// The coin offer a short balance opens; until the offer exists, the plain "UI_MONEYUI_4" notice.
void ShowCoinsShort();

class OnlineEnterDialog : public UIBehaviour,
                          public UIShowArgs<OnlineEnterDialog, std::function<void(int, int, int, bool)>> {
public:
    using DoneFn = std::function<void(int count, int color, int stake, bool canPay)>;
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/OnlineEnterDialog"};

    std::vector<Image*> imgPlayerCounts;
    std::vector<Node*> imgColors;
    int nowCount = 2;
    int nowColor = 0;
    StakeSteps steps;
    Button* btnSub = nullptr;
    Button* btnAdd = nullptr;
    Button* btnStart = nullptr;
    Text* txtReward = nullptr;
    Text* txtBet = nullptr;
    DoneFn onDone;

    static UIGroupPtr Show(DoneFn onDone);
    void OnUIShowArgs(DoneFn done);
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

class TableInfoDialog : public UIBehaviour {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/TableInfoDialog"};
    Text* txtPlayers = nullptr;
    Text* txtFee = nullptr;
    Text* txtWin = nullptr;
    Text* txtMode = nullptr;

    static UIGroupPtr Show();
    void OnUIShow(const UIArgs& args) override;
    void Configure(Props& props) override;
};

// The rules page: a static page of the game's rules.
class RuleDialog : public UIBehaviour {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/RuleDialog"};
    static UIGroupPtr Show();
};

void RegisterLobbyBehaviours();

}  // namespace ludo
