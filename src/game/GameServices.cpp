/*
 * Holds the one do-nothing services object, built on first use.
 */
#include "game/GameServices.h"

namespace ludo {

GameServices& GameServices::Defaults() {
    static GameServices defaults;
    return defaults;
}

}  // namespace ludo
