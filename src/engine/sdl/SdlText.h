#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Backend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace ludo {

// Text drawn with SDL_ttf, which has no font fallback of its own: each character is set in the Latin face
// when it has the glyph, else in the CJK face (Chinese, Japanese, Korean), on one shared baseline.
// Rendered strings are cached as white textures and tinted when drawn.
class SdlText {
public:
    struct Faces {
        std::string latin;  // DejaVu Sans (bold)
        std::string cjk;    // WenQuanYi Micro Hei
    };
    SdlText(SDL_Renderer* renderer, Faces faces);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // False when no face could be opened: text is then measured as empty and not drawn.
    bool Ok() const { return ok_; }

    // Size in the unit of fontSize (the layout is done at a whole pixel size and scaled).
    Vector2 Measure(std::string_view text, float fontSize, float wrapWidth, float lineSpacing);

    struct Rendered {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;  // the same pixels, kept when KeepSurfaces is set
        int width = 0, height = 0;       // pixels
    };
    // Software drawing blits text straight from memory; it asks for the surfaces to be kept.
    void KeepSurfaces(bool keep) { keepSurfaces_ = keep; }
    // A white texture of the text laid out at a pixel size; lines aligned per `align`. Null texture for
    // empty text or when rendering fails.
    Rendered Render(std::string_view text, int pixelSize, int wrapWidth, float lineSpacing, TextAlign align);

    // Some character of the string is set in the CJK face (the Latin one lacks its glyph).
    bool UsesCjkFace(std::string_view text) { return NeedsCjk(text); }

    // Drops textures that have not been drawn for a while; called once a frame.
    void EndFrame();
    void Clear();
    size_t CachedCount() const { return cache_.size(); }

private:
    struct Line {
        std::string text;
        int width = 0;
    };
    // The faces a string is set in at one pixel size, with the line metrics they share.
    struct Faceset {
        TTF_Font* latin = nullptr;
        TTF_Font* cjk = nullptr;
        bool mixed = false;  // some glyph needs the CJK face
        int ascent = 0, height = 0, lineSkip = 0;
    };
    struct Run {
        std::string text;
        TTF_Font* font;
    };
    TTF_Font* Font(bool cjk, int pixelSize);
    bool NeedsCjk(std::string_view text);
    Faceset FacesFor(std::string_view text, int pixelSize);
    void Runs(std::string_view line, const Faceset& f, std::vector<Run>& out);
    int Width(std::string_view line, const Faceset& f);
    void Layout(std::string_view text, const Faceset& f, int wrapWidth, std::vector<Line>& lines);

    SDL_Renderer* renderer_;
    Faces faces_;
    bool ok_ = false;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    TTF_Font* probe_ = nullptr;  // Latin face, for glyph coverage checks

    struct Key {
        std::string text;
        int pixelSize, wrapWidth, spacingMilli, align;
        bool operator<(const Key& o) const {
            return std::tie(pixelSize, wrapWidth, spacingMilli, align, text) <
                   std::tie(o.pixelSize, o.wrapWidth, o.spacingMilli, o.align, o.text);
        }
    };
    struct Entry {
        Rendered rendered;
        uint64_t lastUsed = 0;
    };
    std::map<Key, Entry> cache_;
    uint64_t frame_ = 0;
    bool keepSurfaces_ = false;
};

}  // namespace ludo
