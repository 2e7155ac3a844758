#pragma once
#include "engine/Backend.h"
#include "foundation/core/Result.h"

#include <string>
#include <vector>

namespace ludo {

// Command line of the desktop program.
struct AppOptions {
    std::string screenshot;  // --screenshot FILE: save a frame and exit
    double after = 1;        // --after SECONDS of the program's own clock before that frame
    int width = 0;           // --size WxH; 0: the remembered window, else one fitted to the display
    int height = 0;
    ScreenInsets safeArea;   // --safe-area L,T,R,B: screen points kept out of the safe area (a notch)
    std::string dataDir;     // --data DIR: user data (settings, caches)
    std::string server;      // --server URL: the game server; empty: this machine's (see EmbeddedServer)
    std::string script;      // --script FILE: run the program driven by the commands in FILE
    bool lan = false;        // --lan: this machine's own game server also takes players from the network
    bool sample = false;     // --sample: the engine's sample screen instead of the game
    bool verbose = false;    // --verbose: every log line on the terminal too, not only errors
    std::string lang;        // --lang en|zh|zht: the interface language, stored for later starts too
    bool help = false;

    // Parses argv[1..]; a failure when an argument is not understood.
    static Result<AppOptions> Parse(const std::vector<std::string>& args);
    // The help text; `dataDir` is the folder used when --data is not given.
    static std::string Usage(const std::string& dataDir);
};

}  // namespace ludo
