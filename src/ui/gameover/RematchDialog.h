#pragma once
// The host's rematch lobby above the new board: who is at the table and who has accepted. The board
// forwards the pushes:
//
//     RematchDialog::Show();                                          // after "Desk.Rematch"
//     RematchDialog::Ins->RefreshStatas(id, RematchItem::Ready);      // Desk.OnAccept
#include <string>
#include <vector>

#include "ui/gameover/GameOverServices.h"
#include "ui/gameover/RematchLobby.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;

class RematchDialog : public SingleUiBehaviour<RematchDialog> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/RematchDialog"};

    // One row per seat; each has Name, Avatar and the marks Okay, Wait and Exit.
    std::vector<Node*> goItems;
    Button* btnStart = nullptr;
    Button* btnClose = nullptr;
    RematchLobby lobby;

    static UIGroupPtr Show();
    static void SetServices(GameOverServices* services) { services_ = services; }

    void OnUIShow(const UIArgs& args) override;
    void RefreshStatas(int32_t id, int32_t statas);
    // Kept for the pushes that call it; the rows change only through RefreshStatas.
    void RefreshData() {}
    void OnStartClick();
    void OnCloseClick();
    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    void Draw();
    static GameOverServices& Services() { return services_ ? *services_ : AppGameOverServices(); }
    static inline GameOverServices* services_ = nullptr;
};

}  // namespace ludo
