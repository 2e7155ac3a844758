/*
 * Lists the players still in a local game and removes the ticked ones. OnUIShow rebuilds the rows
 * from the running game, the rows keep removeList up to date as they are switched, and OnOKClick
 * checks the number left before it removes anyone.
 */
#include "ui/setup/RemoveLocalDialog.h"

#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/setup/RemoveItem.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr RemoveLocalDialog::Show() {
    if (!ModMenu::Ins) {
        Log::Error("RemoveLocalDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {});
}

void RemoveLocalDialog::Configure(Props& props) {
    items = props.List<RemoveItem>("items");
    btnOK_ = props.Get<Button>("btnOK");
    if (items.empty() || !btnOK_) props.Fail("RemoveLocalDialog needs items and btnOK");
}

void RemoveLocalDialog::Awake() {
    btnOK_->AddListener([this] { OnOKClick(); });
}

void RemoveLocalDialog::OnUIShow(const UIArgs& args) {
    UIBehaviour::OnUIShow(args);
    removeList.clear();
    Ludo* game = Ludo::Ins();
    const GameInfo* info = game ? game->ShownGame() : nullptr;
    size_t seats = info ? info->DeskPlayers.size() : 0;
    for (size_t i = 0; i < items.size(); ++i) {
        RemoveItem* row = items[i];
        // Switched off silently, since a notification would run the row's OnToggle and touch
        // removeList.
        row->toggle->SetIsOnWithoutNotify(false);
        // info is null only when seats is 0, so the first test keeps the second from reading
        // through a null pointer.
        if (i >= seats || !info->DeskPlayers[i]) {
            row->GetNode()->SetActive(false);
            continue;
        }
        // Removal goes by the player's own Index, not by the row's position.
        row->Index = info->DeskPlayers[i]->Index;
        row->txtName->SetText(info->DeskPlayers[i]->Name);
        bool removed = i < game->Players.size() && game->Players[i]->IsRemoved;
        row->GetNode()->SetActive(!removed);
    }
}

bool RemoveLocalDialog::OnOKClick() {
    Ludo* game = Ludo::Ins();
    if (!game) return false;
    int removed = 0;
    // IsRemoved adds 1 or 0. With four players, one already gone and two ticked, remaining is 4 -
    // 1 - 2 = 1, which is then held against MinPlayers.
    for (const auto& p : game->Players) removed += p->IsRemoved;
    int remaining = static_cast<int>(game->Players.size()) - removed - static_cast<int>(removeList.size());
    if (remaining < MinPlayers) {
        CommonTip::Show(LocalizedUtil::T(LString::UI_REMOVELOCALDIALOG));
        return false;
    }
    // A copy, so that a change to removeList during the removals can't upset the loop.
    std::vector<int> selected = removeList;
    for (int index : selected) {
        if (!game->IsValidPlayer(index)) continue;
        // The turn moves on before the player goes, so the game isn't left waiting for someone
        // removed. It is tested for each player because NextTurn may land on another ticked one.
        if (index == game->CurPlayerIndex) game->NextTurn();
        game->RemoveLocalPlayer(index);
    }
    Log::Info("StatEvent 本地_踢出玩家");
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
    return true;
}

}  // namespace ludo
