// ludo-sim: plays complete games between computer players with the real game code on the
// headless engine and a fast-forward clock, checks the game's invariants, and ends with one
// summary line. Exit status 1 when any game broke an invariant or ran away.
#include <cstdio>
#include <string>

#include "tools/sim/Simulator.h"

int main(int argc, char** argv) {
    ludo::Result<ludo::sim::Options> parsed = ludo::sim::ParseArgs(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "ludo-sim: %s\nusage: ludo-sim --players N --games G --seed S [--frame SECONDS] [--max-rolls R] [--scene-hash]\n",
                     parsed.Error().c_str());
        return 2;
    }
    const ludo::sim::Options& opts = *parsed;
    ludo::sim::Summary s = ludo::sim::Run(opts);
    if (opts.sceneHash) std::printf("scene_hash=%016llx\n", static_cast<unsigned long long>(s.sceneHash));
    for (const std::string& f : s.faultLines) std::fprintf(stderr, "fault: %s\n", f.c_str());
    std::printf("%s\n", ludo::sim::SummaryLine(s).c_str());
    return s.faults > 0 ? 1 : 0;
}
