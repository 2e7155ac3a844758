/*
 * Computes the experience thresholds at compile time and finds a level by walking up them.
 */
#include "game/records/Levels.h"

namespace ludo::Defines {

namespace {
constexpr std::array<int, 31> MakeLevelExps() {
    std::array<int, 31> exps{};
    for (int n = 0; n < 31; ++n) exps[n] = 5 * n * (n + 1);
    return exps;
}
}  // namespace

const std::array<int, 31> LevelExps = MakeLevelExps();

int GetLevel(int exp) {
    if (exp <= 0) return 0;
    const int last = static_cast<int>(LevelExps.size()) - 1;
    if (exp >= LevelExps[last]) return last;
    // The top level was handled above, so the walk stops below it. For exp 35 it passes 10 and 30,
    // stops at 60 and gives 2.
    int level = 0;
    while (level + 1 < last && LevelExps[level + 1] <= exp) ++level;
    return level;
}

}  // namespace ludo::Defines
