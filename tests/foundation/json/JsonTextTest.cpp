#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/json/JsonText.h"

namespace ludo {
namespace {

// The library's precision formatting is the reference for our own fast path.
template <class F>
std::string Reference(F v, int precision) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

TEST(JsonText, FloatTextMatchesGeneralFormat) {
    // A spread of bit patterns over every exponent, plus values next to the rounding boundaries.
    uint32_t bits = 1;
    for (int i = 0; i < 300000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f = std::bit_cast<float>(bits);
        if (!std::isfinite(f)) continue;
        std::string got;
        json_text::AppendFloat(got, f, false);
        ASSERT_EQ(got, Reference(f, 7)) << bits;
    }
    for (float f : {8388608.0f, 9999999.0f, 9999999.5f, 12345675.0f, 0.00001f, 0.0001f, 1e-5f, 9.9999995e-6f,
                    0.99999997f, 1.0f, 123456.75f, -0.0f, 0.0f}) {
        std::string got;
        json_text::AppendFloat(got, f, false);
        EXPECT_EQ(got, Reference(f, 7)) << f;
    }
}

TEST(JsonText, DoubleTextMatchesGeneralFormat) {
    uint64_t bits = 1;
    for (int i = 0; i < 300000; ++i) {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        // Mostly magnitudes a program would write, some of everything.
        double d = (i % 3) ? std::ldexp(static_cast<double>(bits >> 11), -53 + static_cast<int>(bits % 70) - 20)
                           : std::bit_cast<double>(bits);
        if (!std::isfinite(d)) continue;
        std::string got;
        json_text::AppendDouble(got, d, false);
        ASSERT_EQ(got, Reference(d, 15)) << bits;
    }
    for (double d : {0.1, 1e15, 999999999999999.5, 123456789012345.0, 1e-5, 0.3, 2.5, 1e14 + 0.5}) {
        std::string got;
        json_text::AppendDouble(got, d, false);
        EXPECT_EQ(got, Reference(d, 15)) << d;
    }
}

}  // namespace
}  // namespace ludo
