#pragma once

namespace ludo {

// Back to the main menu's group on the main stack, destroying what lies above it.
void ReturnToMenu();

}  // namespace ludo
