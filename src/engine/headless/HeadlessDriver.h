#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"
#include "foundation/time/TimeSource.h"

namespace ludo {

// Runs an engine on the headless backend with manual time, for behaviour tests: the clock moves only
// when the driver steps, so thousands of frames of game time run without sleeping. The driver installs
// its clocks and random source as the process-wide ones for its lifetime (the newest driver wins).
//
//   HeadlessDriver d;                    // 1080 x 1920 screen, 60 frames a second
//   Node* b = d.GetEngine().CreateNode("Button");
//   ...
//   d.Tap("Button");                     // press and release at the node's centre, one frame
//   d.RunFor(0.7);                       // 42 frames
//   EXPECT_EQ(d.TextOf("Dice/Value"), "6");
class HeadlessDriver {
public:
    explicit HeadlessDriver(int width = 1080, int height = 1920, uint64_t seed = 1);
    ~HeadlessDriver();

    Engine& GetEngine() { return *engine_; }
    HeadlessBackend& Backend() { return backend_; }
    ManualClock& Clock() { return clock_; }
    ManualUnixClock& Unix() { return unix_; }
    SeededRandom& Random() { return random_; }

    void SetFps(double fps) { frameTime_ = fps > 0 ? 1.0 / fps : frameTime_; }
    double FrameTime() const { return frameTime_; }
    // Runs `frames` frames of FrameTime() seconds each (the Unix clock moves along).
    void Step(int frames = 1);
    // One frame of exactly `seconds`.
    void StepSeconds(double seconds);
    // Frames until `seconds` of game time have passed (the last frame is shortened to land exactly).
    void RunFor(double seconds);
    // Frames until pred holds (checked before each frame) or `timeout` seconds passed; true if it held.
    bool RunUntil(const std::function<bool()>& pred, double timeout);

    // --- input (each runs one frame so the engine sees it)
    bool Tap(std::string_view path);          // false when the node is missing or not shown
    bool Tap(Node* node);
    void TapAt(Vector2 screenPx);
    void Drag(Vector2 fromPx, Vector2 toPx, int steps = 5);
    void PressKey(Key key, bool shift = false);  // down and up within one frame
    void Compose(std::string_view utf8);      // an input method's composition so far ("" ends it)
    void PressBack() { PressKey(Key::Back); }
    void TypeText(std::string_view utf8);
    void SetAcceleration(Vector3 g);
    // A shake that leaves the vertical reading at `verticalG` (the game compares readings).
    void Shake(float verticalG) { SetAcceleration({0, verticalG, 0}); }
    void LoseFocus();
    void GainFocus();
    void Resize(int width, int height);
    void RequestQuit();

    // --- reading the scene (paths from the root)
    Node* Find(std::string_view path) const;
    bool Exists(std::string_view path) const { return Find(path) != nullptr; }
    bool IsShown(std::string_view path) const;  // active in hierarchy
    std::optional<std::string> TextOf(std::string_view path) const;
    std::optional<std::string> SpriteOf(std::string_view path) const;  // "Atlas:sprite", or the picture file
    std::optional<float> FillOf(std::string_view path) const;
    std::optional<Color> ColorOf(std::string_view path) const;
    std::optional<Vector3> WorldPositionOf(std::string_view path) const;
    // Screen pixel at the centre of a node's rectangle.
    std::optional<Vector2> ScreenPointOf(std::string_view path) const;
    // What a tap at the node's centre would hit.
    Node* HitAt(std::string_view path);
    // The scene as indented lines: name, [off] when inactive, component kinds, texts and sprites.
    // For failure messages of tests.
    std::string Dump(std::string_view path = "") const;

private:
    // A bare event of `type`, then one frame for it to take effect.
    void InjectAndStep(InputEventType type);
    void InjectTextAndStep(InputEventType type, std::string_view utf8);

    HeadlessBackend backend_;
    ManualClock clock_;
    ManualUnixClock unix_;
    SeededRandom random_;
    // The sources that were installed before this driver; put back when it goes (drivers may nest).
    MonotonicClock* prevClock_;
    UnixClock* prevUnix_;
    RandomSource* prevRandom_;
    std::unique_ptr<Engine> engine_;
    double frameTime_ = 1.0 / 60;
};

}  // namespace ludo
