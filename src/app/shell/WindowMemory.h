#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/sdl/SdlBackend.h"

namespace ludo {

// The desktop window's size and place, kept in the settings of the data folder between runs, as
// "x,y,width,height" in screen points under `kKey`.
struct WindowMemory {
    static constexpr std::string_view kKey = "DesktopWindow";

    static std::string Format(const WindowPlace& place);
    // Nothing for text that is not four whole numbers with a size of at least 64 x 64.
    static std::optional<WindowPlace> Parse(std::string_view text);

    static std::optional<WindowPlace> Load();
    // Best effort: a settings file that cannot be written costs the place, never the exit.
    static void Save(const WindowPlace& place);
};

}  // namespace ludo
