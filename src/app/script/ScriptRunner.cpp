/*
 * Plays a parsed script against the running engine. Run takes the commands in order, and Execute
 * turns each into input, frames or a look at what is shown. Time limits count engine time, which
 * moves on as Frame calls the supplied frame function; the wall clock matters only after "pace
 * real". What is shown is read from a ScriptScene built anew for each look. The first failure ends
 * the run and is reported with the texts then on the screen.
 */
#include "app/script/ScriptRunner.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/script/ScriptScene.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace ludo {
namespace {

// Keeps a message on one line by writing a line break as \n. ParseText does not turn that back
// into a break, so a text copied from a report into a script will not match there.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') out += std::string("\\") + c;
        else out += c;
    }
    return out + "\"";
}

// Stream formatting gives "10 s" or "1.5 s", where std::to_string would add trailing zeros.
std::string Seconds(double s) {
    std::ostringstream o;
    o << s << " s";
    return o.str();
}

class SystemWallClock : public ScriptWallClock {
public:
    // A steady clock, so that setting the system time does not disturb the pace. Only differences
    // between two readings mean anything.
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

}  // namespace

ScriptWallClock& ScriptWallClock::System() {
    static SystemWallClock clock;
    return clock;
}

// The frame function must advance the engine's time: the waiting loops end on that time or on
// ShouldQuit, so without it they could run forever.
ScriptRunner::ScriptRunner(Engine& engine, ScriptInput& input, std::function<void()> frame, std::ostream& errors,
                           ScriptWallClock& wall)
    : engine_(engine), input_(input), frame_(std::move(frame)), errors_(errors), wall_(wall) {}

// Returns 0 when the commands are done or "quit" is reached, and 1 at the first failure, after
// which no further command runs.
int ScriptRunner::Run(const Script& script) {
    // The first screen is built but not laid out until it has had a frame, and the start-up may take
    // a few frames more: the script begins once something shows a text (a few seconds at most), so a
    // first line may tap the first screen at once.
    if (engine_.FrameCount() == 0) Frame();
    // Reaching this limit is no error: the script starts anyway, and its own commands report what
    // they miss.
    double until = engine_.Time() + 5;
    while (engine_.Time() < until && !engine_.ShouldQuit() && ScriptScene(engine_).Texts().empty()) Frame();
    for (const ScriptCommand& c : script.commands) {
        bool quit = false;
        Result<> done = Execute(c, &quit);
        if (!done) {
            Report(script, c, done.Error());
            return 1;
        }
        if (quit) break;
    }
    return 0;
}

Result<> ScriptRunner::Execute(const ScriptCommand& c, bool* quit) {
    // Comes before the ShouldQuit test, so a script whose last tap closed the program may still
    // end with "quit".
    if (c.verb == ScriptVerb::Quit) {
        *quit = true;
        return {};
    }
    if (engine_.ShouldQuit()) return Fail("the program has ended");
    switch (c.verb) {
        case ScriptVerb::Tap: return Tap(c.arg, c.nth);
        case ScriptVerb::TryTap:
            (void)Tap(c.arg, c.nth);  // what could not be tapped is not pressed
            return {};
        case ScriptVerb::TapAt: return TapAt(c.point);
        case ScriptVerb::Key:
            // Press and release each get a frame of their own, so the program sees the key held
            // down before it is let go.
            input_.Key(c.arg, true);
            Frame();
            input_.Key(c.arg, false);
            Frame();
            return {};
        case ScriptVerb::Type:
            if (!engine_.Focused()) return Fail("no input field has the focus (tap one first)");
            input_.Text(c.arg);
            Frame();
            return {};
        case ScriptVerb::Wait: {
            // The small slack in the loop absorbs rounding in summed frame times. With frames of
            // 1/60 s, "wait 1.5" should take 90 frames, and a sum a hair below 1.5 must not cost
            // one more. If the program quits meanwhile, the wait itself succeeds and the next
            // command fails, unless that is "quit".
            double end = engine_.Time() + c.seconds;
            while (engine_.Time() < end - 1e-9 && !engine_.ShouldQuit()) Frame();
            return {};
        }
        case ScriptVerb::Pace:
            // Each pace line sets new starting points for both clocks, so time spent at "fast" is
            // not made up by sleeping after a later "pace real".
            paced_ = c.arg == "real";
            pacedGame_ = engine_.Time();
            pacedWall_ = wall_.Now();
            return {};
        case ScriptVerb::Until: return Until(c.arg, c.seconds);
        case ScriptVerb::UntilShown: return UntilShown(c.arg, c.seconds);
        case ScriptVerb::Expect:
            if (!Shows(c.arg)) return Fail("no shown text contains " + Quoted(c.arg));
            return {};
        case ScriptVerb::ExpectNo:
            if (Shows(c.arg)) return Fail("a shown text contains " + Quoted(c.arg));
            return {};
        case ScriptVerb::Shot: return Shot(c.arg);
        case ScriptVerb::Dump: return Dump(c.arg);
        case ScriptVerb::Quit: break;
    }
    return {};
}

