#include "ui/menu/MenuReturn.h"

#include "foundation/log/Log.h"
#include "ui/start/ModMenu.h"
#include "ui/start/StartScreen.h"

namespace ludo {

void ReturnToMenu() {
    if (!ModMenu::Ins) {
        Log::Error("no screen stack to return to the menu on");
        return;
    }
    ModMenu::Ins->BackTo(StartScreen::Group, true);
}

}  // namespace ludo
