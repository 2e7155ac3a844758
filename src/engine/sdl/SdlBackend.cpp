/*
 * Opens an SDL window, turns SDL events into input events and draws lists of sprites, texts and
 * rectangles. Render collects decoded pictures, asks the decoder for missing ones, and then draws,
 * saves a requested capture and presents. Textures are cached by file in textures_, while scaled_
 * and greyParts_ hold smaller copies that are trimmed by age and size. In software mode part of
 * the drawing goes straight to the window surface through target_, so renderer work queued before
 * it has to be flushed first to keep the drawing order; rendererPending_ tracks that.
 */
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/Resources.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlText.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

constexpr float kShakeG = 1.2f;  // one simulated shake moves the reading by more than a real shake threshold

// Maps 0..1 to 0..255 with rounding and clamps what lies outside: 0.5 gives 128, 1.2 gives 255 and
// a negative value gives 0.
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.f), 0L, 255L)); }

SDL_RendererFlip Flip(const DrawCommand& c) {
    int f = SDL_FLIP_NONE;
    if (c.flipX) f |= SDL_FLIP_HORIZONTAL;
    if (c.flipY) f |= SDL_FLIP_VERTICAL;
    return static_cast<SDL_RendererFlip>(f);
}

// A point given in the quad's own frame (origin at its centre, y down, before turning) on screen.
SDL_FPoint Turn(const DrawCommand& c, float x, float y) {
    // With y growing downwards a positive rotation turns clockwise on screen: at 90 degrees the
    // point (10, 0) right of the centre lands 10 pixels below it. SDL_RenderCopyEx turns the same
    // way, so both drawing paths agree.
    float rad = c.rotation * static_cast<float>(M_PI) / 180.f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {c.center.x + x * cs - y * sn, c.center.y + x * sn + y * cs};
}

// The packaged font wins over the system one, and an empty string comes back when neither exists.
// The error_code overloads keep a failed file check from throwing.
std::string FindFont(const std::string& dir, const char* file, const char* system) {
    std::error_code ec;
    std::string packaged = dir + "/" + file;
    if (std::filesystem::exists(packaged, ec)) return packaged;
    if (std::filesystem::exists(system, ec)) return system;
    return {};
}

// Desaturated copy of a surface (the greyed look of disabled controls), alpha kept.
SDL_Surface* GreySurface(SDL_Surface* src) {
    // The conversion makes a new surface in a known 32-bit layout, so the loop below can work on
    // whole pixels and the source stays untouched. The caller owns both surfaces afterwards.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = row[x];
            Uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 256, so the shift divides by their sum and white stays exactly
            // 255. Pure green gives 255 * 151 >> 8 = 150, a much lighter grey than pure blue gets.
            Uint32 l = (r * 77 + g * 151 + b * 28) >> 8;
            row[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

// Pictures can come from other players (downloaded avatars): a small file may declare an enormous
// image and take all memory once decoded. PNG and JPEG headers are read first and such files refused.
constexpr long long kMaxPicturePixels = 4096LL * 4096;

// Reads the size from the header without decoding any pixels. On false w and h are left as they
// were, which covers files that cannot be opened, other formats and a JPEG whose frame header was
// not found.
bool DeclaredSize(const std::string& file, long long& w, long long& h) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    unsigned char b[32];
    size_t n = SDL_RWread(rw, b, 1, sizeof b);
    bool found = false;
    // A PNG starts with its signature and the IHDR chunk, which puts the width at bytes 16 to 19
    // and the height at 20 to 23, highest byte first. That is why 24 bytes are needed; the bytes
    // 0, 0, 2, 0 mean 512.
    if (n >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        w = (static_cast<long long>(b[16]) << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
        h = (static_cast<long long>(b[20]) << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
        found = true;
    } else if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // Walk the JPEG segments to the first start-of-frame marker.
        Sint64 at = 2;
        // The guard ends the walk after 512 segments, so a damaged or endless chain of segments
        // cannot hold the thread here.
        for (int guard = 0; guard < 512 && !found; ++guard) {
            unsigned char m[9];
            if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0 || SDL_RWread(rw, m, 1, 4) != 4 || m[0] != 0xFF) break;
            int marker = m[1];
            int length = (m[2] << 8) | m[3];
            // The markers C0 to CF start a frame and carry its size, except for C4, C8 and CC,
            // which mean other things in JPEG and have to be stepped over like an ordinary
            // segment.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // The five bytes after the length are the sample precision, the height and the
                // width, so the height comes first and m[0] is not used.
                if (SDL_RWread(rw, m, 1, 5) != 5) break;
                h = (m[1] << 8) | m[2];
                w = (m[3] << 8) | m[4];
                found = true;
            }
            // The length counts its own two bytes but not the two marker bytes. A segment at
            // offset 2 with length 16 is therefore followed by one at offset 20, and a length
            // below 2 cannot be valid.
            if (length < 2) break;
            at += 2 + length;
        }
    }
    SDL_RWclose(rw);
    return found;
}

// Reads a picture file (its desaturated copy when grey), refusing one that declares a size beyond
// kMaxPicturePixels. Safe on any thread: it touches only the file and the new surface.
PictureDecoder::Decoded DecodePicture(const std::string& file, bool grey) {
    PictureDecoder::Decoded d;
    long long dw = 0, dh = 0;
    // The limit is on the product, not on the sides: 4096 x 4096 and 8192 x 2048 both pass, while
    // 4097 x 4096 is refused. When no size was found in the header, the decision is left to
    // IMG_Load.
    if (DeclaredSize(file, dw, dh) && (dw <= 0 || dh <= 0 || dw * dh > kMaxPicturePixels)) {
        d.error = "[SDL] picture " + file + " declares " + std::to_string(dw) + " x " + std::to_string(dh) + " pixels; refused";
        return d;
    }
    d.surface = IMG_Load(file.c_str());
    if (!d.surface) {
        d.error = "[SDL] cannot load picture " + file + ": " + IMG_GetError();
        return d;
    }
    if (grey) {
        // The coloured surface is freed whether or not the grey copy could be made. A null result
        // ends in PictureTexture falling back on the coloured texture.
        SDL_Surface* g = GreySurface(d.surface);
        SDL_FreeSurface(d.surface);
        d.surface = g;
    }
    return d;
}

int DecodeThreads() {
    // One hardware thread is left for the frame loop and four workers are the ceiling: 4 threads
    // give 3 workers, 16 give 4. A count of 0, which means unknown, gives 1.
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n > 1 ? n - 1 : 1u, 1u, 4u));
}

