/*
 * Offers six buttons for the next roll and passes the picked value to the running game.
 */
#include "ui/setup/ChooseRollDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/rules/Rules.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr ChooseRollDialog::Show() {
    if (!ModMenu::Ins) {
        Log::Error("ChooseRollDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {});
}

void ChooseRollDialog::Configure(Props& props) {
    rollButtons_ = props.List<Button>("rollButtons");
    if (rollButtons_.size() != 6) props.Fail("ChooseRollDialog needs six rollButtons");
}

void ChooseRollDialog::Awake() {
    // Buttons are listed by face, so index 0 gives 1 and index 5 gives 6.
    for (size_t i = 0; i < rollButtons_.size(); ++i)
        rollButtons_[i]->AddListener([this, i] { OnRollClick(static_cast<int>(i) + 1); });
}

bool ChooseRollDialog::OnRollClick(int dice) {
    Ludo* game = Ludo::Ins();
    if (!game || !game->CanUseHandOfGod() || !Rules::IsValidDice(dice)) return false;
    // The dialog closes before the roll starts. From here on only the locals game and dice are
    // used, no member of the dialog.
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
    return game->UseHandOfGod(dice);
}

}  // namespace ludo
