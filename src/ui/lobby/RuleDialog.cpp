/*
 * Opens the static rules page as a lobby overlay without arguments.
 */
#include "ui/lobby/RuleDialog.h"

#include "ui/lobby/LobbyDialogs.h"

namespace ludo {

UIGroupPtr RuleDialog::Show() { return OpenLobbyOverlay("RuleDialog", UINames, {}); }

}  // namespace ludo
