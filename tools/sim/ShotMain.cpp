// ludo-game-shot: renders the game screen after a number of seconds of an autoplayed game to a PNG,
// with the software renderer (no display needed). For looking at the board while working on it.
//   ludo-game-shot OUT.png [SECONDS] [--ai N | --local N] [--color C]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/time/TimeSource.h"
#include "game/QuickStart.h"
#include "tools/sim/ToolTexts.h"

int main(int argc, char** argv) {
    using namespace ludo;
    if (argc < 2) {
        std::fprintf(stderr, "usage: ludo-game-shot OUT.png [SECONDS] [--ai N | --local N] [--color C]\n");
        return 2;
    }
    double seconds = argc > 2 && argv[2][0] != '-' ? std::atof(argv[2]) : 0;
    Result<QuickStartOptions> parsed = ParseQuickStartArgs(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "ludo-game-shot: %s\n", parsed.Error().c_str());
        return 2;
    }
    QuickStartOptions options = *parsed;
    options.autoplay = true;
    ManualClock clock(0);
    TimeSources::SetClock(&clock);
    SdlBackend::PrepareVideoDriver();
    SdlOptions so;
    so.hidden = true;
    so.software = true;
    so.audio = false;
    int status = 0;
    {
        SdlBackend backend(so);
        if (!backend.Ok()) return 1;
        Engine engine(backend);
        ToolTexts texts(engine);
        if (!StartQuickGame(engine, options)) return 1;
        const double frame = 1.0 / 60;
        for (double t = 0; t < seconds; t += frame) {
            clock.Advance(frame);
            engine.Tick();
        }
        engine.CaptureScreenshot(argv[1]);
        clock.Advance(frame);
        engine.Tick();
        status = 0;
    }
    TimeSources::SetClock(nullptr);
    return status;
}
