#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sdl/SdlBackend.h"

namespace ludo::sdltest {

// No display and no sound device are needed: SDL's offscreen and dummy drivers stand in, unless the
// caller chose others.
inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("ludo_sdl_tests_" + std::to_string(getpid())) / name;
    std::filesystem::create_directories(dir);
    return dir;
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// A captured frame read back from its PNG file.
class Frame {
public:
    explicit Frame(const std::string& png) {
        if (SDL_Surface* s = IMG_Load(png.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Frame() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    bool Ok() const { return surface_ != nullptr; }
    int Width() const { return surface_ ? surface_->w : 0; }
    int Height() const { return surface_ ? surface_->h : 0; }
    Rgba At(int x, int y) const {
        if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
        uint32_t p = row[x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff),
                static_cast<int>(p >> 24)};
    }
    // Pixels in the rectangle for which pred holds.
    template <class Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace ludo::sdltest
