#include "ui/start/GameBoard.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/Piece.h"
#include "game/ScreenBuilder.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MenuReturn.h"

namespace ludo {

UIGroupPtr GameBoard::Show(GameInfoPtr info, DeskInfoPtr deskInfo) {
    if (!ModMenu::Ins) {
        Log::Error("GameBoard: no screen stack to open on");
        return nullptr;
    }
    Ludo::Info = info;
    UIGroupPtr g = ModMenu::Ins->Cover({UIName}, false, {info, deskInfo});
    if (g) Group = g;
    return g;
}

void GameBoard::RegisterTemplate() {
    UIMod::SetTemplateSetup(UIName, [](Node* instance) {
        if (!instance->GetComponent<GameBoard>()) instance->AddComponent<GameBoard>();
    });
}

void GameBoard::OnUIShowArgs(GameInfoPtr info, DeskInfoPtr desk) {
    gameInfo = std::move(info);
    deskInfo = std::move(desk);
    Ludo::Info = gameInfo;
    // A board taken back from the pool still holds the last game's pieces.
    if (ludo_) {
        for (Piece* p : ludo_->AllPieces)
            if (p) p->GetNode()->Destroy();
        ludo_->AllPieces.clear();
    }
    Result<Ludo*> wired = ScreenBuilder::WireGameScreen(*GetEngine(), GetNode());
    ludo_ = wired ? *wired : nullptr;
    if (!wired) Log::Error("the game screen could not be opened: " + wired.Error());
}

bool GameBoard::OnUIBackKey() {
    ExitGame();
    return true;
}

void GameBoard::ExitGame() {
    CommonDialog::Confirm(LocalizedUtil::T(LString::UI_GAMEBOARD_1), LocalizedUtil::T(LString::UI_GAMEBOARD_2), [] {
        ReturnToMenu();
    }, nullptr);
}

}  // namespace ludo
