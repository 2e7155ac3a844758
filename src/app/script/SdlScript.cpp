/*
 * Plays a script through SDL: ScriptRunner calls the input class, which pushes mouse, key and text
 * events onto SDL's queue, and calls the frame function, which runs the program once and handles
 * time. Events are only queued here, so the program sees them when it next reads the queue.
 * Positions come in as screen pixels and leave as window points.
 */
#include "app/script/SdlScript.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/script/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

constexpr double kFrame = 1.0 / 60;

// The program's one window (SDL numbers windows from 1 as they are made).
SDL_Window* ProgramWindow() {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

class SdlScriptInput : public ScriptInput {
public:
    // The window is looked up once, so it must exist by now. Without one, the scale is 1 and
    // events carry window ID 0.
    explicit SdlScriptInput(Engine& engine) : engine_(engine), window_(ProgramWindow()) {}

    // A screen 1080 pixels wide in a window of 540 points gives 2. A window size of 0 gives 1
    // instead of a division by zero.
    Vector2 PixelsPerPoint() const override {
        int ww = 0, wh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        const ScreenInfo& s = engine_.Screen();
        return {ww > 0 ? static_cast<float>(s.width) / static_cast<float>(ww) : 1.f,
                wh > 0 ? static_cast<float>(s.height) / static_cast<float>(wh) : 1.f};
    }

    // The motion goes first, so the pointer is already in place when the button goes down.
    void PointerDown(Vector2 px) override {
        Move(px);
        Button(SDL_MOUSEBUTTONDOWN, px);
    }
    void PointerUp(Vector2 px) override { Button(SDL_MOUSEBUTTONUP, px); }

    void Key(std::string_view name, bool down) override {
        // "Shift+a" becomes the key "a" with the shift modifier set; no separate event is sent for
        // Shift itself.
        constexpr std::string_view kShift = "Shift+";
        const bool shift = name.substr(0, kShift.size()) == kShift;
        if (shift) name.remove_prefix(kShift.size());
        // The copy is needed because a string_view need not end in a null byte, which SDL expects.
        SDL_Keycode key = SDL_GetKeyFromName(std::string(name).c_str());
        if (key == SDLK_UNKNOWN) return;
        SDL_Event e{};
        e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
        // A real keyboard types the character too while a text field listens.
        if (down && SDL_IsTextInputActive() && (name.size() == 1 || name == "Space")) Text(name.size() == 1 ? name : " ");
    }

    void Text(std::string_view utf8) override {
        // SDL carries at most 31 bytes an event: split between characters.
        while (!utf8.empty()) {
            // Steps back while the cut would fall on a UTF-8 continuation byte. With 40 bytes of
            // three-byte characters, n starts at 31, inside the eleventh character, and drops to
            // 30, so ten whole ones go out.
            size_t n = std::min<size_t>(utf8.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
            while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
            // Only bytes that are not valid UTF-8 bring n to 0. Cutting anywhere then keeps the
            // loop moving, as it would otherwise never end.
            if (n == 0) n = std::min<size_t>(utf8.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
            SDL_Event e{};
            e.text.type = SDL_TEXTINPUT;
            e.text.windowID = WindowId();
            // The event was zeroed, and n is at most one less than the array, so the text stays
            // null-terminated.
            std::memcpy(e.text.text, utf8.data(), n);
            SDL_PushEvent(&e);
            utf8.remove_prefix(n);
        }
    }

private:
    Uint32 WindowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

    // Screen pixels to the window points a mouse reports (the backend scales them back).
    void ToPoints(Vector2 px, Sint32* x, Sint32* y) const {
        Vector2 k = PixelsPerPoint();
        *x = static_cast<Sint32>(std::lround(px.x / k.x));
        *y = static_cast<Sint32>(std::lround(px.y / k.y));
    }

    void Move(Vector2 px) {
        SDL_Event e{};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        ToPoints(px, &e.motion.x, &e.motion.y);
        SDL_PushEvent(&e);
    }

    void Button(Uint32 type, Vector2 px) {
        SDL_Event e{};
        e.button.type = type;
        e.button.windowID = WindowId();
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        ToPoints(px, &e.button.x, &e.button.y);
        SDL_PushEvent(&e);
    }

    Engine& engine_;
    SDL_Window* window_;
};

}  // namespace

bool ScriptRunsOffscreen() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not set, and the backend's choice decides.
    std::string driver = chosen && *chosen ? chosen : SdlBackend::PrepareVideoDriver();
    return driver == "offscreen" || driver == "dummy";
}

int RunScriptOnSdl(const Script& script, Engine& engine, ManualClock* clock, const std::function<void()>& programFrame,
                   std::ostream& errors) {
    SdlScriptInput input(engine);
    auto frame = [&] {
        // Time moves before the program's frame, so that frame already sees the new time, and
        // nothing waits.
        if (clock) {
            clock->Advance(kFrame);
            programFrame();
            return;
        }
        MonotonicClock& real = TimeSources::Clock();
        double start = real.Now();
        programFrame();
        double spent = real.Now() - start;
        // Only the rest of the frame is waited for, cut to whole milliseconds: after 5 ms of work,
        // 11.67 ms remain and the delay is 11. A frame that ran over gets no delay, and the lost
        // time is not made up later.
        if (spent < kFrame) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000));
    };
    return ScriptRunner(engine, input, frame, errors).Run(script);
}

}  // namespace ludo
