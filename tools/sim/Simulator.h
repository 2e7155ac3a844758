#pragma once
#include "foundation/core/Result.h"
#include <cstdint>
#include <string>
#include <vector>

namespace ludo::sim {

struct Options {
    int players = 4;
    int games = 100;
    uint64_t seed = 1;
    // Game seconds per engine frame: every task and tween still runs at its exact time, the
    // frames are only coarser than real ones (a frame's own work is then a small part of a game).
    double frameSeconds = 30;
    // Rolls after which a game counts as running away.
    int maxRolls = 4000;
    // Fold the whole scene (draw list and node tree) after every frame into one hash, so that work
    // on speed can show that it left every frame as it was.
    bool sceneHash = false;
};

struct Summary {
    int games = 0;
    double seconds = 0;
    int64_t rolls = 0, moves = 0, captures = 0;
    std::vector<int> wins;  // per seat
    int faults = 0;
    std::vector<std::string> faultLines;  // one per fault, with its seed
    uint64_t sceneHash = 0;               // with Options::sceneHash
};

// Plays opts.games games, game g from seed opts.seed + g.
Summary Run(const Options& opts);

// The closing key=value line.
std::string SummaryLine(const Summary& s);

// Parses "--players N --games G --seed S [--frame F] [--max-rolls R] [--scene-hash]" over `defaults`.
Result<Options> ParseArgs(int argc, char** argv, Options defaults = {});

}  // namespace ludo::sim
