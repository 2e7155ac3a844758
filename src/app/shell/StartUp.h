#pragma once
#include <string>

#include "foundation/core/Result.h"
#include "game/QuickStart.h"

namespace ludo {

class Engine;

// Starts the client the way every start goes: the scene "Menu", whose start screen picks the
// language, starts the client host and shows the first screen on the screen stack. A game asked for
// on the command line (`quick.requested`) opens on the stack right after the first screen.
void StartMenu(Engine& engine, const QuickStartOptions& quick);

// "--lang en|zh|zht": stores the choice as the settings' language does, so this start and the next
// ones use it. A failure for any other name.
Result<> StoreLanguage(const std::string& lang);

}  // namespace ludo
