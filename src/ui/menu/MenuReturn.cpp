/*
 * Takes the main stack back to the menu's group, or logs an error without a stack.
 */
#include "ui/menu/MenuReturn.h"

#include "foundation/log/Log.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MainBoard.h"

namespace ludo {

void ReturnToMenu() {
    if (!ModMenu::Ins) {
        Log::Error("no screen stack to return to the menu on");
        return;
    }
    ModMenu::Ins->BackTo(MainBoard::Group, true);
}

}  // namespace ludo
