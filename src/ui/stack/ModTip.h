#pragma once
#include "ui/stack/UIMod.h"

namespace ludo {

// The tip layer: a second stack, drawn above the main one, where the toast, the wait indicator and
// the fades live (spawned once, then shown and hidden).
class ModTip : public UIModOf<ModTip> {};

}  // namespace ludo