// SDL's software triangles work texture coordinates out in 32-bit integers: once a triangle's sides
// pass about 700 pixels over a large picture they overflow and read outside the texture (phone-sized
// frames crashed on the turned board). Triangles are cut into ones whose sides stay far below that,
// all to the same depth, so cut edges shared by two triangles meet without cracks. They are then
// drawn one per call: within one call SDL takes two triangles that form an upright rectangle for a
// copy, which loses a turned picture's half-rectangles.
constexpr float kSoftTriangleSide = 256;

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    // The result does not depend on the order of the two ends, so neighbouring triangles get the
    // same midpoint on a shared edge. The + 1 rounds halves up: 10 and 11 give 11.
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return SDL_Vertex{{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
                      {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
                      {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Joins the midpoints of the three sides, which gives four triangles with sides half as long.
// Depth 0 emits the triangle itself, so depth 2 emits 16 triangles or 48 vertices.
void Subdivide(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth, std::vector<SDL_Vertex>& out) {
    if (depth == 0) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    SDL_Vertex ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
    Subdivide(a, ab, ca, depth - 1, out);
    Subdivide(ab, b, bc, depth - 1, out);
    Subdivide(ca, bc, c, depth - 1, out);
    Subdivide(ab, bc, ca, depth - 1, out);
}

// The triangles of an indexed list cut small enough for the software rasteriser, as a plain list.
std::vector<SDL_Vertex> SoftTriangles(const SDL_Vertex* verts, const int* idx, int count) {
    float longest = 0;
    for (int i = 0; i + 2 < count; i += 3) {
        for (int k = 0; k < 3; ++k) {
            const SDL_FPoint& p = verts[idx[i + k]].position;
            const SDL_FPoint& q = verts[idx[i + (k + 1) % 3]].position;
            // The longest side is measured along x and y separately, and over the whole list,
            // since one depth has to serve all its triangles.
            longest = std::max({longest, std::fabs(p.x - q.x), std::fabs(p.y - q.y)});
        }
    }
    // Six halvings reach sides of 16k pixels, past any frame; a quad blown up beyond that (or with
    // coordinates that are not numbers) is not drawn rather than drawn wrong.
    constexpr int kMaxDepth = 6;
    if (!(longest <= kSoftTriangleSide * (1 << kMaxDepth))) return {};
    int depth = 0;
    // A longest side of 1000 goes to 500 and then 250, which gives depth 2. A side of exactly 256
    // is not cut.
    while (longest > kSoftTriangleSide) {
        longest /= 2;
        ++depth;
    }
    std::vector<SDL_Vertex> out;
    // Each level multiplies the triangles by four, hence the shift by two bits a level: 6 indices
    // at depth 2 become 96 vertices.
    out.reserve(static_cast<size_t>(count) << (2 * depth));
    for (int i = 0; i + 2 < count; i += 3) Subdivide(verts[idx[i]], verts[idx[i + 1]], verts[idx[i + 2]], depth, out);
    return out;
}

}  // namespace

// Has to run before the video subsystem is initialised, because that is when SDL chooses its
// driver. A driver set in the environment wins, then a running display, for which the empty result
// leaves the choice to SDL; otherwise drawing goes to the offscreen driver.
std::string SdlBackend::PrepareVideoDriver() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return chosen;
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return {};
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return "offscreen";
}

// Each failed step logs and returns early, leaving the later members null. The backend object
// still exists then, and its public methods test window_, renderer_, text_ or audio_ before they
// use them.
SdlBackend::SdlBackend(SdlOptions options) : options_(std::move(options)), decoder_(DecodePicture, DecodeThreads()) {
    std::string driver = PrepareVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("[SDL] SDL_Init: ") + SDL_GetError());
        return;
    }
    videoInit_ = true;
    static bool imageInit = false;
    if (!imageInit) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        imageInit = true;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first picture
    // is uploaded.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    std::vector<WindowPlace> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    WindowPlace place = FirstPlace(options_, displays);
    window_ = SDL_CreateWindow(options_.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (!window_) {
        Log::Error(std::string("[SDL] cannot open a window: ") + SDL_GetError());
        return;
    }
    if (!options_.software) {
        // An accelerated renderer is tried first unless software was asked for; a failure is
        // logged as information and falls through to the software renderer below.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) Log::Info(std::string("[SDL] no accelerated renderer, drawing in software: ") + SDL_GetError());
    }
    if (!renderer_) {
        // Software drawing goes straight to the window's surface; without this SDL would try to back
        // that surface with a GPU texture first (and load GL drivers just to drop them again).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        Log::Error(std::string("[SDL] cannot create a renderer: ") + SDL_GetError());
        return;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        rendererName_ = info.name ? info.name : "";
        // The flag comes from the renderer that was really created, so it is also right after the
        // fallback. The choice between surface blits and renderer calls depends on it.
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Desktop SDL starts with text entry on; the engine switches it on for focused input fields only.
    SDL_StopTextInput();
    Log::Info("[SDL] video driver " + std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") +
              ", renderer " + rendererName_);

    std::string fontDir = options_.fontDir.empty() ? Resources::DefaultRoot() + "/Fonts" : options_.fontDir;
    SdlText::Faces faces;
    faces.latin = FindFont(fontDir, "DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    faces.cjk = FindFont(fontDir, "wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    text_ = std::make_unique<SdlText>(renderer_, faces);
    text_->KeepSurfaces(software_);
    if (options_.audio) audio_ = std::make_unique<SdlAudio>();
}

// Textures belong to the renderer and the renderer to the window, so they are released in that
// order. The decoder is waited for and emptied here because taken surfaces belong to the caller;
// decodes that failed carry none.
SdlBackend::~SdlBackend() {
    audio_.reset();
    text_.reset();
    decoder_.WaitAll();
    for (PictureDecoder::Decoded& d : decoder_.TakeDone())
        if (d.surface) SDL_FreeSurface(d.surface);
    for (auto& [file, p] : textures_) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.grey) SDL_DestroyTexture(p.grey);
    }
    textures_.clear();
    DropScaled();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem stays up for the rest of the process: quitting it unloads the driver
    // libraries SDL opened, and another backend (tests make several) would only load them again.
}

// Works from its arguments alone, so it can be tested without a window. It first settles the size,
// then keeps a stored position if enough of the window would show, and otherwise centres it on the
// first display.
WindowPlace SdlBackend::FirstPlace(const SdlOptions& o, const std::vector<WindowPlace>& displays) {
    constexpr int kPhoneWidth = 540, kPhoneHeight = 960;
    const WindowPlace main = displays.empty() ? WindowPlace{0, 0, 0, 0} : displays.front();
    WindowPlace p{0, 0, o.width, o.height};
    if (p.width <= 0 || p.height <= 0) {
        p.width = kPhoneWidth;
        p.height = kPhoneHeight;
        if (main.height > 0) {
            // On a display with 1920 x 1080 usable, the height becomes 918 and the width 918 * 540
            // / 960, rounded to 516. Centring then puts the window at (702, 81).
            p.height = static_cast<int>(std::lround(main.height * 0.85));
            p.width = static_cast<int>(std::lround(p.height * static_cast<double>(kPhoneWidth) / kPhoneHeight));
            if (p.width > main.width * 0.95) {  // a screen turned on its side
                // When the width is the tighter limit, the size is worked out again from it. A
                // usable area of 400 x 1000 first gives 478 x 850, which is too wide, and ends as
                // 380 x 676.
                p.width = static_cast<int>(main.width * 0.95);
                p.height = static_cast<int>(std::lround(p.width * static_cast<double>(kPhoneHeight) / kPhoneWidth));
            }
            p.width = std::max(p.width, 64);
            p.height = std::max(p.height, 64);
        }
    }
    if (o.positioned) {
        // Enough must show to take hold of the window again: its top edge, a fair part of its width.
        for (const WindowPlace& d : displays) {
            // The overlap is negative when the window lies beside the display. On a 1920 wide
            // display at x = 0, a 516 wide window stored at x = 1800 shows 120 pixels and is
            // accepted; at x = 1801 it is not. A window narrower than 120 has to show its full
            // width.
            int overlapW = std::min(o.x + p.width, d.x + d.width) - std::max(o.x, d.x);
            bool topOnDisplay = o.y >= d.y && o.y < d.y + d.height - 40;
            if (topOnDisplay && overlapW >= std::min(p.width, 120)) {
                // The stored position is kept as it is, while the size is cut to that of the
                // display it was found on.
                return {o.x, o.y, std::min(p.width, d.width), std::min(p.height, d.height)};
            }
        }
    }
    if (displays.empty()) return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), p.width, p.height};
    p.x = main.x + (main.width - p.width) / 2;
    // A window taller than the display starts at the display's top, so its title bar is not pushed
    // out above it.
    p.y = main.y + std::max(0, (main.height - p.height) / 2);
    return p;
}

std::optional<WindowPlace> SdlBackend::Place() const {
    if (!window_) return std::nullopt;
    // In these states the position and size are not the ones the window goes back to, so no place
    // is reported for them. A hidden or ordinary window passes.
    Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
        return std::nullopt;
    WindowPlace p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    return p;
}