// Checks that the node is found, is enabled and can be reached at its centre before anything is
// pressed, so a failed tap sends no input and runs no frame. TryTap depends on this when it drops
// the error.
Result<> ScriptRunner::Tap(std::string_view path, int nth) {
    ScriptScene scene(engine_);
    Result<const ShownNode*> found = scene.Find(path, nth);
    if (!found) return Fail(found.Error());
    const ShownNode& shown = **found;
    if (!shown.enabled) return Fail(shown.path + " is shown but not enabled");
    Node* node = shown.node;
    Vector2 centre = engine_.WorldToScreen(node->WorldMatrix().Apply(node->LocalRect().Center()));
    // Tell a tap that cannot reach the node from one that does nothing once it lands.
    Node* top = engine_.HitTest(centre);
    if (!top) return Fail("nothing at the centre of " + shown.path + " takes a tap");
    // The hit may be a part inside the node, such as a button's label, or a parent that takes taps
    // for it. A hit outside that line means another node lies on top.
    if (!top->IsChildOf(node) && !node->IsChildOf(top)) {
        std::string over = top->Path();
        // Cuts the root's name and the slash after it, so "Root/Board/Dice" would read
        // "Board/Dice", as script paths do.
        over.erase(0, engine_.Root().Name().size() + 1);
        return Fail(shown.path + " is covered by " + over);
    }
    Press(centre);
    return {};
}

Result<> ScriptRunner::TapAt(Vector2 points) {
    Vector2 k = input_.PixelsPerPoint();
    // Scripts give points while the engine's screen size is in pixels: at 2 pixels per point, "270
    // 480" becomes 540, 960. Negative values were refused by the parser, so only the far edges are
    // checked.
    Vector2 px{points.x * k.x, points.y * k.y};
    const ScreenInfo& s = engine_.Screen();
    if (px.x > static_cast<float>(s.width) || px.y > static_cast<float>(s.height)) {
        std::ostringstream o;
        o << "the point is outside the window (" << static_cast<float>(s.width) / k.x << " x "
          << static_cast<float>(s.height) / k.y << " points)";
        return Fail(o.str());
    }
    Press(px);
    return {};
}

// Looks before running a frame, so a text already on the screen succeeds at once, even with a
// limit of 0. The text is tested before ShouldQuit, so one shown in the program's last frame still
// counts.
Result<> ScriptRunner::Until(const std::string& text, double seconds) {
    double end = engine_.Time() + seconds;
    while (!Shows(text)) {
        if (engine_.ShouldQuit()) return Fail("the program ended before a shown text contained " + Quoted(text));
        if (engine_.Time() >= end - 1e-9) return Fail("no shown text contained " + Quoted(text) + " within " + Seconds(seconds));
        Frame();
    }
    return {};
}

// Works like Until, but one matching node is enough: unlike Tap, it does not ask whether the node
// is enabled.
Result<> ScriptRunner::UntilShown(const std::string& path, double seconds) {
    double end = engine_.Time() + seconds;
    while (!ShowsNode(path)) {
        if (engine_.ShouldQuit()) return Fail("the program ended before " + path + " was shown");
        if (engine_.Time() >= end - 1e-9) return Fail("no node " + path + " was shown within " + Seconds(seconds));
        Frame();
    }
    return {};
}

Result<> ScriptRunner::Shot(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);  // a picture left from an earlier run must not pass for this one
    if (!engine_.CaptureScreenshot(file)) return Fail("this program cannot save its frames");
    // The capture call only places the request; the picture is looked for after this frame has
    // run.
    Frame();
    if (!std::filesystem::exists(file, ec)) return Fail("no picture was written to " + file + " (see the log)");
    return {};
}

Result<> ScriptRunner::Dump(const std::string& file) {
    std::string json = ScriptScene(engine_).ToJson(input_.PixelsPerPoint());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << json << '\n';
    // Closed before the test, so that a failure while flushing the last bytes is noticed too. A
    // file that could not be opened also ends up here.
    out.close();
    if (!out) return Fail("cannot write " + file);
    return {};
}

// Takes pixels. Down and up go into separate frames, so a tap costs two frames and the release has
// been handled on return.
void ScriptRunner::Press(Vector2 px) {
    input_.PointerDown(px);
    Frame();
    input_.PointerUp(px);
    Frame();
}

void ScriptRunner::Frame() {
    frame_();
    if (!paced_) return;
    // Measured from the `pace` line, not frame by frame: a slow frame is made up by the next ones
    // not waiting, so game time stays level with real time as long as the machine keeps up.
    double ahead = (engine_.Time() - pacedGame_) - (wall_.Now() - pacedWall_);
    // Suppose the pace line was at game time 10 and wall time 100. At game 10.5 and wall 100.3 the
    // game is 0.2 s ahead and sleeps that long; at wall 100.6 it is behind and goes straight on.
    if (ahead > 0) wall_.Sleep(ahead);
}

// The match is case-sensitive and within a single node's text, so words spread over two labels are
// not found together.
bool ScriptRunner::Shows(const std::string& text) const {
    ScriptScene scene(engine_);
    for (const ShownNode* n : scene.Texts())
        if (n->text.find(text) != std::string::npos) return true;
    return false;
}

bool ScriptRunner::ShowsNode(const std::string& path) const {
    ScriptScene scene(engine_);
    for (const ShownNode& n : scene.Nodes())
        if (ScriptScene::PathMatches(n.path, path)) return true;
    return false;
}

// Writes the place, the line as written and the reason, then the shown texts with their paths,
// which tell on which screen the script stopped.
void ScriptRunner::Report(const Script& script, const ScriptCommand& c, const std::string& why) {
    errors_ << "ludo: " << script.name << ":" << c.line << ": " << c.source << "\n  " << why << "\n";
    ScriptScene scene(engine_);
    std::vector<const ShownNode*> texts = scene.Texts();
    if (texts.empty()) {
        errors_ << "  no text is shown\n";
        return;
    }
    errors_ << "  shown texts:\n";
    for (const ShownNode* n : texts) errors_ << "    " << Quoted(n->text) << "  " << n->path << "\n";
    errors_.flush();
}

}  // namespace ludo
