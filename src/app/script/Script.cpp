/*
 * Turns script text into a list of commands, or into an error for the first line that cannot be
 * read. Load reads a file and hands it to Parse, which splits and numbers the lines; ParseLine
 * then picks the branch for the verb and fills in the fields that verb uses. Nothing is run here,
 * so whether a node, text or file exists shows only when the script is played.
 */
#include "app/script/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace ludo {
namespace {

// Longer than any check needs; a typo such as "wait 6000" should not look like a hang.
constexpr double kMaxSeconds = 3600;

// The left side is lower case because the key name is lowered before the lookup; the right side is
// the spelling passed on. Keep the array size equal to the number of rows: a larger size would add
// an empty pair, which a bare "key" would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kKeys = {{
    {"escape", "Escape"}, {"return", "Return"}, {"enter", "Return"}, {"backspace", "Backspace"},
    {"delete", "Delete"}, {"tab", "Tab"}, {"shift+tab", "Shift+Tab"}, {"left", "Left"}, {"right", "Right"},
    {"up", "Up"}, {"down", "Down"}, {"home", "Home"}, {"end", "End"}, {"space", "Space"},
}};

// Counting '\r' as blank lets files with CRLF line ends read like the others. '\n' is absent
// because Parse has already split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into the same characters, so the caller's text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for the negative values that bytes above 127
    // have where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Copies the text because strtod needs a terminating zero. The number must reach the end, so "5x"
// fails, and isfinite turns away "inf", "nan" and overflow such as "1e999". On failure out may
// still have been changed.
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

Result<double> ParseSeconds(std::string_view text) {
    if (text.empty()) return Fail("needs a number of seconds");
    double v = 0;
    if (!ParseNumber(text, v) || v < 0 || v > kMaxSeconds)
        return Fail(std::string(text).append(" is not a number of seconds between 0 and 3600"));
    return v;
}

// A text argument: quoted (the rest after the closing quote in *rest), or the whole of `s`.
Result<std::string> ParseText(std::string_view s, std::string_view* rest) {
    *rest = {};
    if (s.empty() || s.front() != '"') return std::string(s);
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        // A backslash escapes only a quote or another backslash; before other characters it stays
        // as written. For example "Round \"2\"" 20 gives the text Round "2" and leaves 20 in
        // *rest.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            out += s[++i];
        } else if (c == '"') {
            *rest = Trim(s.substr(i + 1));
            return out;
        } else {
            out += c;
        }
    }
    return Fail("the text has no closing quote");
}

// For verbs with a single argument: anything after the closing quote is an error, and so is an
// empty text, even one written as "".
Result<std::string> ParseWholeText(std::string_view s, std::string_view what) {
    std::string_view rest;
    Result<std::string> text = ParseText(s, &rest);
    if (!text) return text;
    if (!rest.empty()) return Fail("unexpected \"" + std::string(rest) + "\" after the quoted " + std::string(what));
    if (text->empty()) return Fail("needs a " + std::string(what));
    return text;
}

