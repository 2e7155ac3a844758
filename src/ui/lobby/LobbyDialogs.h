#pragma once
// The lobby's screens, each in its own file: the ranked settings (OnlineEnterDialog), the friend-room
// entry (BetFriendDialog), the table information (TableInfoDialog) and the rules page (RuleDialog).
// Each reports the player's choice to its caller. What they share is here.
#include <string>
#include <vector>

#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;

// The coin offer a short balance opens; until the offer exists, the plain "UI_MONEYUI_4" notice.
void ShowCoinsShort();

// Opens a lobby screen as an overlay of the main stack; nothing (logged) without one.
UIGroupPtr OpenLobbyOverlay(const char* who, const std::vector<std::string>& names, UIArgs args);
// Draws a button grey (still clickable) or normal.
void SetGrey(Button* b, bool grey);
// Closes the top of the main stack.
void CloseTop();

void RegisterLobbyBehaviours();

}  // namespace ludo
