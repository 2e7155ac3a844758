#pragma once
// The end of every game: ranking, prizes, the ways on, the dice verdict of an online table and, in a
// friend room, the host's rematch invitation. The game opens it; the board forwards the pushes:
//
//     OnlineGameOverDialog::Show(winIndex);                         // the game has ended
//     OnlineGameOverDialog::Show(winIndex, DiceVerdict::Of(check)); // online, after the reveal
//     if (OnlineGameOverDialog::Ins) OnlineGameOverDialog::Ins->OnRematch(*info->GetDeskPlayer(0));
#include <string>
#include <vector>

#include "engine/Math.h"
#include "ui/gameover/DiceVerdict.h"
#include "ui/gameover/GameOverFlow.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;
class Text;

class OnlineGameOverDialog : public SingleUiBehaviour<OnlineGameOverDialog>,
                             public UIShowArgs<OnlineGameOverDialog, int, DiceVerdict> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/OnlineGameOverDialog"};

    std::vector<Node*> goItems;
    std::vector<Text*> txtPrizes, txtName;
    std::vector<Image*> imgAvatars;
    Node* goWin = nullptr;
    Node* goTitle = nullptr;
    Button* btnRestart = nullptr;
    Button* btnLobby = nullptr;
    Node* goShare = nullptr;
    Node* goRematch = nullptr;
    Text* txtMatch = nullptr;
    Image* imgMatchAvatar = nullptr;
    Text* txtMatchTip = nullptr;
    Button* btnAccept = nullptr;
    Button* btnRefuse = nullptr;
    Text* txtDice = nullptr;  // the dice verdict; a warning is drawn in the warning colour

    // Opens the dialog for the current game (Ludo::Info) won by seat winIndex.
    static UIGroupPtr Show(int winIndex, DiceVerdict verdict = {});
    // The services in force (the program's by default; tests give their own, not owned).
    static void SetServices(GameOverServices* services) { services_ = services; }

    void OnUIShowArgs(int winIndex, DiceVerdict verdict);
    // The verdict when the reveal arrives after the dialog opened.
    void ShowDiceVerdict(const DiceVerdict& verdict);
    void OnRematch(const DeskPlayerInfo& host);

    void OnClickLobby();
    void OnRestartClick();
    void OnScreenShotClick();
    void OnRematchClick(bool isAccept);

    void Configure(Props& props) override;
    GameOverFlow& Flow() { return flow_; }

protected:
    void Awake() override;

private:
    static GameOverServices& Services() { return services_ ? *services_ : AppGameOverServices(); }
    static inline GameOverServices* services_ = nullptr;
    GameOverFlow flow_{Services()};
    Color diceColor_;
};

}  // namespace ludo
