// Reading scripts: every command's arguments, comments and blanks, and the lines that must be refused.
#include <gtest/gtest.h>

#include <string>

#include "app/script/Script.h"

namespace ludo {
namespace {

// Each row is parsed as a whole script of one line and then compared field by field. Fields a row
// leaves out keep their defaults, so the test also checks that the parser sets nothing a command
// does not use.
TEST(ScriptParse, ReadsEachCommandAndItsArguments) {
    // Rows fill these members by position, so their order must stay as it is. An nth of 0 stands
    // for a path without an index, as indexes count from 1.
    struct Case {
        std::string line;
        ScriptVerb verb;
        std::string arg = "";
        double seconds = 0;
        Vector2 point = {};
        int nth = 0;
    };
    // The until rows show how a trailing number is split off. "until Exit the game 3" gives the
    // text "Exit the game" and 3 seconds, but "until 42" has no text before its number, so 42 is
    // the text. Quotes keep a number inside the text, as in "Round 2". An index follows the same
    // idea: "[2]" with no name before it is a plain node name.
    const Case cases[] = {
        {"tap Start/Quick", ScriptVerb::Tap, "Start/Quick"},
        {"tap \"Name with space\"", ScriptVerb::Tap, "Name with space"},
        {"tap 270 480.5", ScriptVerb::TapAt, "", 0, {270, 480.5f}},
        {"tap 270", ScriptVerb::Tap, "270"},  // one number is a node name
        {"tap Players0/Piece[2]", ScriptVerb::Tap, "Players0/Piece", 0, {}, 2},
        {"tap [2]", ScriptVerb::Tap, "[2]"},
        {"try-tap Players0/Piece[1]", ScriptVerb::TryTap, "Players0/Piece", 0, {}, 1},
        {"try-tap 270 480", ScriptVerb::TryTap, "270 480"},  // a point always takes the tap: only paths
        {"key Escape", ScriptVerb::Key, "Escape"},
        {"key escape", ScriptVerb::Key, "Escape"},
        {"key Enter", ScriptVerb::Key, "Return"},
        {"key A", ScriptVerb::Key, "a"},
        {"key 7", ScriptVerb::Key, "7"},
        {"type 玩家 one", ScriptVerb::Type, "玩家 one"},
        {"type \"  padded \\\"q\\\" \\\\ \"", ScriptVerb::Type, "  padded \"q\" \\ "},
        {"wait 1.5", ScriptVerb::Wait, "", 1.5},
        {"wait 0", ScriptVerb::Wait, "", 0},
        {"pace real", ScriptVerb::Pace, "real"},
        {"pace Fast", ScriptVerb::Pace, "fast"},
        {"until 退出游戏", ScriptVerb::Until, "退出游戏", Script::kDefaultUntilSeconds},
        {"until Exit the game 3", ScriptVerb::Until, "Exit the game", 3},
        {"until \"Round 2\"", ScriptVerb::Until, "Round 2", Script::kDefaultUntilSeconds},
        {"until \"Round 2\" 20", ScriptVerb::Until, "Round 2", 20},
        {"until 42", ScriptVerb::Until, "42", Script::kDefaultUntilSeconds},
        {"until-shown PlayerUI0/Tip", ScriptVerb::UntilShown, "PlayerUI0/Tip", Script::kDefaultUntilSeconds},
        {"until-shown \"Board/A B\" 30", ScriptVerb::UntilShown, "Board/A B", 30},
        {"expect 确定", ScriptVerb::Expect, "确定"},
        {"expect-no Exit", ScriptVerb::ExpectNo, "Exit"},
        {"expect #1", ScriptVerb::Expect, "#1"},
        {"shot out/frame one.png", ScriptVerb::Shot, "out/frame one.png"},
        {"dump tree.json", ScriptVerb::Dump, "tree.json"},
        {"quit", ScriptVerb::Quit},
        {"\t  expect   padded  \r", ScriptVerb::Expect, "padded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Result<Script> s = Script::Parse(c.line, "t.txt");
        // This has to be an ASSERT: the lines after it read the parsed script, which a failed
        // result does not hold.
        ASSERT_TRUE(s) << s.Error();
        ASSERT_EQ(s->commands.size(), 1u);
        const ScriptCommand& cmd = s->commands[0];
        EXPECT_EQ(cmd.verb, c.verb);
        EXPECT_EQ(cmd.arg, c.arg);
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds);
        EXPECT_EQ(cmd.point, c.point);
        EXPECT_EQ(cmd.nth, c.nth);
    }
}

TEST(ScriptParse, SkipsCommentsAndBlanksAndKeepsLineNumbers) {
    Result<Script> s = Script::Parse("\xEF\xBB\xBF# start\r\n\r\n  # indented comment\ntap A\n\n\nquit\n", "t.txt");
    ASSERT_TRUE(s) << s.Error();
    ASSERT_EQ(s->commands.size(), 2u);
    EXPECT_EQ(s->commands[0].line, 4);
    EXPECT_EQ(s->commands[0].source, "tap A");
    EXPECT_EQ(s->commands[1].line, 7);
    // A script with no commands is valid, not an error.
    EXPECT_TRUE(Script::Parse("", "empty.txt"));
}

TEST(ScriptParse, RefusesBadLinesWithTheirNumberAndText) {
    struct Case {
        std::string line;
        std::string why;
    };
    // Command names are matched by case, so "Tap" is refused although key names and pace words are
    // not. The time rows cover both ends of the range: -1 and 7200 lie outside 0 to 3600, and nan
    // is turned down as no number at all.
    const Case cases[] = {
        {"frob", "unknown command \"frob\""},
        {"Tap A", "unknown command \"Tap\""},
        {"tap", "needs a node path"},
        {"tap -1 5", "0 or more"},
        {"tap Piece[0]", "whole number from 1"},
        {"try-tap", "needs a node path"},
        {"tap Piece[1.5]", "whole number from 1"},
        {"key", "unknown key"},
        {"key Shift", "unknown key \"Shift\""},
        {"key ab", "unknown key"},
        {"type", "needs a text"},
        {"type \"open", "no closing quote"},
        {"type \"a\" b", "unexpected \"b\""},
        {"expect", "needs a text"},
        {"expect \"\"", "needs a text"},
        {"wait", "needs a number of seconds"},
        {"wait soon", "soon is not a number"},
        {"wait -1", "not a number of seconds"},
        {"wait 7200", "between 0 and 3600"},
        {"wait nan", "not a number"},
        {"pace", "needs real or fast"},
        {"pace slow", "needs real or fast"},
        {"until", "needs a text"},
        {"until \"x\" later", "later is not a number"},
        {"until \"x\" 99999", "between 0 and 3600"},
        {"until-shown", "needs a node path"},
        {"shot", "needs a file name"},
        {"dump", "needs a file name"},
        {"quit now", "takes nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Result<Script> s = Script::Parse("# first\n" + c.line + "\nquit\n", "bad.txt");
        ASSERT_FALSE(s);
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the message begins with the file, the line number and the source line.
        EXPECT_EQ(s.Error().rfind("bad.txt:2: " + c.line + "\n", 0), 0u) << s.Error();
        EXPECT_NE(s.Error().find(c.why), std::string::npos) << s.Error();
    }
}

// The error must carry the path as it was given, so that whoever runs the script can tell which
// file was meant.
TEST(ScriptParse, LoadNamesAFileItCannotRead) {
    Result<Script> s = Script::Load("/nonexistent/dir/script.txt");
    ASSERT_FALSE(s);
    EXPECT_NE(s.Error().find("/nonexistent/dir/script.txt"), std::string::npos);
}

}  // namespace
}  // namespace ludo
