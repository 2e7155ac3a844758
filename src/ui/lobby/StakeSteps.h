#pragma once
// The stake steps of the lobby's screens (Defines::BetCoins), opening on the second step, and what
// the buttons may do with the coins the player holds.
#include <cstdint>

namespace ludo {

struct StakeSteps {
    enum class Raise { Raised, AtLast, TooFewCoins };

    int betIndex = 1;

    int Stake() const;
    bool CanLower() const { return betIndex > 0; }
    // Grey when at the last step or the next one costs more than the coins held.
    bool RaiseGrey(int64_t coin) const;
    bool StartGrey(int64_t coin) const { return coin < Stake(); }
    // Too few coins keeps the stake (the caller opens the coin offer).
    Raise RaiseStep(int64_t coin);
    void LowerStep() {
        if (CanLower()) --betIndex;
    }
};

}  // namespace ludo