// Works in renderer pixels, while the window size and the insets are in window points. Without a
// renderer the default ScreenInfo is returned; otherwise width and height are at least 1.
ScreenInfo SdlBackend::GetScreen() const {
    ScreenInfo s;
    if (!renderer_) return s;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    s.width = std::max(1, w);
    s.height = std::max(1, h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Pixels per window point: a 540 point wide window with 1080 pixels of output gives 2, so an
    // inset of 40 points covers 80 pixels.
    float ratio = ww > 0 ? static_cast<float>(s.width) / static_cast<float>(ww) : 1.f;
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    // Displays that report no density are taken as 96 dots an inch, scaled by the ratio, which
    // makes 192 for a ratio of 2. Writing the test as !(ddpi > 0) also catches a value that is not
    // a number.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = 96.f * ratio;
    s.dpi = ddpi;
    const ScreenInsets& in = options_.safeInsets;
    // A window made smaller than the insets keeps an empty safe area at their corner, not a negative one.
    float left = std::min(in.left * ratio, static_cast<float>(s.width));
    float bottom = std::min(in.bottom * ratio, static_cast<float>(s.height));
    // The rectangle's origin is the bottom left corner. With 1920 pixels of height, a ratio of 2
    // and insets of 40 at the top and 20 at the bottom, it starts at y = 40 and is 1800 high.
    s.safeArea = Rect{left, bottom, std::max(0.f, s.width - left - in.right * ratio),
                      std::max(0.f, s.height - bottom - in.top * ratio)};
    return s;
}

void SdlBackend::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlBackend::SetIcon(const std::string& file, const Rect& rect) {
    if (!window_) return false;
    SDL_Surface* picture = IMG_Load(file.c_str());
    if (!picture) return false;
    SDL_Rect from{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width), static_cast<int>(rect.height)};
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, from.w), std::max(1, from.h), 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = icon != nullptr;
    if (ok) {
        // Without blending the pixels are copied along with their alpha; blending onto the empty
        // icon would change half-transparent edges.
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(picture, &from, icon, nullptr);
        SDL_SetWindowIcon(window_, icon);
        // SDL keeps its own copy of the icon, so the surface can go straight away.
        SDL_FreeSurface(icon);
    }
    SDL_FreeSurface(picture);
    return ok;
}

void SdlBackend::SetWindowSize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
}

// Scales a position from window points, in which SDL reports the pointer, to renderer pixels. The
// axes are scaled separately, and a window without size leaves the value unchanged.
Vector2 SdlBackend::ToPixels(float x, float y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    float sx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.f;
    return {x * sx, y * sy};
}

void SdlBackend::Focus(bool focused, std::vector<InputEvent>& out) {
    // SDL can report one change twice, as when minimising sends both a minimised and a focus
    // event. Comparing with focused_ lets just the first through, so gains and losses reach the
    // engine alternately.
    if (focused == focused_) return;
    focused_ = focused;
    InputEvent e;
    e.type = focused ? InputEventType::FocusGained : InputEventType::FocusLost;
    out.push_back(e);
}

void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
    if (!videoInit_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, out);
}

