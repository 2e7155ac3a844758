#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Backend.h"
#include "engine/sdl/PictureDecoder.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Vertex;
union SDL_Event;

namespace ludo {

class SdlText;
class SdlAudio;

struct SdlOptions {
    // Window size in screen points (a portrait phone by default); 0 x 0: 85% of the display's usable
    // height, in the same shape.
    int width = 540;
    int height = 960;
    // Where the window's top left corner goes (screen points); else it is centred on the first display.
    bool positioned = false;
    int x = 0, y = 0;
    std::string title;  // the program sets the packaged name once its files are read
    bool software = false;  // software renderer: slower, but the same pixels on every machine
    bool hidden = false;
    bool audio = true;
    // Pictures are decoded off the frame loop; meanwhile a frame that draws one is not shown and the
    // screen keeps the last one. Set, every frame waits for its pictures instead: frames that must come
    // out the same on every run (scripts without a window, screenshots), whatever the machine's speed.
    bool framesWaitForPictures = false;
    std::string fontDir;  // folder with the packaged fonts; empty: <assets>/Fonts
    // A phone's safe area on the desktop: screen points at each edge the safe area leaves out.
    ScreenInsets safeInsets;
};

// A window's place on the desktop, in screen points.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// The desktop platform layer: an SDL2 window with a 2D renderer, SDL_ttf text, SDL_image pictures,
// SDL_mixer sound, mouse / touch / keys as engine input events.
//
// Keys: Escape is the back key; F2 (or S while no text field has the focus) simulates shaking the
// phone. Losing focus or minimising the window reports a pause, getting it back a resume.
//
// With neither DISPLAY nor WAYLAND_DISPLAY set and no SDL_VIDEODRIVER chosen, the offscreen driver is
// used, so frames can be rendered and captured on machines without a screen.
class SdlBackend : public Backend {
public:
    explicit SdlBackend(SdlOptions options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Picks the offscreen video driver when there is no display and none is chosen; returns the
    // driver that will be used ("" for SDL's own choice).
    static std::string PrepareVideoDriver();

    // Where the first window opens, given the displays' usable areas (the first is the main one): the
    // asked place when enough of it shows on one of them (a display that went away leaves none), shrunk
    // to fit that display; else the asked size, or one fitted to the display, centred on the main one.
    static WindowPlace FirstPlace(const SdlOptions& options, const std::vector<WindowPlace>& displays);
    // The window's place now; nothing while it is maximised, minimised or full screen (no place the
    // player chose to keep).
    std::optional<WindowPlace> Place() const;

    // The window and renderer exist; when false every call is a harmless no-op.
    bool Ok() const { return renderer_ != nullptr; }
    const std::string& RendererName() const { return rendererName_; }
    bool SoftwareRenderer() const { return software_; }

    ScreenInfo GetScreen() const override;
    void PollEvents(std::vector<InputEvent>& out) override;
    Vector2 MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) override;
    void Render(const DrawList& list) override;
    bool CaptureScreen(const std::string& pngPath) override;
    void SetTextInput(bool active) override;
    void SetTextInputArea(Rect screenPx) override;
    void PreloadPicture(const std::string& file) override;

    int PlayClip(const AudioClip& clip, float volume, bool loop) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) const override;

