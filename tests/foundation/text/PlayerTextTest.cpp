/*
 * Checks how PlayerText judges, cleans and measures UTF-8 text. Each table row runs one input
 * through both IsValidUtf8 and Clean, then feeds the expected result back in, since cleaned text
 * must be valid and must not change again.
 */
#include "foundation/text/PlayerText.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

struct Case {
    const char* name;
    std::string in;
    // Judges the encoding of the input alone: controls and direction marks are valid UTF-8 even
    // though Clean drops them.
    bool valid;
    std::string clean;
};

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(PlayerTextTest, CleaningKeepsTextAndDropsControlsAndDirectionMarks) {
    // A cut-off but well-begun sequence becomes one U+FFFD, so E4 BD gives one, while bytes that
    // cannot form a legal sequence are replaced singly: C0 AF gives two and ED A0 80 three. Of a
    // terminal escape only the control bytes go, leaving "[2J]0;x" as plain text. Literals are
    // split so that a following letter cannot be read as one more hex digit.
    const Case cases[] = {
        {"plain ascii", "Good game!", true, "Good game!"},
        {"other scripts and emoji", "नमस्ते 你好 \xF0\x9F\x8E\xB2", true, "नमस्ते 你好 \xF0\x9F\x8E\xB2"},
        {"empty", "", true, ""},
        {"nul inside", std::string("a\0b", 3), true, "ab"},
        {"bell, tab, newline, carriage return", "a\a\tb\r\nc", true, "abc"},
        {"terminal escape sequence", "hi\x1b[2J\x1b]0;x\x07", true, "hi[2J]0;x"},
        {"delete", "a\x7f" "b", true, "ab"},
        {"c1 controls U+0080, U+009B (CSI), U+009F", "a\xC2\x80" "b\xC2\x9B" "c\xC2\x9F", true, "abc"},
        {"first printable after c1, U+00A0", "a\xC2\xA0" "b", true, "a\xC2\xA0" "b"},
        {"right-to-left override U+202E", "abc\xE2\x80\xAE" "gpj.exe", true, "abcgpj.exe"},
        {"embeddings and pop U+202A..U+202C", "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAC", true, "ab"},
        {"left-to-right override U+202D", "\xE2\x80\xAD" "x", true, "x"},
        {"isolates U+2066..U+2069", "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", true, "abc"},
        {"marks U+200E, U+200F, U+061C", "a\xE2\x80\x8E" "b\xE2\x80\x8F" "c\xD8\x9C", true, "abc"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", true, "abc"},
        {"zero-width joiner stays (emoji sequences)", "\xE2\x80\x8D", true, "\xE2\x80\x8D"},
        {"lone continuation byte", "a\x80" "b", false, "a" + kBad + "b"},
        {"truncated at the end", "ab\xE4\xBD", false, "ab" + kBad},
        {"truncated before ascii", "\xE4\xBD" "a", false, kBad + "a"},
        {"overlong slash", "\xC0\xAF", false, kBad + kBad},
        {"overlong three-byte nul", "\xE0\x80\x80", false, kBad + kBad + kBad},
        {"surrogate half", "\xED\xA0\x80", false, kBad + kBad + kBad},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, kBad + kBad + kBad + kBad},
        {"invalid lead byte", "\xFF" "a", false, kBad + "a"},
        {"largest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerText::IsValidUtf8(c.in), c.valid) << c.name;
        EXPECT_EQ(PlayerText::Clean(c.in), c.clean) << c.name;
        // Cleaning what is already clean changes nothing.
        EXPECT_EQ(PlayerText::Clean(c.clean), c.clean) << c.name;
        EXPECT_TRUE(PlayerText::IsValidUtf8(c.clean)) << c.name;
    }
}

TEST(PlayerTextTest, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(PlayerText::Length(""), 0u);
    EXPECT_EQ(PlayerText::Length("abc"), 3u);
    EXPECT_EQ(PlayerText::Length("你好"), 2u);
    // Counts code points: this one takes four bytes, and the two in the line above take three
    // each.
    EXPECT_EQ(PlayerText::Length("\xF0\x9F\x8E\xB2"), 1u);
}

}  // namespace
}  // namespace ludo