// Turns one SDL event into at most one input event. Events the engine has no use for add nothing,
// and some act on the backend itself, such as pausing the sound or dropping textures.
void SdlBackend::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    auto key = [&](SDL_Keycode k) {
        switch (k) {
            case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Back;
            case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
            case SDLK_BACKSPACE: return Key::Backspace;
            case SDLK_DELETE: return Key::Delete;
            case SDLK_LEFT: return Key::Left;
            case SDLK_RIGHT: return Key::Right;
            case SDLK_HOME: return Key::Home;
            case SDLK_END: return Key::End;
            case SDLK_TAB: return Key::Tab;
            case SDLK_UP: return Key::Up;
            case SDLK_DOWN: return Key::Down;
            case SDLK_SPACE: return Key::Space;
            default: return Key::None;
        }
    };
    switch (e.type) {
        case SDL_QUIT: {
            InputEvent q;
            q.type = InputEventType::Quit;
            out.push_back(q);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also sends mouse events made up from touches. Those are skipped here and in the
            // motion case, since the finger events below already report them and a touch would
            // count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            InputEvent p;
            p.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp;
            p.position = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            out.push_back(p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            InputEvent p;
            p.type = InputEventType::PointerMove;
            p.position = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            out.push_back(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Touch points arrive normalised to the window; fingers get small pointer ids in arrival order.
            int finger = static_cast<int>(e.tfinger.fingerId);
            auto it = std::find(fingers_.begin(), fingers_.end(), finger);
            if (it == fingers_.end()) {
                // A motion or release of a finger whose press was not seen has no slot and is
                // dropped.
                if (e.type != SDL_FINGERDOWN) break;
                auto free = std::find(fingers_.begin(), fingers_.end(), -1);
                // A free slot is reused before the list grows. The iterator has to come from
                // insert, because growing the vector makes the old one invalid.
                it = free != fingers_.end() ? free : fingers_.insert(fingers_.end(), -1);
                *it = finger;
            }
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            InputEvent p;
            p.type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                     : e.type == SDL_FINGERUP ? InputEventType::PointerUp : InputEventType::PointerMove;
            // The pointer id is the slot's index, which stays the same while the finger is down.
            // If the first of two fingers lifts, the other keeps id 1 and the next finger to land
            // gets id 0.
            p.pointerId = static_cast<int>(it - fingers_.begin());
            p.position = ToPixels(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
            out.push_back(p);
            // The slot is marked free rather than erased, as erasing would shift the ids of the
            // fingers still down.
            if (e.type == SDL_FINGERUP) *it = -1;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode k = e.key.keysym.sym;
            // F2, or S while no text is being entered, simulates a shake. The reading flips
            // between kShakeG and 0 on each press, so every press is a jump of 1.2. Key repeats
            // and the release are swallowed here.
            if (k == SDLK_F2 || (k == SDLK_s && !textInput_)) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                    shakeUp_ = !shakeUp_;
                    InputEvent a;
                    a.type = InputEventType::Acceleration;
                    a.acceleration = Vector3(0, shakeUp_ ? kShakeG : 0.f, 0);
                    out.push_back(a);
                }
                break;
            }
            SDL_Keymod mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
            // Paste is recognised by Ctrl+V or Shift+Insert. Its release lands in the same branch,
            // so it is not passed on as a key.
            bool paste = (k == SDLK_v && (mod & KMOD_CTRL)) || (k == SDLK_INSERT && (mod & KMOD_SHIFT));
            if (paste) {
                // The clipboard arrives as typed text: the field cleans and limits it like any other.
                if (e.type != SDL_KEYDOWN || !textInput_ || !SDL_HasClipboardText()) break;
                // The text is allocated by SDL and has to go back through SDL_free, after it was
                // copied into the event.
                char* clip = SDL_GetClipboardText();
                InputEvent t;
                t.type = InputEventType::Text;
                t.text = clip ? clip : "";
                SDL_free(clip);
                if (!t.text.empty()) out.push_back(std::move(t));
                break;
            }
            Key mapped = key(k);
            if (mapped == Key::None) break;
            // A held Back key counts once, so it cannot close several screens in a row. The other
            // mapped keys do repeat, which lets a held Backspace go on deleting.
            if (mapped == Key::Back && e.key.repeat) break;
            InputEvent ke;
            ke.type = e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
            ke.key = mapped;
            ke.shift = (mod & KMOD_SHIFT) != 0;
            out.push_back(ke);
            break;
        }
        case SDL_MOUSEWHEEL: {
            InputEvent w;
            w.type = InputEventType::Wheel;
            // With a flipped wheel direction SDL reports negated values, and the factor turns them
            // back. Purely sideways scrolling has y = 0 and sends nothing.
            w.wheel = float(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
            if (w.wheel == 0) break;
            out.push_back(w);
            break;
        }
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: {
            // Typed text, or what an input method composes before it types it.
            if (!textInput_) break;
            InputEvent t;
            t.type = e.type == SDL_TEXTINPUT ? InputEventType::Text : InputEventType::Composition;
            t.text = e.type == SDL_TEXTINPUT ? e.text.text : e.edit.text;
            out.push_back(t);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: Focus(false, out); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Out of sight is out of hearing, as on a phone sent to the background.
                    if (audio_) audio_->PauseAll();
                    Focus(false, out);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: Focus(true, out); break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (audio_) audio_->ResumeAll();
                    Focus(true, out);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    InputEvent r;
                    r.type = InputEventType::Resize;
                    out.push_back(r);
                    break;
                }
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (audio_) audio_->PauseAll();
            Focus(false, out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (audio_) audio_->ResumeAll();
            Focus(true, out);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The device lost its textures: load them again on next use.
            for (auto& [file, p] : textures_) {
                if (p.texture) SDL_DestroyTexture(p.texture);
                if (p.grey) SDL_DestroyTexture(p.grey);
            }
            // With the entries gone, PicturesReady asks the decoder for these files again as soon
            // as a draw list needs them. Failed files are forgotten too and get another try.
            textures_.clear();
            DropScaled();
            if (text_) text_->Clear();
            break;
        default: break;
    }
}

void SdlBackend::SetTextInput(bool active) {
    // Repeated calls with the same value do nothing. Besides switching SDL's text entry, the flag
    // decides in Translate whether typed text and pastes are passed on and whether S is a letter
    // or a shake.
    if (active == textInput_ || !videoInit_) return;
    textInput_ = active;
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void SdlBackend::SetTextInputArea(Rect px) {
    if (!videoInit_ || !window_) return;
    // The input method puts its candidate list next to this rectangle, in window points.
    Vector2 k = ToPixels(1, 1);
    // k holds the pixels per window point and is divided by below, so an output without size has
    // to stop here.
    if (k.x <= 0 || k.y <= 0) return;
    SDL_Rect r{static_cast<int>(px.x / k.x), static_cast<int>(px.y / k.y), static_cast<int>(px.width / k.x),
               static_cast<int>(px.height / k.y)};
    SDL_SetTextInputRect(&r);
}

Vector2 SdlBackend::MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) {
    if (!text_) return {};
    return text_->Measure(text, fontSize, wrapWidth, lineSpacing);
}

size_t SdlBackend::TextCacheCount() const { return text_ ? text_->CachedCount() : 0; }

namespace {
size_t SurfaceBytes(const SDL_Surface* s) { return static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4; }

// The texture SDL_CreateTextureFromSurface would make of a decoded picture (same format, same
// pixels), but streaming, so that the software renderer hands its pixels back when locked. Null
// where that function would convert or treat the picture specially (palettes, colour keys, no
// alpha): those keep its static texture.
SDL_Texture* ReadableTexture(SDL_Renderer* renderer, SDL_Surface* s) {
    Uint32 format = s->format->format;
    if (s->format->palette || SDL_HasColorKey(s) || SDL_MUSTLOCK(s) || !SDL_ISPIXELFORMAT_ALPHA(format)) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return nullptr;
    bool listed = false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) listed = listed || info.texture_formats[i] == format;
    if (!listed) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    // A texture that could not be filled is destroyed and null returned, so that Upload makes a
    // static texture instead.
    if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t;
}

// Software copies blitted straight onto the window surface, and greyed sprite rectangles: beyond
// these the least recently used go (ones drawn this frame stay).
constexpr size_t kScaledBudget = 24u << 20;
constexpr size_t kGreyBudget = 8u << 20;

// Records what is compared later to notice that a file has changed. A missing file gives -1 for
// both values, so it counts as unchanged until it appears.
void FileStamp(const std::string& file, long long& stamp, long long& bytes) {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(file, ec);
    stamp = ec ? -1 : static_cast<long long>(time.time_since_epoch().count());
    auto size = std::filesystem::file_size(file, ec);
    bytes = ec ? -1 : static_cast<long long>(size);
}
}  // namespace

// Removes a file from all three caches, because the scaled and greyed copies were made from the
// old pixels. The byte totals have to shrink with each removed entry, or trimming would work from
// wrong sums.
void SdlBackend::ForgetPicture(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.grey) SDL_DestroyTexture(it->second.grey);
        textures_.erase(it);
    }
    for (auto s = scaled_.begin(); s != scaled_.end();) {
        if (s->first.file == file) {
            if (s->second.surface) {
                scaledBytes_ -= SurfaceBytes(s->second.surface);
                SDL_FreeSurface(s->second.surface);
            }
            s = scaled_.erase(s);
        } else {
            ++s;
        }
    }
    for (auto g = greyParts_.begin(); g != greyParts_.end();) {
        if (g->first.file == file) {
            if (g->second.texture) SDL_DestroyTexture(g->second.texture);
            greyBytes_ -= g->second.bytes;
            g = greyParts_.erase(g);
        } else {
            ++g;
        }
    }
}

// Returns the cached picture, or reads it when it is new or has changed; null means that it failed
// to load. Without watch a loaded texture is used with no look at the disk. With watch, or for a
// failed file, time and size are compared on each call.
SdlBackend::Picture* SdlBackend::LoadPicture(const std::string& file, bool watch) {
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        if (!watch && it->second.texture) return &it->second;
        long long stamp = 0, bytes = 0;
        FileStamp(file, stamp, bytes);
        if (stamp == it->second.stamp && bytes == it->second.bytes) return it->second.texture ? &it->second : nullptr;
        ForgetPicture(file);
    }
    if (decoder_.Pending(file, false)) {
        // Already on its way: wait for that decode rather than start another.
        decoder_.Wait(file, false);
        TakeDecoded();
        it = textures_.find(file);
        if (it != textures_.end()) return it->second.texture ? &it->second : nullptr;
    }
    // The last resort decodes on the calling thread. Render normally avoids this, because
    // PicturesReady has had the file decoded before the frame is drawn.
    return Upload(DecodePicture(file, false));
}

// Takes over d.surface: it is freed here once its pixels are in a texture, whether or not that
// worked.
SdlBackend::Picture* SdlBackend::Upload(PictureDecoder::Decoded d) {
    Picture p;
    FileStamp(d.file, p.stamp, p.bytes);
    if (SDL_Surface* s = d.surface) {
        // In software mode a texture that can be locked is preferred, since CopyRegion can then
        // read the pixels back instead of decoding the file again.
        p.texture = software_ ? ReadableTexture(renderer_, s) : nullptr;
        if (p.texture) {
            p.readable = true;
            p.format = s->format->format;
        } else {
            p.texture = SDL_CreateTextureFromSurface(renderer_, s);
        }
        if (p.texture) {
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            p.width = s->w;
            p.height = s->h;
        }
        SDL_FreeSurface(s);
    } else {
        Log::Error(d.error);
    }
    // A failed file is remembered, so a missing picture costs one error line rather than one a frame
    // (until the file changes).
    auto& slot = textures_[d.file] = p;
    return slot.texture ? &slot : nullptr;
}

