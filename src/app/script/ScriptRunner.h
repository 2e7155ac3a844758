#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "app/script/Script.h"
#include "engine/Math.h"

namespace ludo {

class Engine;
class ScriptScene;

// What a script presses and types, sent the way the program's own input arrives (on the desktop:
// SDL's event queue, so the backend reads it like a real mouse and keyboard).
class ScriptInput {
public:
    virtual ~ScriptInput() = default;
    // Pixels of the engine's screen per screen point (window coordinates, what a mouse reports).
    virtual Vector2 PixelsPerPoint() const { return {1, 1}; }
    virtual void PointerDown(Vector2 px) = 0;
    virtual void PointerUp(Vector2 px) = 0;
    // name: one of the key names Script accepts ("Escape", "Return", ..., "a", "7").
    virtual void Key(std::string_view name, bool down) = 0;
    virtual void Text(std::string_view utf8) = 0;
};

// The machine's own time, which `pace real` keeps frames to: a script nobody watches runs the
// program on a clock of its own that is far ahead of it.
class ScriptWallClock {
public:
    virtual ~ScriptWallClock() = default;
    virtual double Now() const = 0;  // seconds, from any start
    virtual void Sleep(double seconds) = 0;
    static ScriptWallClock& System();
};

// Runs a script against a running program:
//
//   ScriptRunner runner(engine, input, [&] { clock.Advance(1.0 / 60); engine.Tick(); }, std::cerr);
//   return runner.Run(*Script::Load("check.txt"));
//
// `frame` runs one frame of the program: time moves on, Engine::Tick runs, and whatever the program
// does after each frame. A tap presses in one frame and lets go in the next, as a quick click does;
// a key likewise. Waits count the engine's time, so they last as long in game time whether frames
// are paced to real time or not; after `pace real` the runner itself waits after each frame until the
// wall clock has moved on as far as game time did.
class ScriptRunner {
public:
    ScriptRunner(Engine& engine, ScriptInput& input, std::function<void()> frame, std::ostream& errors,
                 ScriptWallClock& wall = ScriptWallClock::System());

    // The commands in order: 0 at the end or at `quit`; 1 at the first that fails, which is reported
    // on `errors` with its line, the line itself, why, and the texts shown at that moment.
    int Run(const Script& script);

private:
    Result<> Execute(const ScriptCommand& c, bool* quit);
    Result<> Tap(std::string_view path, int nth);
    Result<> TapAt(Vector2 points);
    Result<> Until(const std::string& text, double seconds);
    Result<> UntilShown(const std::string& path, double seconds);
    Result<> Shot(const std::string& file);
    Result<> Dump(const std::string& file);
    void Press(Vector2 px);
    void Frame();
    bool Shows(const std::string& text) const;
    bool ShowsNode(const std::string& path) const;
    void Report(const Script& script, const ScriptCommand& c, const std::string& why);

    Engine& engine_;
    ScriptInput& input_;
    std::function<void()> frame_;
    std::ostream& errors_;
    ScriptWallClock& wall_;
    bool paced_ = false;
    double pacedGame_ = 0;  // game time and wall time at `pace real`
    double pacedWall_ = 0;
};

}  // namespace ludo
