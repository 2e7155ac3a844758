/*
 * Checks the conversion between numbers or booleans and their preference text in both directions.
 * Formatting is compared with exact strings, and parsing runs through tables in which an empty
 * optional means the text is refused. Floating values are also sent through Format and back, to
 * show that the short text loses nothing. The tests share no state and can run in any order.
 */
#include "foundation/prefs/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ludo {
namespace {

TEST(NumberText, FormatsWithDotAndShortestText) {
    EXPECT_EQ(NumberText::Format(int32_t{-42}), "-42");
    EXPECT_EQ(NumberText::Format(int64_t{1700000000123}), "1700000000123");
    EXPECT_EQ(NumberText::Format(0.1f), "0.1");
    EXPECT_EQ(NumberText::Format(1.0f), "1");
    EXPECT_EQ(NumberText::Format(0.75), "0.75");
    EXPECT_EQ(NumberText::Format(1e20), "1e+20");
    EXPECT_EQ(NumberText::Format(true), "True");
    EXPECT_EQ(NumberText::Format(false), "False");
}

TEST(NumberText, ParsesIntegersLikeTheStoreWritesThem) {
    struct Case { const char* text; std::optional<int32_t> value; };
    // Blanks around the number and one leading plus are accepted, but a second sign, an inner
    // blank or a fraction refuses the whole text instead of yielding a prefix. 2147483648 is one
    // above the int32 maximum and gives no value, while INT32_MIN still fits.
    for (const Case& c : {Case{"42", 42}, Case{" 42\t", 42}, Case{"+7", 7}, Case{"-3", -3}, Case{"abc", {}},
                          Case{"", {}}, Case{"1.5", {}}, Case{"+-1", {}}, Case{"++1", {}}, Case{"2147483648", {}},
                          Case{"-2147483648", INT32_MIN}, Case{"4 2", {}}}) {
        EXPECT_EQ(NumberText::ParseInt(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(NumberText::ParseLong("2147483648"), 2147483648LL);
    EXPECT_EQ(NumberText::ParseLong("9223372036854775808"), std::nullopt);
}

TEST(NumberText, ParsesFloatingValuesWithDotOnly) {
    struct Case { const char* text; std::optional<double> value; };
    for (const Case& c : {Case{"1.5", 1.5}, Case{" -0.25 ", -0.25}, Case{"+2", 2.0}, Case{"1e3", 1000.0},
                          Case{"1,5", {}}, Case{"", {}}, Case{"x", {}}}) {
        EXPECT_EQ(NumberText::ParseDouble(c.text), c.value) << '"' << c.text << '"';
    }
    for (float f : {0.1f, 1.0f / 3.0f, 123456.789f, -1e-7f})
        EXPECT_EQ(NumberText::ParseFloat(NumberText::Format(f)), f);
    // Equality is exact on purpose: the text must identify the very same double, down to the
    // smallest subnormal, 5e-324.
    for (double d : {0.1, 1.0 / 3.0, 1e300, -5e-324})
        EXPECT_EQ(NumberText::ParseDouble(NumberText::Format(d)), d);
    EXPECT_TRUE(std::isinf(*NumberText::ParseFloat(NumberText::Format(std::numeric_limits<float>::infinity()))));
}

TEST(NumberText, ParsesBooleansInAnyCase) {
    struct Case { const char* text; std::optional<bool> value; };
    for (const Case& c : {Case{"True", true}, Case{"TRUE", true}, Case{" false ", false}, Case{"False", false},
                          Case{"1", {}}, Case{"yes", {}}, Case{"", {}}}) {
        EXPECT_EQ(NumberText::ParseBool(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace ludo
