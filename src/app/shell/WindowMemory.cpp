/*
 * Turns a window place into text and back, and keeps that text in the player settings.
 */
#include "app/shell/WindowMemory.h"

#include <charconv>

#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"

namespace ludo {

std::string WindowMemory::Format(const WindowPlace& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) + "," + std::to_string(p.height);
}

std::optional<WindowPlace> WindowMemory::Parse(std::string_view text) {
    int v[4];
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        // from_chars accepts a minus sign but no leading space or plus, so a negative x or y can
        // be read back.
        auto [next, ec] = std::from_chars(at, end, v[i]);
        if (ec != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    // Text after the fourth number is refused, and so is a side outside 64 to 16384; x and y have
    // no limits. "-8,30,1280,720" passes, "0,0,1280,720," does not.
    if (at != end || v[2] < 64 || v[3] < 64 || v[2] > 16384 || v[3] > 16384) return std::nullopt;
    return WindowPlace{v[0], v[1], v[2], v[3]};
}

std::optional<WindowPlace> WindowMemory::Load() { return Parse(PlayerPrefs::GetString(kKey)); }

void WindowMemory::Save(const WindowPlace& place) {
    try {
        PlayerPrefs::SetString(kKey, Format(place));
    } catch (const PrefsWriteError&) {
        Log::Error("[App] the window's place could not be kept");
    }
}

}  // namespace ludo
