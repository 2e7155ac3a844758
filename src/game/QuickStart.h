#pragma once
#include "foundation/core/Result.h"
#include <string>

#include "game/rules/GameEnums.h"

namespace ludo {

class Engine;
class Ludo;

// Starting the desktop program straight into a game:
//   ludo --ai N [--color C]   against N-1 computer players (N = 2..4), the local player's colour C (0..3)
//   ludo --local N            pass-and-play for N players
//   ludo --autoplay           the local seats play by themselves with the computer player's rules
// Without any of them: a two-player game against the computer.
struct QuickStartOptions {
    bool requested = false;  // one of the options above was given
    GameMode mode = GameMode::LocalAi;
    int players = 2;
    int color = 0;
    bool autoplay = false;
    double restartSeconds = 3.0;  // pause between a win and the next game
};

// Reads the options above from the command line over `defaults` and leaves every other argument
// alone; a failure for a bad value.
Result<QuickStartOptions> ParseQuickStartArgs(int argc, char** argv, QuickStartOptions defaults = {});

// Opens the game screen on `engine` and starts the game; after a win the game starts again.
// Null (with an error line) when the screen cannot be built.
Ludo* StartQuickGame(Engine& engine, const QuickStartOptions& options);

}  // namespace ludo
