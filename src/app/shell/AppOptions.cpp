/*
 * Turns the argument list into an AppOptions, or into a message about the first argument that is
 * wrong. Parse goes through the list once from left to right, letting an option consume the
 * argument after it, and the small parsers above it check numbers, sizes and insets. A repeated
 * option overwrites its earlier value. Limits that involve two options are checked after the loop,
 * since their order is free.
 */
#include "app/shell/AppOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace ludo {
namespace {

// The whole text must be a number: strtod stops at the first character it can't use, so "12px"
// leaves end on "p" and fails. The finite check refuses "inf", "nan" and values too large for a
// double, such as "1e999". `out` may be written even when the result is false.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Splits at the first x, so "540x960" gives 540 and 960. w and h are written only on success.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    double dw = 0, dh = 0;
    if (!ParseNumber(text.substr(0, x), dw) || !ParseNumber(text.substr(x + 1), dh)) return false;
    // The range is checked before the casts below, so the values fit an int. Comparing with floor
    // refuses fractions such as 540.5, while "1e3" passes as 1000.
    if (dw < 64 || dh < 64 || dw > 16384 || dh > 16384 || dw != std::floor(dw) || dh != std::floor(dh)) return false;
    w = static_cast<int>(dw);
    h = static_cast<int>(dh);
    return true;
}

// "L,T,R,B": four whole numbers of screen points, none negative.
bool ParseInsets(const std::string& text, ScreenInsets& out) {
    int values[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',', start);
        // The first three numbers must be followed by a comma and the fourth must not. "0,44,0"
        // fails at the third number, "0,44,0,34,5" at the fourth.
        if ((i < 3) != (comma != std::string::npos)) return false;
        double v = 0;
        // An empty part, as in "0,,0,34", is refused by ParseNumber.
        if (!ParseNumber(text.substr(start, i < 3 ? comma - start : std::string::npos), v)) return false;
        if (v < 0 || v > 16384 || v != std::floor(v)) return false;
        values[i] = static_cast<int>(v);
        // After the fourth number, comma is npos and this wraps to 0, which is harmless because
        // the loop ends there.
        start = comma + 1;
    }
    // Assigned only once all four have passed, so a failure leaves `out` as it was.
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

}  // namespace

// Only dataDir is filled in at run time; the defaults and limits quoted here are plain text and
// don't follow changes made in Parse or AppOptions.
std::string AppOptions::Usage(const std::string& dataDir) {
    return "Usage: ludo [options]\n"
           "  --size WxH              window size in screen points (default: the size the window was left at,\n"
           "                          at first 85% of the screen's height in the phone's shape)\n"
           "  --safe-area L,T,R,B     act as a phone whose safe area leaves out that many screen points at the\n"
           "                          left, top, right and bottom edges (a notch, a home bar)\n"
           "  --data DIR              folder for settings, caches and the log (default " + dataDir + "); a\n"
           "                          second ludo running on it is another player, in DIR/player-2\n"
           "  --screenshot FILE.png   save a frame as PNG and exit (works without a display)\n"
           "  --after SECONDS         how long the program runs before that frame (default 1)\n"
           "  --ai N | --local N      open a game against the computer / pass-and-play at once (2 to 4 players)\n"
           "  --color C               the local player's colour in that game (0 red, 1 green, 2 yellow, 3 blue)\n"
           "  --autoplay              the local seats play by themselves\n"
           "  --script FILE           run driven by the commands in FILE (tap, key, type, wait, until, expect,\n"
           "                          shot, dump, quit; see the README); fast and unseen without a display\n"
           "  --lang en|zh|zht        interface language: English, Simplified or Traditional Chinese (kept for\n"
           "                          later starts, as the settings' language switch does)\n"
           "  --sample                the engine's sample screen instead of the game\n"
           "  --server ws://HOST:PORT/  the game server to play on (default: the one on this machine, started\n"
           "                          inside this program when none is running)\n"
           "  --lan                   let players on other machines of the network join the game server this\n"
           "                          program starts (it takes only this machine's players otherwise)\n"
           "  --verbose               print every log line here, not only errors\n"
           "  --help                  show this text\n"
           "The full log is kept in DIR/ludo.log (older parts in ludo.log.1 and ludo.log.2, 1 MB each).\n"
           "Keys: Escape = back, F2 or S = shake the phone.\n";
}

Result<AppOptions> AppOptions::Parse(const std::vector<std::string>& args) {
    AppOptions o;
    auto fail = [](const std::string& why) -> Result<AppOptions> { return Fail(why); };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on, so the loop does not read the value as an option of its own. The next
        // argument is taken whatever it looks like: "--after -1" fails on its range, not as an
        // unknown argument. At the end of the list it returns false and leaves `out` alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Parsing goes on after --help, so a wrong argument behind it still makes the whole call
        // fail.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--after") {
            // The number goes straight into o.after before its range is checked. That does no
            // harm, as a failure returns the message and drops `o`.
            if (!value(v) || !ParseNumber(v, o.after) || o.after < 0 || o.after > 3600)
                return fail("--after needs a number of seconds between 0 and 3600");
        } else if (a == "--safe-area") {
            if (!value(v) || !ParseInsets(v, o.safeArea))
                return fail("--safe-area needs four whole numbers of points L,T,R,B, for example 0,44,0,34");
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) return fail("--size needs WxH, for example 540x960");
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.script = v;
        } else if (a == "--lang") {
            if (!value(v) || (v != "en" && v != "zh" && v != "zht")) return fail("--lang needs en, zh or zht");
            o.lang = v;
        } else if (a == "--sample") {
            o.sample = true;
        } else if (a == "--lan") {
            o.lan = true;
        } else if (a == "--server") {
            if (!value(v) || v.size() <= 5 || !std::equal(v.begin(), v.begin() + 5, "ws://", [](char x, char y) {
                    return std::tolower(static_cast<unsigned char>(x)) == y;
                }))
                return fail("--server needs a ws:// address, for example ws://192.168.1.20:10020/");
            o.server = v;
        } else if (a == "--data") {
            if (!value(v) || v.empty()) return fail("--data needs a folder");
            o.dataDir = v;
        } else {
            // Options are compared as whole arguments, so "--size=540x960" ends up here too.
            return fail("unknown argument: " + a);
        }
    }
    // Checked once every option is read (--size may come after --safe-area); a window of the
    // remembered size, or one resized later, gets an empty safe area rather than a negative one.
    if (o.width > 0 && (o.safeArea.left + o.safeArea.right >= o.width || o.safeArea.top + o.safeArea.bottom >= o.height))
        return fail("--safe-area leaves no screen: the insets must be smaller than the window");
    // For a given size, at least one point is left each way: 540x960 with 0,44,0,34 keeps 882
    // points of height, while top and bottom insets of 480 each add up to 960 and are refused
    // above.
    return o;
}

}  // namespace ludo
