/*
 * Shows the running game's figures, read from Ludo::Info each time the dialog is shown; without a
 * game, players and bet count as zero.
 */
#include "ui/lobby/TableInfoDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Text.h"
#include "game/Ludo.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/lobby/LobbyDialogs.h"

namespace ludo {

UIGroupPtr TableInfoDialog::Show() { return OpenLobbyOverlay("TableInfoDialog", UINames, {}); }

void TableInfoDialog::Configure(Props& props) {
    txtPlayers = props.Get<Text>("txtPlayers");
    txtFee = props.Get<Text>("txtFee");
    txtWin = props.Get<Text>("txtWin");
    txtMode = props.Get<Text>("txtMode");
    if (!txtPlayers || !txtFee || !txtWin || !txtMode) props.Fail("TableInfoDialog needs txtPlayers, txtFee, txtWin and txtMode");
}

void TableInfoDialog::OnUIShow(const UIArgs&) {
    const GameInfo* game = Ludo::Info.get();
    const int players = game ? static_cast<int>(game->Players.size()) : 0;
    const int bet = game ? game->MyBet : 0;
    txtPlayers->SetText(LocalizedUtil::T("UI_TABLEINFODIALOG", players));
    txtFee->SetText(std::to_string(bet));
    // The prize is every player's bet together, in 64 bits: 500 with 4 players gives 2000.
    txtWin->SetText(std::to_string(int64_t{bet} * players));
    // A negative mode turns into a huge size_t, so the range check below catches it too and leaves
    // the text empty.
    const size_t mode = game ? static_cast<size_t>(game->Mode) : 0;
    txtMode->SetText(mode < Defines::Modes.size() ? LocalizedUtil::T(Defines::Modes[mode]) : std::string());
}

}  // namespace ludo