    // Draws the list without presenting it (benchmarks measure the drawing alone).
    void Draw(const DrawList& list);
    void Present();
    // Cached picture textures and text textures.
    size_t TextureCount() const { return textures_.size(); }
    size_t ScaledCacheCount() const { return scaled_.size(); }
    size_t TextCacheCount() const;
    void SetWindowSize(int width, int height);
    void SetTitle(const std::string& title);
    // The window's icon: a rectangle (pixels) of a picture file; false when it cannot be read.
    bool SetIcon(const std::string& file, const Rect& rect);
    SdlText* TextRenderer() { return text_.get(); }

private:
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Texture* grey = nullptr;
        bool greyTried = false;
        int width = 0, height = 0;
        long long stamp = -1, bytes = -1;  // the file when it was read
        // Software only: the texture is a streaming one whose pixels are the decoded file, read back
        // for sprite copies instead of keeping a second decoded picture.
        bool readable = false;
        uint32_t format = 0;
    };
    // watch: the file may be rewritten while the program runs (downloads), so its stamp is compared
    // on every use. Failed files are always compared, so a file that appears later is shown.
    Picture* LoadPicture(const std::string& file, bool watch);
    // The texture of a decoded file (or the remembered failure), on the frame loop.
    Picture* Upload(PictureDecoder::Decoded decoded);
    void UploadGrey(Picture& p, SDL_Surface* grey);
    // Uploads what the decoder finished.
    void TakeDecoded();
    // Whether every picture the list draws is uploaded; asks the decoder for those that are not.
    bool PicturesReady(const DrawList& list);
    SDL_Texture* PictureTexture(const std::string& file, bool grey, bool watch, int* w = nullptr, int* h = nullptr);
    void ForgetPicture(const std::string& file);
    void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
    Vector2 ToPixels(float x, float y) const;
    void DrawSprite(const DrawCommand& c);
    SDL_Surface* SoftSprite(const std::string& file, bool grey, bool tinted, const SDL_Rect& src, int w, int h);
    // A rectangle of a picture as a fresh ARGB8888 surface (null when it cannot be read).
    SDL_Surface* CopyRegion(const std::string& file, const SDL_Rect& src);
    // Software only: the greyed look of one sprite rectangle as a texture of that size; null when the
    // rectangle leaves the picture (the whole greyed picture is used then).
    SDL_Texture* GreyRegion(const std::string& file, const SDL_Rect& src, int texW, int texH);
    void TrimScaled();
    void DropScaled();
    // Software drawing: blits straight onto the window's surface, after what the renderer queued.
    void Blit(const DrawCommand& c, SDL_Surface* surface, int x, int y);
    bool SurfaceClip(const DrawCommand& c);  // false: the clip leaves nothing to draw
    void FlushRenderer();
    void DrawText(const DrawCommand& c);
    void DrawRect(const DrawCommand& c);
    void DrawRadial(const DrawCommand& c, SDL_Texture* texture, int texW, int texH);
    // Textured or plain triangles; in software cut small first (see SoftTriangles).
    void Geometry(SDL_Texture* texture, const SDL_Vertex* verts, int vertCount, const int* idx, int count);
    void SetClip(const DrawCommand& c);
    bool SaveCapture(const std::string& path);
    void Focus(bool focused, std::vector<InputEvent>& out);

    SdlOptions options_;
    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool software_ = false;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SdlAudio> audio_;
    std::map<std::string, Picture> textures_;
    PictureDecoder decoder_;
    std::string pendingCapture_;
    bool textInput_ = false;
    bool focused_ = true;
    bool shakeUp_ = false;
    bool clipOn_ = false;
    std::vector<int> fingers_;  // SDL finger ids by pointer id

    // Software drawing only: sprites drawn at the same size frame after frame get a copy made once at
    // that size (run-length coded when untinted), blitted straight onto the window's surface. Scaling
    // and blending every frame is what makes software frames slow.
    struct ScaledKey {
        std::string file;
        bool grey, tinted;
        int x, y, w, h, dw, dh;
        bool operator<(const ScaledKey& o) const {
            return std::tie(x, y, w, h, dw, dh, grey, tinted, file) <
                   std::tie(o.x, o.y, o.w, o.h, o.dw, o.dh, o.grey, o.tinted, o.file);
        }
    };
    struct Scaled {
        SDL_Surface* surface = nullptr;  // null until the size was seen on two frames
        uint64_t firstSeen = 0, lastUsed = 0;
    };
    std::map<ScaledKey, Scaled> scaled_;
    size_t scaledBytes_ = 0;
    // Greyed sprite rectangles drawn through the renderer (first sight of a size, fills), made only
    // when drawn grey: a greyed copy of a whole atlas costs as much as the atlas.
    struct GreyKey {
        std::string file;
        int x, y, w, h;
        bool operator<(const GreyKey& o) const {
            return std::tie(x, y, w, h, file) < std::tie(o.x, o.y, o.w, o.h, o.file);
        }
    };
    struct GreyPart {
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
        uint64_t lastUsed = 0;
    };
    std::map<GreyKey, GreyPart> greyParts_;
    size_t greyBytes_ = 0;
    SDL_Surface* target_ = nullptr;               // the window's surface during a software frame
    bool rendererPending_ = false;                // the renderer has queued drawing not yet done
    uint64_t frame_ = 0;
};

}  // namespace ludo
