#pragma once

namespace ludo {

// Makes the screens library's components known to layout files by name ("ModMenu", "CommonDialog",
// "MenuBackBtn", ...), with the localisation, sound and screen-fitting components, and gives the game's board template its
// screen. Call once before the scene "Menu" is loaded (idempotent).
void RegisterUiBehaviours();

}  // namespace ludo