void SdlBackend::UploadGrey(Picture& p, SDL_Surface* g) {
    // Set before the result is known, so a picture that cannot be greyed is tried once and not on
    // each frame.
    p.greyTried = true;
    if (!g) return;
    p.grey = SDL_CreateTextureFromSurface(renderer_, g);
    if (p.grey) SDL_SetTextureBlendMode(p.grey, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(g);
}

// Moves finished decodes into textures_. A grey result needs its coloured picture to be there
// already, since it is stored in the same entry; without one, or when the grey was already tried,
// its surface is freed.
void SdlBackend::TakeDecoded() {
    for (PictureDecoder::Decoded& d : decoder_.TakeDone()) {
        auto it = textures_.find(d.file);
        if (d.grey) {
            if (it != textures_.end() && !it->second.greyTried) UploadGrey(it->second, d.surface);
            else if (d.surface) SDL_FreeSurface(d.surface);
        } else if (it == textures_.end()) {
            Upload(std::move(d));
        } else if (d.surface) {
            SDL_FreeSurface(d.surface);  // read meanwhile on the frame loop
        }
    }
}

// Gives the texture for a file and, on request, its size. The size is that of the coloured
// picture, and a failed grey copy falls back on the coloured texture, so a disabled control still
// shows something.
SDL_Texture* SdlBackend::PictureTexture(const std::string& file, bool grey, bool watch, int* w, int* h) {
    Picture* p = LoadPicture(file, watch);
    if (!p) return nullptr;
    if (w) *w = p->width;
    if (h) *h = p->height;
    if (!grey) return p->texture;
    if (!p->greyTried) {
        if (decoder_.Pending(file, true)) {
            decoder_.Wait(file, true);
            TakeDecoded();
        }
        // Taking the decoded pictures may have filled in the grey copy, hence the second test. If
        // it has not, the picture is decoded here, and the caller waits for it.
        if (!p->greyTried) UploadGrey(*p, DecodePicture(file, true).surface);
    }
    return p->grey ? p->grey : p->texture;
}

// Goes through the full list even after a missing picture was found, so that the missing files are
// all requested at once and the workers can decode them side by side.
bool SdlBackend::PicturesReady(const DrawList& list) {
    bool ready = true;
    const Atlas* last = nullptr;
    for (const DrawCommand& c : list.commands) {
        if (c.kind != DrawKind::Sprite || c.color.a <= 0 || (!c.atlas && c.pictureFile.empty())) continue;
        // Neighbouring commands often share an atlas, and one lookup is enough for a run of them.
        // Grey commands are still checked, because they may need the greyed picture as well.
        if (c.atlas && c.atlas == last && !c.grey) continue;
        last = c.atlas;
        std::string fileCopy;
        if (!c.atlas) fileCopy.assign(c.pictureFile);
        const std::string& file = c.atlas ? c.atlas->ImagePath() : fileCopy;
        auto it = textures_.find(file);
        // A file that failed to load has an entry without a texture. It counts as ready here;
        // otherwise one missing picture would hold back frames for good.
        if (it == textures_.end()) {
            // A grey command asks for the coloured picture first. Its greyed copy is requested on
            // a later call, when the coloured one is in textures_, since TakeDecoded would drop it
            // before that.
            decoder_.Request(file, false);
            ready = false;
            continue;
        }
        // The whole greyed picture is made only where DrawSprite asks for it.
        bool wholeGrey = c.grey && (!software_ || (c.fill == FillMethod::Radial360 && c.fillAmount < 1));
        if (wholeGrey && it->second.texture && !it->second.greyTried) {
            decoder_.Request(file, true);
            ready = false;
        }
    }
    return ready;
}

// Sets the renderer's own clip. clipOn_ remembers whether one is set, so a run of unclipped
// commands makes no calls. Blits to the window surface use SurfaceClip instead.
void SdlBackend::SetClip(const DrawCommand& c) {
    if (c.clip) {
        SDL_Rect r{static_cast<int>(std::floor(c.clipRect.x)), static_cast<int>(std::floor(c.clipRect.y)),
                   static_cast<int>(std::ceil(c.clipRect.width)), static_cast<int>(std::ceil(c.clipRect.height))};
        // An empty clip would mean "no clip" to SDL; clip to a pixel off screen instead.
        if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &r);
        clipOn_ = true;
    } else if (clipOn_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn_ = false;
    }
}

