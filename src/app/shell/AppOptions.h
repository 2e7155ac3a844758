#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ludo {

// Command line of the desktop program.
struct AppOptions {
    std::string screenshot;  // --screenshot FILE: save a frame and exit
    double after = 1;        // --after SECONDS of the program's own clock before that frame
    int width = 540;         // --size WxH
    int height = 960;
    std::string dataDir;     // --data DIR: user data (settings, caches)
    bool sample = false;     // --sample: the engine's sample screen instead of the game
    bool help = false;

    // Parses argv[1..]; nothing and a message in *error when an argument is not understood.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& args, std::string* error);
    static const char* Usage();
};

}  // namespace ludo
