/*
 * Pins down the exact text JsonWriter emits, from whole token trees down to single escapes and
 * numbers, and the errors it raises for calls out of order. Table rows each get a fresh writer,
 * and single values go inside an array because validation refuses a bare one. The read-back test
 * sends written numbers through JToken::Parse and through the json_text parsers, which narrow
 * differently and so get different tolerances. The last tests switch validation off and reuse one
 * writer through Reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"
#include "foundation/json/JsonTestUtil.h"

namespace ludo {
namespace {

// Parsed anew on each call. Nested and empty containers of both kinds and a null are all in it, so
// one sample covers both layouts.
JTokenPtr Sample() {
    return JToken::Parse(R"({"a":1,"b":[1,"x",{}],"c":{"d":[]},"e":null})");
}

TEST(JsonWriter, CompactAndPretty) {
    EXPECT_EQ(Sample()->ToString(), R"({"a":1,"b":[1,"x",{}],"c":{"d":[]},"e":null})");
    // One tab per depth and a space after each colon. An empty container still breaks the line
    // before its closing bracket, so the {} in "b" takes two lines.
    EXPECT_EQ(Sample()->ToFormatString(),
              "{\n"
              "\t\"a\": 1,\n"
              "\t\"b\": [\n"
              "\t\t1,\n"
              "\t\t\"x\",\n"
              "\t\t{\n"
              "\t\t}\n"
              "\t],\n"
              "\t\"c\": {\n"
              "\t\t\"d\": [\n"
              "\t\t]\n"
              "\t},\n"
              "\t\"e\": null\n"
              "}");
    EXPECT_EQ(JArray::New()->ToFormatString(), "[\n]");
    JsonWriter w;
    w.PrettyPrint = true;
    // IndentValue is the number of tabs per level: with 2, the inner bracket at depth 1 gets two
    // tabs and the 1 at depth 2 gets four.
    w.IndentValue = 2;
    JToken::Parse("[[1]]")->Write(w);
    EXPECT_EQ(w.ToString(), "[\n\t\t[\n\t\t\t\t1\n\t\t]\n]");
}

TEST(JsonWriter, ObjectWithEscapedLetter) {
    JObjectPtr o = JObject::New();
    o->Add("a", 1);
    o->Add("b", "é");
    std::string s = o->ToString();
    EXPECT_EQ(s, R"({"a":1,"b":"\u00E9"})");
    EXPECT_EQ(s.size(), 20u);
}

TEST(JsonWriter, StringEscapes) {
    struct Case {
        std::string text;
        const char* json;
    };
    // The slash stays as it is, while 0x7F is escaped like the controls below 0x20. A code point
    // above U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top ten bits
    // give D83D and low ten DE00. The control row starts with a NUL, so its string needs an
    // explicit length.
    const Case cases[] = {
        {"plain / text ~", R"("plain / text ~")"},
        {"\"\\", R"("\"\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x1f\x7f", 4), R"("\u0000\u0001\u001F\u007F")"},
        {"日本", R"("\u65E5\u672C")"},
        {"😀", R"("\uD83D\uDE00")"},
        // Bytes that are not UTF-8 are written as their Latin-1 reading.
        {"a\xff" "b", R"("a\u00FFb")"},
        {"\xc3", R"("\u00C3")"},
        {"\xe2\x82", R"("\u00E2\u0082")"},
        {"\xc0\x80", R"("\u00C0\u0080")"},
        {"\xf4\x90\x80\x80", R"("\u00F4\u0090\u0080\u0080")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        JsonWriter w;
        w.WriteArrayStart();
        w.Write(c.text);
        w.WriteArrayEnd();
        EXPECT_EQ(w.ToString(), std::string("[") + c.json + "]");
    }
}

TEST(JsonWriter, Numbers) {
    struct Case {
        std::function<void(JsonWriter&)> write;
        const char* text;
    };
    // Floats keep up to 7 significant digits and doubles up to 15, and text with neither point nor
    // exponent gets ".0". Exponent form starts once the exponent reaches the digit count or drops
    // below -4: 1234567.0f is plain, 12345678.0f rounds to 1.234568E+07, and 0.00001 becomes
    // 1E-05. NaN and infinity have no JSON form, so they become null.
    const Case cases[] = {
        {[](JsonWriter& w) { w.Write(3.0f); }, "3.0"},
        {[](JsonWriter& w) { w.Write(0.1); }, "0.1"},
        {[](JsonWriter& w) { w.Write(0.1f); }, "0.1"},
        {[](JsonWriter& w) { w.Write(1234567.0f); }, "1234567.0"},
        {[](JsonWriter& w) { w.Write(12345678.0f); }, "1.234568E+07"},
        {[](JsonWriter& w) { w.Write(0.0001); }, "0.0001"},
        {[](JsonWriter& w) { w.Write(0.00001); }, "1E-05"},
        {[](JsonWriter& w) { w.Write(1e20); }, "1E+20"},
        {[](JsonWriter& w) { w.Write(123456789012345.0); }, "123456789012345.0"},
        {[](JsonWriter& w) { w.Write(1234567890123456.0); }, "1.23456789012346E+15"},
        {[](JsonWriter& w) { w.Write(-0.0); }, "-0.0"},
        {[](JsonWriter& w) { w.Write(1.0 / 3); }, "0.333333333333333"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<double>::max()); }, "1.79769313486231E+308"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<double>::lowest()); }, "-1.79769313486231E+308"},
        {[](JsonWriter& w) { w.Write(1.7976931348623e308); }, "1.7976931348623E+308"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<float>::max()); }, "3.402823E+38"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<float>::lowest()); }, "-3.402823E+38"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<double>::denorm_min()); }, "4.94065645841247E-324"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<float>::denorm_min()); }, "1.401298E-45"},
        {[](JsonWriter& w) { w.Write(std::nan("")); }, "null"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<float>::infinity()); }, "null"},
        {[](JsonWriter& w) { w.Write(int32_t{-5}); }, "-5"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<int64_t>::min()); }, "-9223372036854775808"},
        {[](JsonWriter& w) { w.Write(std::numeric_limits<uint64_t>::max()); }, "18446744073709551615"},
        {[](JsonWriter& w) { w.Write(static_cast<unsigned>(7)); }, "7"},
        {[](JsonWriter& w) { w.Write(true); }, "true"},
        {[](JsonWriter& w) { w.WriteNull(); }, "null"},
        {[](JsonWriter& w) { w.Write(static_cast<const char*>(nullptr)); }, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonWriter w;
        w.WriteArrayStart();
        c.write(w);
        w.WriteArrayEnd();
        EXPECT_EQ(w.ToString(), std::string("[") + c.text + "]");
    }
}

// Whatever finite number is written must read back, as JSON and as a plain text, to a value within
// what its significant digits hold. At 15 digits the largest doubles round up past the double range.
TEST(JsonWriter, EveryFiniteNumberReadsBack) {
    using D = std::numeric_limits<double>;
    using F = std::numeric_limits<float>;
    // D::max() rounded to 15 digits would be 1.79769313486232E+308, beyond the double range, so
    // the writer has to end it in 231. Other values sit at the float limit, among the denormals
    // and where exponent form begins.
    const double doubles[] = {D::max(), D::lowest(), std::nextafter(D::max(), 0.0), 1.797693134862315e308,
                              D::min(), D::denorm_min(), -D::denorm_min(), 1e308, 9.99999999999999e307,
                              static_cast<double>(F::max()), std::nextafter(static_cast<double>(F::max()), D::max()),
                              3.4028235677973366e38, 1e15, 999999999999999.9, 1e-5, 9.99999999999999e-6};
    const float floats[] = {F::max(), F::lowest(), std::nextafter(F::max(), 0.0f), F::min(), F::denorm_min(),
                            -F::denorm_min(), 1e38f, 9999999.0f, 9999999.5f, 1e-5f, 9.999999e-6f};
    auto inArray = [](auto value) {
        JsonWriter w;
        w.WriteArrayStart();
        w.Write(value);
        w.WriteArrayEnd();
        return w.TakeText();
    };
    // The last parameter is a relative bound, not a digit count. Rounding to 15 digits shifts a
    // value by at most 5e-15 of itself, and to 7 digits by 5e-7, hence the 6e-15 and 6e-7 below.
    auto close = [](double written, double read, double digits) {
        return written == read || std::fabs(written - read) <= digits * std::fabs(written);
    };
    for (double d : doubles) {
        SCOPED_TRACE(d);
        std::string text = inArray(d);
        JTokenPtr back;
        ASSERT_NO_THROW(back = JToken::Parse(text)) << text;
        // A double that fits the float range reads as a float, and one below it as a float zero.
        double read = back->AsArray()->Items()[0]->AsDouble();
        // Parse narrows such a number to float, whose rounding error is up to 2^-24, about
        // 5.96e-8, so 6e-8 is allowed. Below F::min() precision fades down to zero, so any reading
        // passes there.
        bool asFloat = std::fabs(d) <= static_cast<double>(F::max());
        EXPECT_TRUE(close(d, read, asFloat ? 6e-8 : 6e-15) || (asFloat && std::fabs(d) < F::min())) << text;
        std::string plain;
        json_text::AppendDouble(plain, d, false);
        double parsed = 0;
        // ParseDouble does not narrow to float, so the 15-digit bound holds here even for values
        // below the float range.
        ASSERT_TRUE(json_text::ParseDouble(plain, parsed)) << plain;
        EXPECT_TRUE(close(d, parsed, 6e-15)) << plain;
    }
    for (float f : floats) {
        SCOPED_TRACE(f);
        std::string text = inArray(f);
        JTokenPtr back;
        ASSERT_NO_THROW(back = JToken::Parse(text)) << text;
        EXPECT_TRUE(close(f, back->AsArray()->Items()[0]->AsFloat(), 6e-7)) << text;
        std::string plain;
        json_text::AppendFloat(plain, f, false);
        float parsed = 0;
        ASSERT_TRUE(json_text::ParseFloat(plain, parsed)) << plain;
        EXPECT_TRUE(close(f, parsed, 6e-7)) << plain;
    }
}

TEST(JsonWriter, Validation) {
    struct Case {
        std::function<void(JsonWriter&)> steps;
        const char* message;
    };
    // The last call of a row is the one that must throw; those before it are legal. A value needs
    // an open container, nothing may follow the closed outermost one, a closing bracket must match
    // the innermost open one, and in an object a pending name blocks both the closing brace and
    // another name.
    const Case cases[] = {
        {[](JsonWriter& w) { w.Write("bare"); }, "Can't add a value here"},
        {[](JsonWriter& w) { w.Write(1); }, "Can't add a value here"},
        {[](JsonWriter& w) { w.WriteArrayStart(); w.WriteArrayEnd(); w.WriteArrayStart(); },
         "A complete JSON symbol has already been written"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.WriteObjectEnd(); w.WritePropertyName("a"); },
         "A complete JSON symbol has already been written"},
        {[](JsonWriter& w) { w.WriteArrayEnd(); }, "Can't close an array here"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.WriteArrayEnd(); }, "Can't close an array here"},
        {[](JsonWriter& w) { w.WriteArrayStart(); w.WriteObjectEnd(); }, "Can't close an object here"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.WritePropertyName("a"); w.WriteObjectEnd(); },
         "Can't close an object here"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.Write(1); }, "Expected a property"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.WriteArrayStart(); }, "Expected a property"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.WriteObjectStart(); }, "Expected a property"},
        {[](JsonWriter& w) { w.WritePropertyName("a"); }, "Can't add a property here"},
        {[](JsonWriter& w) { w.WriteArrayStart(); w.WritePropertyName("a"); }, "Can't add a property here"},
        {[](JsonWriter& w) { w.WriteObjectStart(); w.WritePropertyName("a"); w.WritePropertyName("b"); },
         "Can't add a property here"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        JsonWriter w;
        // ErrorOf gives "<no error>" when nothing is thrown, so a check that does not fire fails
        // the comparison too.
        EXPECT_EQ(ErrorOf([&] { cases[i].steps(w); }), cases[i].message);
    }
    // ToFormatString writes with validation on, so a tree whose root is neither object nor array
    // is refused.
    EXPECT_EQ(ErrorOf([] { JString::New("x")->ToFormatString(); }), "Can't add a value here");
    EXPECT_EQ(ErrorOf([] { JNone::New()->ToFormatString(); }), "Can't add a value here");
}

TEST(JsonWriter, WithoutValidationNeverFails) {
    JsonWriter w;
    w.Validate = false;
    w.Write(1);
    w.WriteArrayEnd();
    w.WriteObjectEnd();
    w.WritePropertyName("a");
    w.Write("x");
    // Separators are still added: the name gets a comma because something was written before it,
    // and "x" gets none because it follows a name.
    EXPECT_EQ(w.ToString(), R"(1]},"a":"x")");
    w.Reset();
    EXPECT_EQ(w.ToString(), "");
    // Reset must clear the separator state as well as the text, or this array would start with a
    // comma.
    w.WriteArrayStart();
    w.WriteArrayEnd();
    EXPECT_EQ(w.TakeText(), "[]");
}

TEST(JsonWriter, PropertyValuesAndReset) {
    JsonWriter w;
    w.WriteObjectStart();
    w.WritePropertyName("n");
    w.Write(int64_t{1});
    w.WritePropertyName("list");
    w.WriteArrayStart();
    w.Write(2.5f);
    w.Write(false);
    w.WriteArrayEnd();
    w.WriteObjectEnd();
    EXPECT_EQ(w.ToString(), R"({"n":1,"list":[2.5,false]})");
    // Without Reset the next WriteArrayStart would fail with "A complete JSON symbol has already
    // been written".
    w.Reset();
    w.WriteArrayStart();
    w.WriteArrayEnd();
    EXPECT_EQ(w.ToString(), "[]");
}

}  // namespace
}  // namespace ludo
