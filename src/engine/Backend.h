#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace ludo {

class Atlas;

// ---------------------------------------------------------------- screen

struct ScreenInfo {
    int width = 1080;   // pixels
    int height = 1920;
    float dpi = 160;
    Rect safeArea{0, 0, 1080, 1920};  // pixels, origin bottom-left (y up), like the layout
};

// Bands at the screen's edges kept out of the safe area (a notch, rounded corners, a home bar).
struct ScreenInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const ScreenInsets&) const = default;
};

// ---------------------------------------------------------------- input events (backend -> engine)

enum class Key { None, Back, Enter, Backspace, Delete, Left, Right, Home, End, Tab, Up, Down, Space };

enum class InputEventType {
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    Text,          // UTF-8 text typed into the focused field
    Composition,   // an input method's text being composed (not yet typed); empty when it ends
    Acceleration,  // a new accelerometer reading, in g
    FocusLost,     // the application goes to the background / is minimised
    FocusGained,
    Resize,        // the screen size or safe area changed: the engine reads GetScreen() again
    Quit,          // the user asked to close the program
    Wheel,         // the mouse wheel turned: `wheel` notches, positive away from the user
};

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    Vector2 position;  // pointer events: screen pixels, origin top-left, y down
    int pointerId = 0;
    Key key = Key::None;
    bool shift = false;  // key events: Shift was held
    std::string text;
    Vector3 acceleration;
    float wheel = 0;
};

// ---------------------------------------------------------------- draw list (engine -> backend)

enum class DrawKind { Sprite, Text, Rect };
enum class FillMethod { None, Radial360, Horizontal, Vertical };
// Text alignment inside its rectangle: a 3x3 grid.
enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// One thing to draw. All geometry is in screen pixels (origin top-left, y down). The quad is a
// `size` rectangle centred on `center`, turned clockwise on screen by `rotation` degrees, mirrored by
// flipX / flipY (negative scales).
struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    Vector2 center;
    Vector2 size;
    float rotation = 0;
    bool flipX = false, flipY = false;
    Color color;          // tint with the inherited opacity already multiplied into a
    bool grey = false;    // draw desaturated (disabled look)
    bool clip = false;    // when set, draw only inside clipRect
    Rect clipRect;        // screen pixels, top-left origin
    // Sprite
    const Atlas* atlas = nullptr;  // its ImagePath() names the picture file
    Rect spriteRect;               // in atlas pixels, top-left origin
    // Instead of an atlas: a whole picture file (downloaded avatars, generated codes), atlas null.
    std::string_view pictureFile;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;          // 0..1 of the sprite shown
    bool fillClockwise = true;     // radial fill: grows clockwise from the top
    // Text (UTF-8; valid until the Render call returns)
    std::string_view text;
    float fontSize = 0;    // pixels
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = false;     // wrap at size.x
    float lineSpacing = 1;
};

// Built again every frame into the same storage (no allocation once warm).
struct DrawList {
    std::vector<DrawCommand> commands;
    Color clearColor = Color::Black();
    void Clear() { commands.clear(); }
};

// ---------------------------------------------------------------- audio

struct AudioClip {
    std::string path;  // resource path, e.g. "Audio/click"
    std::string file;  // resolved file on disk
};

// ---------------------------------------------------------------- the backend

// What a platform layer provides to the engine: a window or nothing (headless), input, text measuring,
// drawing of the engine's draw list, screen capture and clip playback. Called on the frame loop only.
class Backend {
public:
    virtual ~Backend() = default;

    virtual ScreenInfo GetScreen() const = 0;
    // Appends what happened since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Size of UTF-8 text drawn at fontSize (same unit in and out). wrapWidth > 0 wraps lines there.
    virtual Vector2 MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) = 0;
    // Draws one frame.
    virtual void Render(const DrawList& list) = 0;
    // False when Render does not look at the list (headless runs): the engine then builds it only
    // when someone asks for it (Engine::LastDrawList).
    virtual bool NeedsDrawList() const { return true; }
    // Starts readying a picture file for drawing ahead of its first draw (off the frame loop where the
    // backend can), so a screen built ahead opens without the load; nothing where pictures are not
    // loaded on first draw.
    virtual void PreloadPicture(const std::string& file) {}
    // Writes the next rendered frame to a PNG file; false when it cannot be done at all.
    virtual bool CaptureScreen(const std::string& pngPath) = 0;
    // Text entry is wanted (an input field has focus) or not.
    virtual void SetTextInput(bool active) {}
    // Where the field that takes text is on screen (pixels, top-left origin): an input method shows
    // its candidates next to it.
    virtual void SetTextInputArea(Rect screenPx) {}

    // Starts a clip; returns a voice id > 0, or 0 when it cannot play.
    virtual int PlayClip(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void StopVoice(int voice) = 0;
    virtual void SetVoiceVolume(int voice, float volume) = 0;
    virtual bool IsVoicePlaying(int voice) const = 0;
};

}  // namespace ludo
