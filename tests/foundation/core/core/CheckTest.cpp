#include "foundation/core/Check.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

// Release builds (NDEBUG) run the tests too: a broken invariant must stop them all the same.
TEST(CheckDeathTest, ABrokenInvariantStopsTheProgramInEveryBuild) {
    int seats = 5;
    EXPECT_DEATH(LUDO_CHECK(seats <= 4, "at most four seats"), "at most four seats");
    LUDO_CHECK(seats == 5, "not reached");
}

}  // namespace
}  // namespace ludo
