#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "foundation/json/Json.h"
#include "online/fair/FairDice.h"
#include "server/core/Storage.h"

namespace ludo {

// A player's dice at finished online tables against what fair dice would give, for "User.DiceStats".
//
//     DiceStats s = DiceStats::Of(storage.DiceCountsOf(account));
//     s.counts[5];      // sixes rolled
//     s.expected[5];    // the share of sixes fair dice give, cheats included (1/6 without any)
//     s.verdict;        // Fair unless Pearson's test gives p < 0.001; TooFew while cells are thin
//
// The expected share of a face sums, over the rolls, the chance the table in force gave it, so a
// player's even-number cheats expect more sixes. Faces no table could give are left out of the test.
struct DiceStats {
    enum class Verdict { TooFew = 0, Fair = 1, Unfair = 2 };

    static constexpr double Threshold = 0.001;  // p below this is not consistent with a fair die
    static constexpr double MinExpected = 5;    // the test needs this many expected rolls per face

    int64_t rolls = 0;
    std::array<int64_t, 6> counts{};  // face 1..6 at index 0..5
    std::array<double, 6> expected{};  // shares, summing to 1 when there are rolls
    double chiSquare = 0;
    int degrees = 0;
    double p = 1;
    Verdict verdict = Verdict::TooFew;

    static DiceStats Of(std::span<const DiceCount> counts);
    // {"rolls", "counts", "expected", "chiSquare", "df", "p", "verdict"}.
    JObjectPtr ToJson() const;
};

// The upper tail of the chi-square distribution with `degrees` (>= 1) degrees of freedom at x.
double ChiSquareUpperTail(double x, int degrees);

// The checkable form of a finished table's stored dice.
FairDice::Record DiceRecordOf(const DiceGame& game);

}  // namespace ludo
