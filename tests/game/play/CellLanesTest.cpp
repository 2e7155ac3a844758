/*
 * Checks the bit masks that CellLanes computes over a small table of codes against loops that look
 * at one code at a time. Bit i of a mask stands for slot i. Queries with a Plain twin run both
 * ways on the same table, so both paths have to agree with the loop. A table may be queried once
 * Load has accepted it; the second test covers refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "game/CellLanes.h"

namespace ludo {
namespace {

// The lanes answer exactly what comparing the codes one by one answers, on both paths.
TEST(CellLanesTest, HoldingMatchesComparingEachCode) {
    const std::vector<std::vector<int>> tables = {
        {},
        {0},
        {6, 6, 0, 0, 17, 255, 17, 6},
        {0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
    };
    CellLanes before;  // the table before, for Differing
    std::vector<int> codesBefore;
    for (const auto& codes : tables) {
        CellLanes lanes;
        ASSERT_TRUE(lanes.Load(codes.size(), [&codes](size_t i) { return codes[i]; }));
        // Codes outside 0 to 255 have to match nothing. 262 and -250 share their low byte with 6,
        // so cutting them down to a byte would wrongly find the sixes.
        for (int code : {0, 1, 6, 16, 17, 200, 255, 256, 262, -1, -250, INT_MAX, INT_MIN}) {
            uint32_t expected = 0, above = 0;
            for (size_t i = 0; i < codes.size(); ++i) {
                expected |= static_cast<uint32_t>(codes[i] == code) << i;
                above |= static_cast<uint32_t>(codes[i] > code) << i;
            }
            EXPECT_EQ(lanes.Holding(code), expected) << "code " << code << " of " << codes.size();
            EXPECT_EQ(lanes.HoldingPlain(code), expected) << "code " << code << " of " << codes.size();
            EXPECT_EQ(lanes.Above(code), above) << "code " << code << " of " << codes.size();
            EXPECT_EQ(lanes.AbovePlain(code), above) << "code " << code << " of " << codes.size();
            int count = 0;
            // Each round clears the lowest set bit. Sixes in slots 0, 1 and 7 give the mask 0x83
            // and three rounds.
            for (uint32_t m = expected; m != 0; m &= m - 1) ++count;
            EXPECT_EQ(CellLanes::Count(expected), count);
        }
        // A slot is marked as earlier if its code also stands in a lower slot, as later if in a
        // higher one, and zeros do not count. With sixes in slots 0, 1 and 7, slot 1 gets both
        // marks.
        CellLanes::Repeats expected;
        for (size_t i = 0; i < codes.size(); ++i)
            for (size_t j = 0; j < codes.size(); ++j)
                if (codes[i] != 0 && i != j && codes[i] == codes[j]) (j < i ? expected.earlier : expected.later) |= 1u << i;
        for (const CellLanes::Repeats& r : {lanes.Repeated(), lanes.RepeatedPlain()}) {
            EXPECT_EQ(r.earlier, expected.earlier) << codes.size();
            EXPECT_EQ(r.later, expected.later) << codes.size();
        }
        // A slot that only one of the tables has counts as differing even if it holds 0, so {}
        // against {0} gives bit 0.
        uint32_t differing = 0;
        for (size_t i = 0; i < std::max(codes.size(), codesBefore.size()); ++i)
            if (i >= codes.size() || i >= codesBefore.size() || codes[i] != codesBefore[i]) differing |= 1u << i;
        EXPECT_EQ(lanes.Differing(before), differing) << codes.size();
        EXPECT_EQ(lanes.DifferingPlain(before), differing) << codes.size();
        EXPECT_EQ(before.Differing(lanes), differing) << codes.size();
        EXPECT_EQ(lanes.Differing(lanes), 0u);
        before = lanes;
        codesBefore = codes;
    }
}

// Tables no real board has are refused, so that callers take their plain path.
TEST(CellLanesTest, RefusesWhatDoesNotFit) {
    // The limits are 16 slots and codes from 0 to 255, each exceeded here by one.
    const std::vector<std::vector<int>> tables = {
        std::vector<int>(17, 1),
        {1, 2, 256},
        {-1},
        {6, 6, 0x106},  // low byte 6
    };
    for (const auto& codes : tables) {
        CellLanes lanes;
        EXPECT_FALSE(lanes.Load(codes.size(), [&codes](size_t i) { return codes[i]; })) << codes.size();
    }
}

}  // namespace
}  // namespace ludo
