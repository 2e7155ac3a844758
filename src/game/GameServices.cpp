#include "game/GameServices.h"

namespace ludo {

namespace {
GameServices& Defaults() {
    static GameServices defaults;
    return defaults;
}
GameServices* current = nullptr;
}  // namespace

GameServices& GameServices::Current() { return current ? *current : Defaults(); }

void GameServices::Set(GameServices* services) { current = services; }

}  // namespace ludo
