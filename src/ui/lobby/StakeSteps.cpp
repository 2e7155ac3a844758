/*
 * Moves the stake along Defines::BetCoins, refusing a step past the end or beyond the coins held.
 */
#include "ui/lobby/StakeSteps.h"

#include <algorithm>

#include "game/rules/Defines.h"

namespace ludo {

namespace {
// Index of the last step, not the number of steps.
constexpr int Last = static_cast<int>(Defines::BetCoins.size()) - 1;
}

int StakeSteps::Stake() const { return Defines::BetCoins[static_cast<size_t>(std::clamp(betIndex, 0, Last))]; }

bool StakeSteps::RaiseGrey(int64_t coin) const {
    return betIndex >= Last || Defines::BetCoins[static_cast<size_t>(betIndex + 1)] > coin;
}

StakeSteps::Raise StakeSteps::RaiseStep(int64_t coin) {
    if (betIndex >= Last) return Raise::AtLast;
    // Tests the next step's price: from index 1, entry 2 must be covered.
    if (Defines::BetCoins[static_cast<size_t>(betIndex + 1)] > coin) return Raise::TooFewCoins;
    ++betIndex;
    return Raise::Raised;
}

}  // namespace ludo
