/*
 * Feeds literal JSON text to a reader and compares the tokens, the number types and the error
 * messages with tables of expected results. Tokens runs a reader to its end and flattens what it
 * saw into one string, so that a table row is just a text and its expected line. The error tests
 * run the same helper inside ErrorOf and compare the message. The last tests go through
 * JToken::Parse as well, for surrogate round trips and the nesting limit. Each case builds its own
 * reader, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/json/Json.h"
#include "foundation/json/JsonTestUtil.h"

namespace ludo {
namespace {

// "Kind:value" per token, space separated.
std::string Tokens(std::string_view text, bool comments = true, bool singleQuotes = true) {
    JsonReader r(text);
    r.AllowComments = comments;
    r.AllowSingleQuotedStrings = singleQuotes;
    std::string out;
    while (r.Read()) {
        if (!out.empty()) out += ' ';
        out += JsonTokenName(r.Token());
        std::string value;
        switch (r.Token()) {
            case JsonToken::PropertyName:
            case JsonToken::String: value = r.StringValue(); break;
            case JsonToken::Int: value = std::to_string(r.IntValue()); break;
            case JsonToken::Long:
                // A Long token stands for signed and unsigned 64-bit numbers alike.
                // 18446744073709551615 does not fit int64_t, so IsUnsigned has to pick the getter.
                value = r.IsUnsigned() ? std::to_string(r.ULongValue()) : std::to_string(r.LongValue());
                break;
            case JsonToken::Boolean: value = r.BoolValue() ? "true" : "false"; break;
            // Tokens without a value go straight on with the while loop here, which skips the
            // colon below: "[ ]" gives "ArrayStart ArrayEnd".
            default: continue;
        }
        out += ':';
        out += value;
    }
    // Read may return false only because the text ran out. Malformed text leaves by exception and
    // does not get this far.
    EXPECT_TRUE(r.EndOfInput());
    return out;
}

TEST(JsonReader, TokenStreams) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // The number rows sit on type borders: 2147483648 is one past the int32_t maximum and so
    // becomes Long, while -2147483648 still is an Int. The row "1 2 {}" shows that one text may
    // hold several root values in a row.
    const Case cases[] = {
        {"{'a': 1 /* note */}", "ObjectStart PropertyName:a Int:1 ObjectEnd"},
        {"[true,false,null]", "ArrayStart Boolean:true Boolean:false Null ArrayEnd"},
        {"// line\n[ ] // end", "ArrayStart ArrayEnd"},
        {"\t\v\f\r\n 7 ", "Int:7"},
        {"1 2 {}", "Int:1 Int:2 ObjectStart ObjectEnd"},
        {R"({"a":{"b":[]},"c":"d"})",
         "ObjectStart PropertyName:a ObjectStart PropertyName:b ArrayStart ArrayEnd ObjectEnd PropertyName:c String:d "
         "ObjectEnd"},
        {R"(["\"\\\/\b\f\n\r\t", 'it\'s', "say \'x\'"])", "ArrayStart String:\"\\/\b\f\n\r\t String:it's String:say 'x' ArrayEnd"},
        {"[\"raw\ttab\x01\"]", "ArrayStart String:raw\ttab\x01 ArrayEnd"},
        {R"(["\u00e9\u00C9", "\ud83d\ude00"])", "ArrayStart String:éÉ String:😀 ArrayEnd"},
        {"", ""},
        {"  /* only a comment */ ", ""},
        {"-0", "Int:0"},
        {"[-2147483648,2147483648,-9223372036854775808,18446744073709551615]",
         "ArrayStart Int:-2147483648 Long:2147483648 Long:-9223372036854775808 Long:18446744073709551615 ArrayEnd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

// Whole numbers take Int, then Long, and fall back to Double once 64 bits are too few. Text with a
// point or an exponent is Float while its magnitude fits a float, else Double: 1e39 is above the
// float maximum of about 3.4e38. Too small a number is no error but a Float of 0, as 1e-50 shows.
TEST(JsonReader, NumberClassification) {
    struct Case {
        const char* text;
        JsonToken token;
        double value;
    };
    // Float rows give the float widened to double, because 0.1f and 0.1 differ as doubles and the
    // comparison below is exact.
    const Case cases[] = {
        {"1.5", JsonToken::Float, 1.5},
        {"2", JsonToken::Int, 2},
        {"3000000000", JsonToken::Long, 3e9},
        {"0.1", JsonToken::Float, static_cast<double>(0.1f)},
        {"1e39", JsonToken::Double, 1e39},
        {"-1E+2", JsonToken::Float, -100},
        {"3.4028235e38", JsonToken::Float, static_cast<double>(std::numeric_limits<float>::max())},
        {"1e-50", JsonToken::Float, 0},
        {"1e-400", JsonToken::Float, 0},
        {"1.7976931348623157e308", JsonToken::Double, 1.7976931348623157e308},
        {"99999999999999999999", JsonToken::Double, 1e20},
        {"-9223372036854775809", JsonToken::Double, -9223372036854775809.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonReader r(c.text);
        ASSERT_TRUE(r.Read());
        EXPECT_EQ(r.Token(), c.token);
        // Int rows are read through LongValue too, so that getter has to work for both integer
        // tokens.
        double v = c.token == JsonToken::Float ? r.FloatValue()
                   : c.token == JsonToken::Double ? r.DoubleValue()
                                                  : static_cast<double>(r.LongValue());
        EXPECT_EQ(v, c.value);
        // One complete root value is enough for EndOfJson; no further Read has to return false
        // first.
        EXPECT_TRUE(r.EndOfJson());
    }
    JsonReader u("18446744073709551615");
    ASSERT_TRUE(u.Read());
    // The boxed value has to come out as uint64_t, since this number has no int64_t form.
    EXPECT_EQ(u.Value(), JsonValue(uint64_t{18446744073709551615ull}));
    JsonReader f("0.1");
    ASSERT_TRUE(f.Read());
    EXPECT_EQ(f.Value(), JsonValue(0.1f));
}

TEST(JsonReader, Errors) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A misplaced structural character is named by its decimal code, so '93' is ']' and '44' is
    // ','. A misplaced value is named by its kind, such as Number or CharSeq. A character that
    // breaks a token is shown as itself, and the byte FF as its Latin-1 reading, which is C3 BF in
    // UTF-8. Text that ends too early gives one message, whether an array, a string, a comment or
    // a literal was open.
    const Case cases[] = {
        {"[1,]", "Invalid token '93' in input string"},
        {"[1", "Input doesn't evaluate to proper JSON text"},
        {"{", "Input doesn't evaluate to proper JSON text"},
        {"{\"a\":", "Input doesn't evaluate to proper JSON text"},
        {"\"abc", "Input doesn't evaluate to proper JSON text"},
        {"tru", "Input doesn't evaluate to proper JSON text"},
        {"-", "Input doesn't evaluate to proper JSON text"},
        {"[1 /* open", "Input doesn't evaluate to proper JSON text"},
        {"{,}", "Invalid token '44' in input string"},
        {"{\"a\" 1}", "Invalid token 'Number' in input string"},
        {"{1:2}", "Invalid token 'Number' in input string"},
        {"[1 2]", "Invalid token 'Number' in input string"},
        {"[1 \"s\"]", "Invalid token 'CharSeq' in input string"},
        {"[true false]", "Invalid token 'False' in input string"},
        {"{\"a\":1 null}", "Invalid token 'Null' in input string"},
        {"{\"a\":1,}", "Invalid token '125' in input string"},
        {"]", "Invalid token '93' in input string"},
        {"[}", "Invalid token '125' in input string"},
        {":", "Invalid token '58' in input string"},
        {"{\"a\"::1}", "Invalid token '58' in input string"},
        {"[\"a\" {}]", "Invalid token '123' in input string"},
        {"[01]", "Invalid character '1' in input string"},
        {"[1.]", "Invalid character ']' in input string"},
        {"[1x]", "Invalid character 'x' in input string"},
        {"True", "Invalid character 'T' in input string"},
        {"nul1", "Invalid character '1' in input string"},
        {"[\"\\x\"]", "Invalid character 'x' in input string"},
        {"[\"\\u12G4\"]", "Invalid character 'G' in input string"},
        {"€", "Invalid character '€' in input string"},
        {"\xff", "Invalid character '\xc3\xbf' in input string"},
        {"[/x]", "Invalid character 'x' in input string"},
        {"1e400", "Number out of range '1e400' in input string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Tokens reads on to the end, so errors behind valid tokens are reached as well: "[1 2]"
        // fails only at its third token.
        EXPECT_EQ(ErrorOf([&] { Tokens(c.text); }), c.message);
    }
}

TEST(JsonReader, OptionsOff) {
    // With comments off the slash itself is the invalid character. With them on, "[/x]" blames the
    // x after the slash.
    EXPECT_EQ(ErrorOf([] { Tokens("[1 /* c */]", false); }), "Invalid character '/' in input string");
    EXPECT_EQ(ErrorOf([] { Tokens("['a']", true, false); }), "Invalid character ''' in input string");
    // The quote option concerns delimiters only; an apostrophe inside a double-quoted string stays
    // legal.
    EXPECT_EQ(Tokens("[\"it's\"]", false, false), "ArrayStart String:it's ArrayEnd");
}

TEST(JsonReader, SurrogatesSurviveARoundTrip) {
    // Lone units are kept (as WTF-8) and written back as the same escapes.
    for (const char* text : {R"(["\uD800"])", R"(["\uDC00x"])", R"(["\uD83D\u0041"])", R"(["\uD83D\uDE00"])"}) {
        SCOPED_TRACE(text);
        JTokenPtr t = JToken::Parse(text);
        std::string written = t->ToString();
        EXPECT_EQ(JToken::Parse(written)->ToString(), written);
        EXPECT_EQ(JToken::Parse(written)[0], t[0]);
    }
    // These two pin the exact output. The loop alone would also pass if the first parse replaced a
    // lone unit by some other character, since that would then stay stable. Lower-case hex digits
    // come back in upper case.
    EXPECT_EQ(JToken::Parse(R"(["\uD800"])")->ToString(), R"(["\uD800"])");
    EXPECT_EQ(JToken::Parse(R"(["\ud83d\ude00"])")->ToString(), R"(["\uD83D\uDE00"])");
}

TEST(JsonReader, NestingLimit) {
    std::string ok = std::string(JsonReader::MaxDepth, '[');
    JsonReader r(ok);
    while (r.Read()) {
        // The arrays are never closed, so one more Read at the limit would hit the end of the text
        // and raise an error. Leaving here shows that exactly MaxDepth levels are still accepted.
        if (r.Depth() == JsonReader::MaxDepth) break;
    }
    EXPECT_EQ(r.Depth(), JsonReader::MaxDepth);
    std::string deep(100000, '[');
    EXPECT_EQ(ErrorOf([&] { JToken::Parse(deep); }), "Nesting too deep: more than 512 levels of arrays and objects");
    std::string objects;
    // Objects count towards the same limit: 1000 levels are over 512, though each one is reached
    // through a property name.
    for (int i = 0; i < 1000; ++i) objects += "{\"a\":";
    EXPECT_THROW(JToken::Parse(objects), JsonException);
    // OptParse answers the same failure with an empty handle instead of an exception.
    EXPECT_FALSE(JToken::OptParse(deep, nullptr));
}

}  // namespace
}  // namespace ludo