// Expects a trimmed line that is not empty, as Parse passes it, so the verb has at least one
// character. Errors name the verb; Parse adds the file and line number.
Result<ScriptCommand> ParseLine(std::string_view line) {
    ScriptCommand c;
    c.source = std::string(line);
    size_t space = 0;
    while (space < line.size() && !IsBlank(line[space])) ++space;
    std::string verb(line.substr(0, space));
    std::string_view args = Trim(line.substr(space));
    auto needsNothing = [&]() -> Result<ScriptCommand> {
        if (!args.empty()) return Fail(verb + " takes nothing after it");
        return c;
    };
    auto needsText = [&](ScriptVerb v, std::string_view what) -> Result<ScriptCommand> {
        Result<std::string> text = ParseWholeText(args, what);
        if (!text) return Fail(verb + ": " + text.Error());
        c.verb = v;
        c.arg = std::move(*text);
        return c;
    };
    if (verb == "tap" || verb == "try-tap") {
        // Two numbers are a point; anything else is a node path.
        size_t mid = args.find_first_of(" \t");
        double x = 0, y = 0;
        // "tap 270 480" is a point, while "try-tap 270 480" is read as a node path. A node path
        // made of two numbers can be given to tap in quotes. The upper bounds are checked in
        // ScriptRunner::TapAt, since the window size is not known here.
        if (verb == "tap" && mid != std::string_view::npos && ParseNumber(args.substr(0, mid), x) &&
            ParseNumber(Trim(args.substr(mid)), y)) {
            if (x < 0 || y < 0) return Fail("tap: a point needs X and Y of 0 or more");
            c.verb = ScriptVerb::TapAt;
            c.point = {static_cast<float>(x), static_cast<float>(y)};
            return c;
        }
        Result<ScriptCommand> tap = needsText(verb == "tap" ? ScriptVerb::Tap : ScriptVerb::TryTap, "node path");
        // A last "[N]" picks one of several nodes with the same path.
        if (tap && tap->arg.size() > 3 && tap->arg.back() == ']') {
            size_t open = tap->arg.rfind('[');
            double n = 0;
            // "Players0/Piece[2]" becomes the path "Players0/Piece" with nth 2. Brackets without a
            // number inside stay part of the path, but a number such as 0 or 1.5 is an error.
            if (open != std::string::npos && open > 0 && ParseNumber(std::string_view(tap->arg).substr(open + 1, tap->arg.size() - open - 2), n)) {
                if (n < 1 || n > 1000 || n != std::floor(n)) return Fail("tap: [N] needs a whole number from 1");
                tap->nth = static_cast<int>(n);
                tap->arg.erase(open);
            }
        }
        return tap;
    }
    if (verb == "key") {
        c.verb = ScriptVerb::Key;
        std::string name = Lower(args);
        for (auto [key, canonical] : kKeys)
            if (name == key) {
                c.arg = std::string(canonical);
                return c;
            }
        // A single letter or digit is passed on in lower case, so "key A" and "key a" are the
        // same.
        if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
            c.arg = name;
            return c;
        }
        return Fail("key: unknown key \"" + std::string(args) +
                    "\" (Escape, Return, Backspace, Delete, Tab, Shift+Tab, Left, Right, Up, Down, Home, End, Space, a letter or a digit)");
    }
    if (verb == "type") return needsText(ScriptVerb::Type, "text");
    if (verb == "expect") return needsText(ScriptVerb::Expect, "text");
    if (verb == "expect-no") return needsText(ScriptVerb::ExpectNo, "text");
    if (verb == "shot") return needsText(ScriptVerb::Shot, "file name");
    if (verb == "dump") return needsText(ScriptVerb::Dump, "file name");
    if (verb == "wait") {
        Result<double> s = ParseSeconds(args);
        if (!s) return Fail("wait: " + s.Error());
        c.verb = ScriptVerb::Wait;
        c.seconds = *s;
        return c;
    }
    if (verb == "pace") {
        c.verb = ScriptVerb::Pace;
        // Lowered because ScriptRunner compares with "real" exactly.
        c.arg = Lower(args);
        if (c.arg != "real" && c.arg != "fast") return Fail("pace: needs real or fast");
        return c;
    }
    if (verb == "until" || verb == "until-shown") {
        c.verb = verb == "until" ? ScriptVerb::Until : ScriptVerb::UntilShown;
        const std::string what = verb == "until" ? "a text" : "a node path";
        c.seconds = Script::kDefaultUntilSeconds;
        std::string_view rest;
        Result<std::string> text = ParseText(args, &rest);
        if (!text) return Fail(verb + ": " + text.Error());
        if (!args.empty() && args.front() != '"') {
            // Unquoted: a last word that is a number is the limit.
            size_t last = args.find_last_of(" \t");
            double v = 0;
            // "until Round 2" therefore waits 2 seconds for "Round"; quotes are needed to look for
            // "Round 2". A lone number, as in "until 20", is the text. Testing with ParseNumber
            // rather than ParseSeconds makes "until Round 5000" fail below for its limit instead
            // of passing as text.
            if (last != std::string_view::npos && ParseNumber(args.substr(last + 1), v)) {
                text = std::string(Trim(args.substr(0, last)));
                rest = args.substr(last + 1);
            }
        }
        if (text->empty()) return Fail(verb + ": needs " + what);
        if (!rest.empty()) {
            Result<double> s = ParseSeconds(rest);
            if (!s) return Fail(verb + ": " + s.Error());
            c.seconds = *s;
        }
        c.arg = std::move(*text);
        return c;
    }
    if (verb == "quit") {
        // Set before needsNothing, which returns a copy of c as it stands.
        c.verb = ScriptVerb::Quit;
        return needsNothing();
    }
    return Fail("unknown command \"" + verb + "\" (tap, try-tap, key, type, wait, pace, until, until-shown, expect, expect-no, shot, dump, quit)");
}

}  // namespace

Result<Script> Script::Parse(std::string_view text, std::string name) {
    Script script;
    script.name = std::move(name);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
    int number = 0;
    // The <= lets a last line without a newline be read, with end cut to the text size. For "a\nb"
    // the lines start at 0 and 2, then pos becomes 4 and the loop ends.
    for (size_t pos = 0; pos <= text.size();) {
        ++number;
        size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Skipped lines have already been counted, so the numbers agree with an editor. A '#'
        // later in a line is ordinary text.
        if (line.empty() || line.front() == '#') continue;
        Result<ScriptCommand> c = ParseLine(line);
        if (!c) return Fail(script.name + ":" + std::to_string(number) + ": " + std::string(line) + "\n  " + c.Error());
        c->line = number;
        script.commands.push_back(std::move(*c));
    }
    return script;
}

Result<Script> Script::Load(const std::string& path) {
    // Binary mode leaves the bytes as they are; Parse deals with the byte-order mark and '\r'
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path + ": cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return Fail(path + ": cannot read the file");
    return Parse(text.str(), path);
}

}  // namespace ludo
