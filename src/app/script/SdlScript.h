#pragma once
#include <functional>
#include <iosfwd>

#include "app/script/Script.h"

namespace ludo {

class Engine;
class ManualClock;

// The video driver SDL will use draws nowhere anyone sees (SDL_VIDEODRIVER dummy or offscreen, or
// no display at all): a script then runs on a clock of its own, as fast as the machine goes.
bool ScriptRunsOffscreen();

// Runs `script` against the program on the SDL window: taps, keys and text go into SDL's event
// queue as a real mouse and keyboard's would. programFrame is one frame of the program (Engine::Tick
// and what the program does after it). With `clock` (offscreen) each frame moves it on by 1/60 s;
// without, frames are paced to 60 a second of real time. Returns the program's exit status.
int RunScriptOnSdl(const Script& script, Engine& engine, ManualClock* clock, const std::function<void()>& programFrame,
                   std::ostream& errors);

}  // namespace ludo
