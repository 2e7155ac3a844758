#pragma once
#include <array>

// The level table lives with the profile records; the rest of Defines is the rules'.
namespace ludo::Defines {

// Entry n is the total experience at which level n begins: 5 * n * (n + 1).
extern const std::array<int, 31> LevelExps;

// The highest level whose threshold exp has reached; 0 for exp <= 0, 30 from 4650 on.
int GetLevel(int exp);

}  // namespace ludo::Defines
