// Text lookups: arguments, line breaks, missing keys and the merging of tables.
#include <gtest/gtest.h>

#include "foundation/log/Log.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {
namespace {

// LocalizedDict is one shared instance, so the fixture empties it before filling it and again at
// the end; otherwise keys would leak between tests and change what counts as missing.
class Lookup : public ::testing::Test {
protected:
    Lookup() {
        LocalizedDict::Ins().UnLoad();
        EXPECT_TRUE(LocalizedDict::Ins().Merge(R"({
            "PLAIN": "Leave Game",
            "LINES": "a$$$b",
            "ONE": "x {0}",
            "TWO": "{1} then {0}",
            "BRACES": "{{literal}} {0}",
            "MULTI": "line {0}$$$next",
            "EMPTY": ""
        })", "Test"));
    }
    ~Lookup() override { LocalizedDict::Ins().UnLoad(); }
    // As a member, the capture exists before the constructor body runs, so it also records
    // anything logged while the table is merged.
    LogCapture log;
};

TEST_F(Lookup, TextsByKeyWithArgumentsAndLineBreaks) {
    struct Case {
        const char* name;
        std::string got, want;
    };
    // The lookups run while this array is being built, before the loop starts. For "TWO" the text
    // is "{1} then {0}", so the arguments "first" and "second" come out as "second then first".
    // Without arguments no formatting takes place, which is why the doubled braces survive there.
    const Case cases[] = {
        {"plain text", LocalizedUtil::T("PLAIN"), "Leave Game"},
        {"$$$ becomes a line break", LocalizedUtil::T("LINES"), "a\nb"},
        {"an argument fills {0}", LocalizedUtil::T("ONE", 5), "x 5"},
        {"no argument leaves the placeholder", LocalizedUtil::T("ONE"), "x {0}"},
        {"arguments by position", LocalizedUtil::T("TWO", "first", "second"), "second then first"},
        {"escaped braces with arguments", LocalizedUtil::T("BRACES", 1), "{literal} 1"},
        {"braces untouched without arguments", LocalizedUtil::T("BRACES"), "{{literal}} {0}"},
        {"formatted and broken", LocalizedUtil::T("MULTI", "one"), "line one\nnext"},
        {"ToLocalized is T", LocalizedUtil::ToLocalized("ONE", 2.5), "x 2.5"},
        {"whole floats print plainly", LocalizedUtil::T("ONE", 2.0), "x 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    // Covers the merge in the fixture and all the lookups above, so a placeholder left unfilled
    // for lack of arguments is not an error.
    EXPECT_EQ(log.All(), "");
}

TEST_F(Lookup, MissingOrEmptyKeyShowsTheKeyAndLogs) {
    EXPECT_EQ(LocalizedUtil::T("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_TRUE(log.ContainsError("没有找到相应的本地化字符串:NO_SUCH_KEY"));
    // Arguments make no difference to a missing key: the key comes back without being formatted.
    EXPECT_EQ(LocalizedUtil::T("NO_SUCH_KEY", 3), "NO_SUCH_KEY");
    // An empty text is treated like a missing one, so the screen shows the key instead of a blank.
    EXPECT_EQ(LocalizedUtil::T("EMPTY"), "EMPTY");
    EXPECT_TRUE(log.ContainsError("没有找到相应的本地化字符串:EMPTY"));
}

TEST(Format, CompositePlaceholders) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* want;
        bool faulty;
    };
    // A width or format after the index is accepted but has no effect: "{0,5}" with "x" gives "x"
    // without padding, and "{0:N0}" prints the argument as given. In the faulty rows the whole
    // text comes back as it was written.
    const Case cases[] = {
        {"{0}/{1}", {"2", "3"}, "2/3", false},
        {"{0}{0}", {"a"}, "aa", false},
        {"{0:N0} coins", {"100"}, "100 coins", false},
        {"{0,5}", {"x"}, "x", false},
        {"{{0}}", {"x"}, "{0}", false},
        {"{1}", {"x"}, "{1}", true},  // no second argument: kept as written
        {"{x}", {"x"}, "{x}", true},
        {"open {0", {"x"}, "open {0", true},
        {"lone } brace", {"x"}, "lone } brace", true},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the error of one faulty format from counting for the
        // next row.
        LogCapture log;
        EXPECT_EQ(LocalizedUtil::FormatArgs(c.format, c.args), c.want) << c.format;
        EXPECT_EQ(log.ContainsError("does not fit"), c.faulty) << c.format;
    }
}

TEST(NewLines, RecoverAndReplaceAreInverse) {
    // Markers are taken from the left, three signs at a time: of the four in "b$$$$c" the first
    // three become the line break and the last one stays in the text.
    EXPECT_EQ(LocalizedUtil::RecoverNewLine("a$$$b$$$$c"), "a\nb\n$c");
    EXPECT_EQ(LocalizedUtil::ReplaceNewLine("a\nb"), "a$$$b");
    EXPECT_EQ(LocalizedUtil::RecoverNewLine(LocalizedUtil::ReplaceNewLine("x\ny\n")), "x\ny\n");
}

TEST(Script, ChineseAndLatinDetection) {
    struct Case {
        const char* text;
        bool chinese, chineseOrEnglish;
    };
    // Kana count as neither Chinese nor English, and the same goes for digits and punctuation. One
    // Chinese character in a mixed text is enough, and bytes that are not UTF-8 give false for
    // both questions.
    const Case cases[] = {
        {"玩家", true, true},        {"Player", false, true},  {"123 !?", false, false},
        {"Ann 离开了", true, true},  {"", false, false},       {"ありがとう", false, false},
        {"\xE9\xBE\xA5", true, true},  // U+9FA5, the last of the range
        {"\xE9\xBE\xA6", false, false},  // U+9FA6, just past it
        {"\xFF\xFE", false, false},  // not UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalizedUtil::ContainChinese(c.text), c.chinese) << c.text;
        EXPECT_EQ(LocalizedUtil::ContainChineseOrEnglish(c.text), c.chineseOrEnglish) << c.text;
    }
}

TEST(Dict, LaterTableWinsAndDuplicatesAreLogged) {
    LocalizedDict& d = LocalizedDict::Ins();
    // These tests do not use the Lookup fixture, so they have to empty the shared dictionary
    // themselves, before and after.
    d.UnLoad();
    LogCapture log;
    ASSERT_TRUE(d.Merge(R"({"A": "first", "B": "b"})", "One"));
    ASSERT_TRUE(d.Merge(R"({"A": "second", "C": "c"})", "Two"));
    EXPECT_EQ(LocalizedUtil::T("A"), "second");
    // Two keys from each table, with A in both: 2 + 2 - 1 = 3.
    EXPECT_EQ(d.Count(), 3u);
    EXPECT_TRUE(log.ContainsError("发现重复的keyA,将替换该key对应的值"));
    EXPECT_FALSE(log.ContainsError("keyB"));
    d.UnLoad();
    EXPECT_EQ(d.Count(), 0u);
}

TEST(Dict, BrokenTablesCostOnlyWhatIsBroken) {
    LocalizedDict& d = LocalizedDict::Ins();
    d.UnLoad();
    LogCapture log;
    // A table that cannot be read as an object is refused whole and adds nothing. The array
    // further down is valid JSON but is refused as well, because it has no keys.
    EXPECT_FALSE(d.Merge("{not json", "Broken"));
    EXPECT_TRUE(log.ContainsError("Broken"));
    EXPECT_FALSE(d.Merge("[1, 2]", "Array"));
    EXPECT_TRUE(log.ContainsError("Array"));
    EXPECT_EQ(d.Count(), 0u);

    // Here the damage is limited to single entries: Merge still reports success, keeps GOOD and
    // skips the other two with an error for each.
    EXPECT_TRUE(d.Merge(R"({"GOOD": "ok", "NUMBER": 5, "NULL": null})", "Mixed"));
    EXPECT_EQ(LocalizedUtil::T("GOOD"), "ok");
    // The skipped number was not turned into "5"; its key now behaves like any missing key and is
    // shown itself.
    EXPECT_EQ(LocalizedUtil::T("NUMBER"), "NUMBER");
    EXPECT_TRUE(log.ContainsError("NUMBER is not text"));
    EXPECT_TRUE(log.ContainsError("NULL is not text"));
    d.UnLoad();
}

}  // namespace
}  // namespace ludo