void SdlBackend::DrawRect(const DrawCommand& c) {
    SDL_Color col{Channel(c.color.r), Channel(c.color.g), Channel(c.color.b), Channel(c.color.a)};
    if (col.a == 0) return;
    float hw = c.size.x / 2, hh = c.size.y / 2;
    // target_ is set only while Draw runs in software mode. An upright opaque rectangle is then
    // filled on the window surface directly; a transparent or turned one still needs the renderer.
    if (c.rotation == 0 && col.a == 255 && target_) {
        if (!SurfaceClip(c)) return;
        SDL_Rect r{static_cast<int>(std::lround(c.center.x - hw)), static_cast<int>(std::lround(c.center.y - hh)),
                   static_cast<int>(std::lround(c.size.x)), static_cast<int>(std::lround(c.size.y))};
        SDL_FillRect(target_, &r, SDL_MapRGB(target_->format, col.r, col.g, col.b));
        return;
    }
    // From here on the renderer is used, so the next direct write to the surface has to flush it
    // first.
    rendererPending_ = true;
    if (c.rotation == 0) {
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        SDL_FRect r{c.center.x - hw, c.center.y - hh, c.size.x, c.size.y};
        // An opaque fill needs no blending: a plain fill is many times faster in software.
        if (col.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(renderer_, &r);
        if (col.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    // A turned rectangle is drawn as two triangles that share the diagonal from corner 0 to corner
    // 2.
    SDL_Vertex v[4];
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{Turn(c, corners[i][0], corners[i][1]), col, SDL_FPoint{0, 0}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    Geometry(nullptr, v, 4, idx, 6);
}

// Draws a pie-shaped part of the sprite as a fan of triangles around its centre. The rim points
// lie on the rectangle's edge, one for every 5 degrees, plus the corners passed and the exact end
// angle. For a square at 0.25 that makes 18 + 1 + 1 = 20 rim points and 19 triangles.
void SdlBackend::DrawRadial(const DrawCommand& c, SDL_Texture* texture, int texW, int texH) {
    float amount = std::clamp(c.fillAmount, 0.f, 1.f);
    if (amount <= 0) return;
    float hw = c.size.x / 2, hh = c.size.y / 2;
    if (hw == 0 || hh == 0) return;
    SDL_Color col{Channel(c.color.r), Channel(c.color.g), Channel(c.color.b), Channel(c.color.a)};
    // Angles are measured on screen from the top, growing clockwise (negated for counter-clockwise fill).
    float end = amount * 360.f;
    std::vector<float> angles;
    const int steps = 72;
    for (int k = 0; k <= steps; ++k) {
        float a = 360.f * static_cast<float>(k) / steps;
        if (a >= end) break;
        angles.push_back(a);
    }
    // The angle from straight up to the top right corner, about 26.6 degrees for hw = 50 and hh =
    // 100; the other three follow by symmetry. Without rim points at the corners the fan would cut
    // them off.
    float corner = std::atan2(hw, hh) * 180.f / static_cast<float>(M_PI);
    for (float a : {corner, 180.f - corner, 180.f + corner, 360.f - corner}) {
        if (a < end) angles.push_back(a);
    }
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    float sign = c.fillClockwise ? 1.f : -1.f;

    auto vertex = [&](float lx, float ly) {
        // Texture coordinates follow the quad's own frame, mirrored by the flips.
        float u = lx / c.size.x + 0.5f, v = ly / c.size.y + 0.5f;
        if (c.flipX) u = 1 - u;
        if (c.flipY) v = 1 - v;
        SDL_FPoint tex{(c.spriteRect.x + u * c.spriteRect.width) / static_cast<float>(texW),
                       (c.spriteRect.y + v * c.spriteRect.height) / static_cast<float>(texH)};
        return SDL_Vertex{Turn(c, lx, ly), col, tex};
    };
    std::vector<SDL_Vertex> verts;
    verts.reserve(angles.size() + 1);
    verts.push_back(vertex(0, 0));
    for (float a : angles) {
        float rad = sign * a * static_cast<float>(M_PI) / 180.f;
        float dx = std::sin(rad), dy = -std::cos(rad);
        // The distance from the centre to the rectangle's edge in this direction is the smaller of
        // the ways to the side and to the top or bottom. With hw = 50 and hh = 100, an angle of 90
        // degrees gives 50. The large constant takes the place of a division by nearly zero.
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
        verts.push_back(vertex(dx * t, dy * t));
    }
    std::vector<int> idx;
    // An amount above 0 yields at least the angles 0 and end, so there are three vertices or more
    // and the subtraction cannot wrap around.
    idx.reserve((verts.size() - 2) * 3);
    for (size_t i = 1; i + 1 < verts.size(); ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<int>(i));
        idx.push_back(static_cast<int>(i + 1));
    }
    rendererPending_ = true;
    if (!idx.empty())
        Geometry(texture, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}

// Asks for the coloured picture ahead of its first use. Nothing is drawn or uploaded here; a later
// Render collects the result.
void SdlBackend::PreloadPicture(const std::string& file) {
    if (!textures_.count(file)) decoder_.Request(file, false);
}

// Picks the cheapest way to draw a sprite. Radial fills go to DrawRadial. Other fills crop the
// source and the target. After that come a blit of a cached copy in software, a greyed region, a
// plain copy, and at last a turned or flipped one. A way that is not available yet falls through
// to the next.
void SdlBackend::DrawSprite(const DrawCommand& command) {
    if (command.color.a <= 0 || (!command.atlas && command.pictureFile.empty())) return;
    // A sprite of an atlas, or a whole picture file (downloaded avatars) shown entire.
    std::string pictureFile;
    if (!command.atlas) pictureFile.assign(command.pictureFile);
    const std::string& file = command.atlas ? command.atlas->ImagePath() : pictureFile;
    int texW = 0, texH = 0;
    // In software a grey sprite is mostly drawn from its own greyed copy: the whole greyed picture
    // is made only for what needs it (turned sprites, radial fills).
    bool greyLater = command.grey && software_;
    // Only a picture file is watched for changes on disk; atlases are taken as fixed once loaded.
    SDL_Texture* texture = PictureTexture(file, command.grey && !greyLater, !command.atlas, &texW, &texH);
    if (!texture) return;
    DrawCommand c = command;
    if (!c.atlas) c.spriteRect = Rect{0, 0, static_cast<float>(texW), static_cast<float>(texH)};
    // Colour and alpha are state stored in the texture, which many commands share, so they are set
    // anew before the texture is drawn.
    auto tint = [&](SDL_Texture* t) {
        SDL_SetTextureColorMod(t, Channel(c.color.r), Channel(c.color.g), Channel(c.color.b));
        SDL_SetTextureAlphaMod(t, Channel(c.color.a));
    };
    if (c.fill == FillMethod::Radial360 && c.fillAmount < 1) {
        if (greyLater) texture = PictureTexture(file, true, !command.atlas);
        tint(texture);
        DrawRadial(c, texture, texW, texH);
        return;
    }
    SDL_FRect src{c.spriteRect.x, c.spriteRect.y, c.spriteRect.width, c.spriteRect.height};
    // Local rectangle of the shown part, in the quad's own frame (y down).
    float lx = -c.size.x / 2, ly = -c.size.y / 2, lw = c.size.x, lh = c.size.y;
    if (c.fill == FillMethod::Horizontal || c.fill == FillMethod::Vertical) {
        float f = std::clamp(c.fillAmount, 0.f, 1.f);
        if (f <= 0) return;
        if (c.fill == FillMethod::Horizontal) {  // grows from the left edge
            lw *= f;
            // A flipped sprite shows the right end of its source at the left edge, so the crop has
            // to keep that end. At 0.25 a source 80 pixels wide moves by 60 and keeps 20.
            if (c.flipX) src.x += src.w * (1 - f);
            src.w *= f;
        } else {  // grows from the bottom edge
            // At 0.25 a quad 200 high moves its top down by 150 and keeps 50, so the bottom edge
            // stays in place. The source keeps its lower quarter, or its upper one when flipped.
            ly += lh * (1 - f);
            lh *= f;
            if (!c.flipY) src.y += src.h * (1 - f);
            src.h *= f;
        }
    }
    // The middle of the shown part is turned about the centre of the whole quad. The copy below
    // then turns the part about its own middle, and the two together keep a partly filled sprite
    // in its place.
    SDL_FPoint mid = Turn(c, lx + lw / 2, ly + lh / 2);
    SDL_FRect dst{mid.x - lw / 2, mid.y - lh / 2, lw, lh};
    // The source is rounded to whole pixels and kept at least one pixel in size, so a very small
    // fill still has something to sample.
    SDL_Rect isrc{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                  std::max(1, static_cast<int>(std::lround(src.w))), std::max(1, static_cast<int>(std::lround(src.h)))};
    bool plain = c.rotation == 0 && !c.flipX && !c.flipY;
    if (plain && target_ && c.fill == FillMethod::None) {
        int dw = static_cast<int>(std::lround(dst.w)), dh = static_cast<int>(std::lround(dst.h));
        bool tinted = !(c.color == Color::White());
        if (dw > 0 && dh > 0) {
            // Null means that no copy exists yet or that none is worth having; the sprite then
            // goes through the renderer as usual.
            if (SDL_Surface* soft = SoftSprite(file, c.grey, tinted, isrc, dw, dh)) {
                Blit(c, soft, static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)));
                return;
            }
        }
    }
    rendererPending_ = true;
    if (greyLater) {
        // A greyed copy of the sprite's rectangle is enough for an upright sprite. Turned or
        // flipped ones, and rectangles that reach outside the picture, use the greyed picture as a
        // whole.
        if (SDL_Texture* part = plain ? GreyRegion(file, isrc, texW, texH) : nullptr) {
            tint(part);
            SDL_Rect whole{0, 0, isrc.w, isrc.h};
            SDL_RenderCopyF(renderer_, part, &whole, &dst);
            return;
        }
        texture = PictureTexture(file, true, !command.atlas);
    }
    tint(texture);
    if (plain) {
        SDL_RenderCopyF(renderer_, texture, &isrc, &dst);
    } else if (software_) {
        // Software turning through SDL_RenderCopyEx rotates into a fresh picture on every call; two
        // textured triangles draw straight onto the target instead.
        SDL_Color col{Channel(c.color.r), Channel(c.color.g), Channel(c.color.b), Channel(c.color.a)};
        float u0 = static_cast<float>(isrc.x) / static_cast<float>(texW), u1 = static_cast<float>(isrc.x + isrc.w) / static_cast<float>(texW);
        float v0 = static_cast<float>(isrc.y) / static_cast<float>(texH), v1 = static_cast<float>(isrc.y + isrc.h) / static_cast<float>(texH);
        // Swapping the texture coordinates mirrors the picture while the corners stay where they
        // are, so flipping and turning do not disturb each other.
        if (c.flipX) std::swap(u0, u1);
        if (c.flipY) std::swap(v0, v1);
        float x0 = lx, x1 = lx + lw, y0 = ly, y1 = ly + lh;
        SDL_Vertex v[4] = {{Turn(c, x0, y0), col, {u0, v0}}, {Turn(c, x1, y0), col, {u1, v0}},
                           {Turn(c, x1, y1), col, {u1, v1}}, {Turn(c, x0, y1), col, {u0, v1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        Geometry(texture, v, 4, idx, 6);
    } else {
        SDL_RenderCopyExF(renderer_, texture, &isrc, &dst, c.rotation, nullptr, Flip(c));
    }
}

void SdlBackend::Geometry(SDL_Texture* texture, const SDL_Vertex* verts, int vertCount, const int* idx, int count) {
    rendererPending_ = true;
    // The accelerated renderer takes the indexed list in one call. In software the list is first
    // cut into small triangles, which then need no indices.
    if (!software_) {
        SDL_RenderGeometry(renderer_, texture, verts, vertCount, idx, count);
        return;
    }
    std::vector<SDL_Vertex> cut = SoftTriangles(verts, idx, count);
    for (size_t i = 0; i + 2 < cut.size(); i += 3) SDL_RenderGeometry(renderer_, texture, &cut[i], 3, nullptr, 0);
}

// SDL queues renderer calls and may carry them out later. Without this flush, a sprite queued
// earlier could be painted over a blit that was made after it.
void SdlBackend::FlushRenderer() {
    if (!rendererPending_) return;
    SDL_RenderFlush(renderer_);
    rendererPending_ = false;
}

// Prepares the window surface for one direct write: flushes the renderer, sets the clip and
// returns false when the clip is empty and nothing would show. It has to be called before each
// such write.
bool SdlBackend::SurfaceClip(const DrawCommand& c) {
    FlushRenderer();
    // The renderer sets the surface's clip for its own drawing: set ours for every blit.
    if (!c.clip) {
        SDL_SetClipRect(target_, nullptr);
        return true;
    }
    SDL_Rect r{static_cast<int>(std::floor(c.clipRect.x)), static_cast<int>(std::floor(c.clipRect.y)),
               static_cast<int>(std::ceil(c.clipRect.width)), static_cast<int>(std::ceil(c.clipRect.height))};
    if (r.w <= 0 || r.h <= 0) return false;
    SDL_SetClipRect(target_, &r);
    return true;
}

void SdlBackend::Blit(const DrawCommand& c, SDL_Surface* surface, int x, int y) {
    if (!SurfaceClip(c)) return;
    // The surface comes from a cache and may serve several commands in different colours, so tint
    // and alpha are set before each blit.
    SDL_SetSurfaceColorMod(surface, Channel(c.color.r), Channel(c.color.g), Channel(c.color.b));
    SDL_SetSurfaceAlphaMod(surface, Channel(c.color.a));
    SDL_Rect at{x, y, surface->w, surface->h};
    SDL_BlitSurface(surface, nullptr, target_, &at);
}

// Returns a copy of the sprite already scaled to its target size, or null when the renderer should
// draw it. The first frame with a new size just records the key, and the copy is made when the
// same key turns up in a later frame.
SDL_Surface* SdlBackend::SoftSprite(const std::string& file, bool grey, bool tinted, const SDL_Rect& src, int w, int h) {
    // Scaling up or to huge sizes gains nothing worth the memory.
    if (w > src.w * 2 || h > src.h * 2 || static_cast<long>(w) * h > 2048L * 2048) return nullptr;
    ScaledKey key{file, grey, tinted, src.x, src.y, src.w, src.h, w, h};
    auto it = scaled_.find(key);
    if (it == scaled_.end()) {
        // First sight of this size: draw it the slow way; a size that only lasts a frame (a tween
        // scaling the sprite) is never worth a copy.
        scaled_[key] = Scaled{nullptr, frame_, frame_};
        return nullptr;
    }
    Scaled& entry = it->second;
    entry.lastUsed = frame_;
    // While the key is still in its first frame the surface is null, so a sprite drawn twice in
    // that frame takes the slow way both times.
    if (entry.surface || entry.firstSeen == frame_) return entry.surface;
    SDL_Surface* part = CopyRegion(file, src);
    SDL_Surface* out = nullptr;
    if (part) {
        // At the original size the region itself becomes the result. Clearing part hands over
        // ownership, so the release below does not free it.
        if (w == src.w && h == src.h) {
            out = part;
            part = nullptr;
        } else {
            out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (out && SDL_SoftStretchLinear(part, nullptr, out, nullptr) != 0) {
                SDL_FreeSurface(out);
                out = nullptr;
            }
        }
    }
    if (part) SDL_FreeSurface(part);
    // Greying comes after scaling, so it handles just the pixels of the final size.
    if (out && grey) {
        SDL_Surface* g = GreySurface(out);
        SDL_FreeSurface(out);
        out = g;
    }
    if (out) {
        SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
        // Run-length coding skips transparent runs and copies opaque ones; it only pays without a tint.
        if (!tinted) SDL_SetSurfaceRLE(out, 1);
        // The same SurfaceBytes figure is taken off again when the entry goes, which keeps the
        // total in step with the map.
        scaledBytes_ += SurfaceBytes(out);
    }
    entry.surface = out;
    return out;
}

// Copies a rectangle of a picture into a new ARGB surface that the caller owns. Parts of the
// rectangle outside the picture stay transparent, because the blit clips them and a new surface
// starts out zeroed.
SDL_Surface* SdlBackend::CopyRegion(const std::string& file, const SDL_Rect& src) {
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!part) return nullptr;
    SDL_Rect from = src;
    auto it = textures_.find(file);
    void* pixels = nullptr;
    int pitch = 0;
    if (it != textures_.end() && it->second.readable && SDL_LockTexture(it->second.texture, nullptr, &pixels, &pitch) == 0) {
        const Picture& p = it->second;
        if (SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, p.width, p.height, SDL_BITSPERPIXEL(p.format), pitch, p.format)) {
            // The view borrows the texture's pixels and does not own them, so it is freed before
            // the texture is unlocked. Blending is off so that the alpha values are copied as they
            // are.
            SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(view, &from, part, nullptr);
            SDL_FreeSurface(view);
        }
        SDL_UnlockTexture(it->second.texture);
        return part;
    }
    // Pictures whose texture cannot be read back are decoded again for the copy.
    SDL_Surface* source = nullptr;
    if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
        source = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    if (!source) {
        SDL_FreeSurface(part);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, &from, part, nullptr);
    SDL_FreeSurface(source);
    return part;
}

// Gives a greyed texture of one sprite rectangle, made on first use and kept in greyParts_. A
// rectangle that reaches outside the picture gets null, and DrawSprite then uses the full greyed
// picture.
SDL_Texture* SdlBackend::GreyRegion(const std::string& file, const SDL_Rect& src, int texW, int texH) {
    if (src.x < 0 || src.y < 0 || src.x + src.w > texW || src.y + src.h > texH) return nullptr;
    GreyKey key{file, src.x, src.y, src.w, src.h};
    auto it = greyParts_.find(key);
    if (it != greyParts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    SDL_Surface* part = CopyRegion(file, src);
    if (!part) return nullptr;
    SDL_Surface* g = GreySurface(part);
    SDL_FreeSurface(part);
    if (!g) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, g);
    size_t bytes = SurfaceBytes(g);
    SDL_FreeSurface(g);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    greyParts_[key] = GreyPart{t, bytes, frame_};
    greyBytes_ += bytes;
    return t;
}

// Empties both caches of derived copies and sets their totals back to 0. Some of them are
// textures, so this has to run before the renderer is destroyed.
void SdlBackend::DropScaled() {
    for (auto& [key, entry] : scaled_) {
        if (entry.surface) SDL_FreeSurface(entry.surface);
    }
    scaled_.clear();
    scaledBytes_ = 0;
    for (auto& [key, part] : greyParts_) {
        if (part.texture) SDL_DestroyTexture(part.texture);
    }
    greyParts_.clear();
    greyBytes_ = 0;
}

namespace {
// Drops the least recently used entries not drawn this frame until the cache fits its budget.
template <class Map, class Bytes, class Free>
void TrimToBudget(Map& map, size_t& total, size_t budget, uint64_t frame, Bytes bytes, Free free) {
    if (total <= budget) return;
    std::vector<typename Map::iterator> old;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Entries of no size are left to the age check in TrimScaled, since dropping them frees no
        // pixels. If the remaining ones were all drawn this frame, the cache may stay above its
        // budget.
        if (bytes(it->second) > 0 && it->second.lastUsed != frame) old.push_back(it);
    }
    std::sort(old.begin(), old.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
    // With a budget of 24, a total of 30 and old entries of 4, 3 and 5, the first two go and the
    // total of 23 ends the loop. Erasing relies on a map, where the other stored iterators stay
    // valid.
    for (auto it : old) {
        if (total <= budget) break;
        total -= bytes(it->second);
        free(it->second);
        map.erase(it);
    }
}
}  // namespace

void SdlBackend::TrimScaled() {
    // Draw has already counted frame_ up when this runs, so what it drew carries the number
    // before.
    const uint64_t drawn = frame_ - 1;  // the frame just drawn
    if (frame_ % 60 == 0) {
        for (auto it = scaled_.begin(); it != scaled_.end();) {
            // Every 60th frame drops what has not been drawn for over 120 frames: at frame 600 an
            // entry last used at 479 goes and one from 480 stays. This also clears keys that were
            // seen but got no copy.
            if (frame_ - it->second.lastUsed > 120) {
                if (it->second.surface) {
                    scaledBytes_ -= SurfaceBytes(it->second.surface);
                    SDL_FreeSurface(it->second.surface);
                }
                it = scaled_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = greyParts_.begin(); it != greyParts_.end();) {
            if (frame_ - it->second.lastUsed > 120) {
                SDL_DestroyTexture(it->second.texture);
                greyBytes_ -= it->second.bytes;
                it = greyParts_.erase(it);
            } else {
                ++it;
            }
        }
    }
    TrimToBudget(
        scaled_, scaledBytes_, kScaledBudget, drawn,
        [](const Scaled& e) { return e.surface ? SurfaceBytes(e.surface) : size_t{0}; },
        [](Scaled& e) { SDL_FreeSurface(e.surface); });
    TrimToBudget(
        greyParts_, greyBytes_, kGreyBudget, drawn, [](const GreyPart& e) { return e.bytes; },
        [](GreyPart& e) { SDL_DestroyTexture(e.texture); });
}

void SdlBackend::DrawText(const DrawCommand& c) {
    if (!text_ || c.text.empty() || c.color.a <= 0) return;
    int px = static_cast<int>(std::lround(c.fontSize));
    if (px <= 0) return;
    // A wrap width of 0 stands for no wrapping, so a very narrow rectangle is raised to 1 to keep
    // the two apart.
    int wrap = c.wrap ? std::max(1, static_cast<int>(std::floor(c.size.x))) : 0;
    SdlText::Rendered r = text_->Render(c.text, px, wrap, c.lineSpacing, c.align);
    if (!r.texture) return;
    SDL_SetTextureColorMod(r.texture, Channel(c.color.r), Channel(c.color.g), Channel(c.color.b));
    SDL_SetTextureAlphaMod(r.texture, Channel(c.color.a));
    // The alignment values run in rows of three, left to right and top to bottom: value 5 gives
    // column 2 and row 1, which is right and middle.
    int column = static_cast<int>(c.align) % 3, row = static_cast<int>(c.align) / 3;
    float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    // Offset of the text block's centre from the rectangle's centre, in the rectangle's frame.
    float ox = column == 0 ? (w - c.size.x) / 2 : column == 2 ? (c.size.x - w) / 2 : 0;
    float oy = row == 0 ? (h - c.size.y) / 2 : row == 2 ? (c.size.y - h) / 2 : 0;
    // Flipping mirrors the place of the block as well as its glyphs, so left-aligned text ends up
    // at the right.
    if (c.flipX) ox = -ox;
    if (c.flipY) oy = -oy;
    SDL_FPoint mid = Turn(c, ox, oy);
    // Whole pixels keep glyphs sharp when the text is not turned.
    SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
    if (c.rotation == 0) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    // Upright text in software is blitted straight from its surface; the coordinates were rounded
    // above, so the casts lose nothing.
    if (c.rotation == 0 && !c.flipX && !c.flipY && target_ && r.surface) {
        Blit(c, r.surface, static_cast<int>(dst.x), static_cast<int>(dst.y));
        return;
    }
    rendererPending_ = true;
    if (c.rotation == 0 && !c.flipX && !c.flipY) SDL_RenderCopyF(renderer_, r.texture, nullptr, &dst);
    else SDL_RenderCopyExF(renderer_, r.texture, nullptr, &dst, c.rotation, nullptr, Flip(c));
}

void SdlBackend::Draw(const DrawList& list) {
    if (!renderer_) return;
    // Takes off a clip left from before, so that the renderer and clipOn_ agree at the start of
    // the frame.
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    SDL_SetRenderDrawColor(renderer_, Channel(list.clearColor.r), Channel(list.clearColor.g), Channel(list.clearColor.b), 255);
    SDL_RenderClear(renderer_);
    // The clear is queued like other renderer work and has to be carried out before the first
    // direct blit, or it would wipe that blit out.
    rendererPending_ = true;
    // The window surface is fetched for each frame, because resizing the window makes the old one
    // invalid.
    target_ = software_ ? SDL_GetWindowSurface(window_) : nullptr;
    for (const DrawCommand& c : list.commands) {
        SetClip(c);
        switch (c.kind) {
            case DrawKind::Sprite: DrawSprite(c); break;
            case DrawKind::Text: DrawText(c); break;
            case DrawKind::Rect: DrawRect(c); break;
        }
    }
    if (clipOn_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn_ = false;
    }
    // The renderer draws on the same surface in software mode, so the clip of the last blit must
    // not stay behind.
    if (target_) SDL_SetClipRect(target_, nullptr);
    target_ = nullptr;
    if (text_) text_->EndFrame();
    // The count goes up after the drawing and before the trimming; TrimScaled relies on that order
    // to tell which entries were just used.
    ++frame_;
    TrimScaled();
}

void SdlBackend::Present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

// One full frame. Returning early skips both drawing and presenting, so frame_ stands still too
// and cached copies do not age while pictures load.
void SdlBackend::Render(const DrawList& list) {
    TakeDecoded();
    if (!PicturesReady(list)) {
        // Pictures still being decoded: the screen keeps the last whole frame meanwhile, so the frame
        // loop never waits for a decode. A frame to be captured waits: it must show what it holds.
        if (pendingCapture_.empty() && !options_.framesWaitForPictures) return;
        decoder_.WaitAll();
        TakeDecoded();
    }
    Draw(list);
    if (!pendingCapture_.empty()) {
        std::string path = std::move(pendingCapture_);
        // A string that was moved from has no certain content, so it is cleared to make sure the
        // next frame is not captured again.
        pendingCapture_.clear();
        SaveCapture(path);
    }
    Present();
}

// Just notes the path; the file is written during the next frame that is drawn. True means that
// the request was accepted, and a second call before that frame replaces the first path.
bool SdlBackend::CaptureScreen(const std::string& pngPath) {
    if (!renderer_ || pngPath.empty()) return false;
    pendingCapture_ = pngPath;
    return true;
}

bool SdlBackend::SaveCapture(const std::string& path) {
    // Read before presenting: after SDL_RenderPresent the back buffer's content is undefined.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // A screen has no transparency: keep the capture opaque whatever the back buffer holds.
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
        }
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        // An error while making the folders is not handled here, because saving the file then
        // fails and is reported below.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    if (!ok) Log::Error("[SDL] screen capture to " + path + " failed: " + SDL_GetError());
    else Log::Info("[SDL] screen captured to " + path);
    SDL_FreeSurface(s);
    return ok;
}

// Without sound the voice is 0, a number SdlAudio uses for a channel that holds no voice, so it
// does not name a playback.
int SdlBackend::PlayClip(const AudioClip& clip, float volume, bool loop) {
    return audio_ ? audio_->Play(clip.file, volume, loop) : 0;
}

void SdlBackend::StopVoice(int voice) {
    if (audio_) audio_->Stop(voice);
}

void SdlBackend::SetVoiceVolume(int voice, float volume) {
    if (audio_) audio_->SetVolume(voice, volume);
}

bool SdlBackend::IsVoicePlaying(int voice) const { return audio_ && audio_->IsPlaying(voice); }

}  // namespace ludo
