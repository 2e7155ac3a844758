/*
 * Gives the lobby's dialogs one way onto the main screen stack: their static Show calls go through
 * OpenLobbyOverlay, and CloseTop takes the top screen off again. RegisterLobbyBehaviours ties each
 * dialog's name to the factory that creates it.
 */
#include "ui/lobby/LobbyDialogs.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "foundation/log/Log.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/lobby/BetFriendDialog.h"
#include "ui/lobby/OnlineEnterDialog.h"
#include "ui/lobby/RuleDialog.h"
#include "ui/lobby/TableInfoDialog.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr OpenLobbyOverlay(const char* who, const std::vector<std::string>& names, UIArgs args) {
    if (!ModMenu::Ins) {
        Log::Error(std::string(who) + ": no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(names, std::move(args));
}

void SetGrey(Button* b, bool grey) {
    // A null button or a node without a Graphic is passed over, so callers need no check of their
    // own.
    if (!b) return;
    if (auto* g = b->GetNode()->GetComponent<Graphic>()) g->grey = grey;
}

void CloseTop() {
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
}

void ShowCoinsShort() { CommonTip::Show(LocalizedUtil::T("UI_MONEYUI_4")); }

void RegisterLobbyBehaviours() {
    // The first name stands for all four, which are registered together, so a repeated call adds
    // nothing twice.
    if (IsBehaviourRegistered("OnlineEnterDialog")) return;
    RegisterBehaviour("OnlineEnterDialog", [] { return std::make_unique<OnlineEnterDialog>(); });
    RegisterBehaviour("BetFriendDialog", [] { return std::make_unique<BetFriendDialog>(); });
    RegisterBehaviour("TableInfoDialog", [] { return std::make_unique<TableInfoDialog>(); });
    RegisterBehaviour("RuleDialog", [] { return std::make_unique<RuleDialog>(); });
}

}  // namespace ludo
