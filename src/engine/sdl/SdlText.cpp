/*
 * Breaks UTF-8 text into lines across two font faces, measures it, and renders it into textures
 * kept in a cache. Measure and Render take the same path: FacesFor picks the faces and shared line
 * metrics, Layout cuts the lines, and Runs splits a line by face for both width and drawing, so
 * the two agree on where lines break at a given pixel size. Render's results stay owned by the
 * cache, and callers only borrow them until EndFrame drops an idle entry or Clear empties it. The
 * textures belong to the renderer passed in, so this object must be destroyed before that
 * renderer.
 */
#include "engine/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "foundation/log/Log.h"

namespace ludo {
namespace {

// Decodes one UTF-8 sequence at text[i]; malformed bytes come out as U+FFFD, one byte each.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte's high bits give the number of continuation bytes. For E4 B8 AD, E4 >> 4 is
    // 14, so two follow; the mask 0x3F >> 2 keeps 4, and shifting in 0x38 and 0x2D gives U+4E2D.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the text, uses up one byte,
    // so loops over a string always advance.
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = static_cast<unsigned char>(text[i + k]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Characters after which a line may break even without a space (CJK ideographs, kana, hangul, fullwidth forms).
bool BreaksAnywhere(uint32_t cp) { return cp >= 0x2E80 && cp <= 0xFFEF; }

// Idle age in frames that an entry must exceed to be dropped. EndFrame looks only every 60 frames,
// so an entry goes 241 to 300 frames after its last use.
constexpr uint64_t kKeepFrames = 240;

}  // namespace

SdlText::SdlText(SDL_Renderer* renderer, Faces faces) : renderer_(renderer), faces_(std::move(faces)) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("[SDL] TTF_Init: ") + TTF_GetError());
        return;
    }
    // Font falls back to the other file, so probe_ can hold the CJK face when the Latin one will
    // not open. Only glyph coverage is asked of it.
    probe_ = Font(false, 24);
    TTF_Font* cjk = Font(true, 24);
    ok_ = probe_ != nullptr || cjk != nullptr;
    if (!ok_) Log::Error("[SDL] no font could be opened; text will not be drawn");
}

SdlText::~SdlText() {
    Clear();
    // Each map entry opened its own handle, even where a fallback used the same file twice, so
    // closing every entry once is correct. Null entries record failed opens.
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
}

TTF_Font* SdlText::Font(bool cjk, int pixelSize) {
    // Clamping before the key is built lets out-of-range sizes share an entry: 0 uses the one for
    // 1.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_pair(cjk, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& file = cjk ? faces_.cjk : faces_.latin;
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!font && !file.empty() && fonts_.empty()) Log::Error("[SDL] cannot open font " + file + ": " + TTF_GetError());
    if (!font) {
        // The other face stands in, so a missing file costs a look rather than all text.
        const std::string& other = cjk ? faces_.latin : faces_.cjk;
        if (!other.empty()) font = TTF_OpenFont(other.c_str(), pixelSize);
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A null result is stored too, so a face that failed at this size is not opened again on every
    // call.
    fonts_[key] = font;
    return font;
}

bool SdlText::NeedsCjk(std::string_view text) {
    // Without a probe, coverage is unknown, so the CJK face is requested as well.
    if (!probe_) return true;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        if (cp < 0x80) continue;
        if (!TTF_GlyphIsProvided32(probe_, cp)) return true;
    }
    return false;
}

SdlText::Faceset SdlText::FacesFor(std::string_view text, int pixelSize) {
    Faceset f;
    f.mixed = NeedsCjk(text);
    f.latin = Font(false, pixelSize);
    f.cjk = f.mixed ? Font(true, pixelSize) : nullptr;
    // Either face may be null here, and each stands in for the other. If latin is still null
    // afterwards, nothing could be opened, and callers test just that field.
    if (!f.latin) f.latin = f.cjk;
    if (!f.cjk) f.cjk = f.latin;
    if (!f.latin) return f;
    // Both faces share one baseline and one line height, so a mixed line does not jump.
    f.ascent = TTF_FontAscent(f.latin);
    int descent = TTF_FontDescent(f.latin);
    f.lineSkip = TTF_FontLineSkip(f.latin);
    if (f.mixed && f.cjk != f.latin) {
        f.ascent = std::max(f.ascent, TTF_FontAscent(f.cjk));
        // Descents are negative, so the minimum is the deepest. Ascents 22 and 24 with descents -6
        // and -5 give ascent 24 and height 30.
        descent = std::min(descent, TTF_FontDescent(f.cjk));
        f.lineSkip = std::max(f.lineSkip, TTF_FontLineSkip(f.cjk));
    }
    f.height = f.ascent - descent;
    return f;
}

// Splits a line into runs of one face: characters the Latin face has stay in it, the rest (Chinese and
// other scripts) go to the CJK face.
void SdlText::Runs(std::string_view line, const Faceset& f, std::vector<Run>& out) {
    out.clear();
    if (!f.mixed || f.cjk == f.latin) {
        if (!line.empty()) out.push_back({std::string(line), f.latin});
        return;
    }
    for (size_t i = 0; i < line.size();) {
        size_t before = i;
        uint32_t cp = NextCodePoint(line, i);
        // This has to match the test in NeedsCjk, which decides whether the string is mixed at
        // all. "Hi 中文!" becomes three runs: "Hi ", "中文" and "!".
        TTF_Font* font = (cp < 0x80 || (probe_ && TTF_GlyphIsProvided32(probe_, cp))) ? f.latin : f.cjk;
        if (out.empty() || out.back().font != font) out.push_back({std::string(), font});
        out.back().text.append(line.substr(before, i - before));
    }
}

int SdlText::Width(std::string_view line, const Faceset& f) {
    std::vector<Run> runs;
    Runs(line, f, runs);
    int total = 0;
    for (const Run& r : runs) {
        int w = 0, h = 0;
        // A run that cannot be measured counts as zero width. Render advances by run in the same
        // way, so the sums line up.
        if (TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

void SdlText::Layout(std::string_view text, const Faceset& f, int wrapWidth, std::vector<Line>& lines) {
    lines.clear();
    auto width = [&](const std::string& s) { return s.empty() ? 0 : Width(s, f); };
    size_t start = 0;
    // The <= lets text ending in a newline produce a final empty line: "a\n" gives two lines. At
    // least one line always results, which the lines.size() - 1 in Measure and Render relies on.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (wrapWidth <= 0) {
            std::string s(para);
            lines.push_back({s, width(s)});
        } else {
            // Greedy wrapping: grow the line one character at a time, remember the last place it may
            // break, and cut there when the line gets too wide (mid-word when a word alone is too wide).
            std::string line;
            size_t lastBreak = std::string::npos;  // byte length of `line` at the last break chance
            size_t i = 0;
            while (i < para.size()) {
                size_t before = i;
                uint32_t cp = NextCodePoint(para, i);
                std::string candidate = line + std::string(para.substr(before, i - before));
                // A space never forces a break, so trailing spaces may overhang and are trimmed
                // later. A character wider than the limit still gets placed, because an empty line
                // accepts anything.
                if (!line.empty() && cp != ' ' && width(candidate) > wrapWidth) {
                    // With 10-pixel characters and a limit of 50, "ab cdef" overflows at "e". The
                    // last break is at byte 3, so "ab" is emitted and "cd" moves down to start the
                    // next line as "cde".
                    size_t cut = lastBreak != std::string::npos ? lastBreak : line.size();
                    std::string head = line.substr(0, cut);
                    std::string rest = line.substr(cut);
                    while (!head.empty() && head.back() == ' ') head.pop_back();
                    size_t skip = rest.find_first_not_of(' ');
                    rest = skip == std::string::npos ? std::string() : rest.substr(skip);
                    lines.push_back({head, width(head)});
                    line = rest + std::string(para.substr(before, i - before));
                    // The old offset referred to the line just emitted and would cut the new one
                    // in the wrong place.
                    lastBreak = std::string::npos;
                } else {
                    line = std::move(candidate);
                }
                if (cp == ' ' || BreaksAnywhere(cp)) lastBreak = line.size();
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back({line, width(line)});
        }
        if (end == text.size()) break;
        start = end + 1;
    }
}

Vector2 SdlText::Measure(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) {
    // Written as a negation so that a NaN size is rejected too.
    if (!ok_ || text.empty() || !(fontSize > 0)) return {};
    // Layout happens at a whole pixel size; the result is scaled back to the caller's unit.
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    float scale = fontSize / static_cast<float>(px);
    Faceset f = FacesFor(text, px);
    if (!f.latin) return {};
    std::vector<Line> lines;
    // The limit is converted to layout pixels: size 13.6 is laid out at 14, so 100 units become
    // 102 pixels. It stays at least 1 because Layout takes 0 as no wrapping.
    int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(std::floor(wrapWidth / scale))) : 0;
    Layout(text, f, wrap, lines);
    int w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    int lh = std::max(1, static_cast<int>(std::lround(f.lineSkip * lineSpacing)));
    // Spacing applies between lines, not after the last. Line skip 30, spacing 1.2, three lines
    // and height 28 give 36 * 2 + 28 = 100.
    int h = lh * static_cast<int>(lines.size() - 1) + f.height;
    return {w * scale, h * scale};
}

SdlText::Rendered SdlText::Render(std::string_view text, int pixelSize, int wrapWidth, float lineSpacing, TextAlign align) {
    if (!ok_ || text.empty() || pixelSize <= 0) return {};
    // Spacing is stored in thousandths, so tiny float differences still find the same entry.
    Key key{std::string(text), pixelSize, wrapWidth, static_cast<int>(std::lround(lineSpacing * 1000)), static_cast<int>(align)};
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.rendered;
    }
    Rendered out;
    Faceset f = FacesFor(text, pixelSize);
    if (f.latin) {
        std::vector<Line> lines;
        Layout(text, f, wrapWidth, lines);
        int w = 1;
        for (const Line& l : lines) w = std::max(w, l.width);
        int lh = std::max(1, static_cast<int>(std::lround(f.lineSkip * lineSpacing)));
        int h = std::max(1, lh * static_cast<int>(lines.size() - 1) + f.height);
        SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (sheet) {
            SDL_FillRect(sheet, nullptr, 0);
            int column = static_cast<int>(align) % 3;  // 0 left, 1 centre, 2 right
            std::vector<Run> runs;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].text.empty()) continue;
                int x = column == 0 ? 0 : column == 1 ? (w - lines[i].width) / 2 : w - lines[i].width;
                Runs(lines[i].text, f, runs);
                for (const Run& r : runs) {
                    SDL_Surface* s = TTF_RenderUTF8_Blended(r.font, r.text.c_str(), SDL_Color{255, 255, 255, 255});
                    if (!s) continue;
                    // Copies colour and alpha unchanged. Blending onto the transparent sheet would
                    // multiply white by its alpha and darken the soft glyph edges.
                    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                    // Puts both faces on one baseline. On the second line, with line height 36,
                    // shared ascent 24 and a face ascent of 22, the run starts at 36 + 24 - 22 =
                    // 38.
                    int top = static_cast<int>(i) * lh + f.ascent - TTF_FontAscent(r.font);
                    SDL_Rect dst{x, top, s->w, s->h};
                    SDL_BlitSurface(s, nullptr, sheet, &dst);
                    x += s->w;
                    SDL_FreeSurface(s);
                }
            }
            out.texture = SDL_CreateTextureFromSurface(renderer_, sheet);
            if (out.texture) {
                SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
                out.width = w;
                out.height = h;
            }
            // The sheet passes to the cache only together with a texture; otherwise it is freed
            // here. The flag is read when an entry is made, so entries already cached do not gain
            // a surface.
            if (out.texture && keepSurfaces_) {
                SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_BLEND);
                out.surface = sheet;
            } else {
                SDL_FreeSurface(sheet);
            }
        }
    }
    // Failed renders are cached as empty results, so they are not attempted again while the entry
    // lives.
    cache_[std::move(key)] = Entry{out, frame_};
    return out;
}

void SdlText::EndFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.rendered.texture) SDL_DestroyTexture(it->second.rendered.texture);
            if (it->second.rendered.surface) SDL_FreeSurface(it->second.rendered.surface);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Fonts stay open, so text can be rendered again straight away. Any Rendered handed out earlier is
// invalid after this.
void SdlText::Clear() {
    for (auto& [key, entry] : cache_) {
        if (entry.rendered.texture) SDL_DestroyTexture(entry.rendered.texture);
        if (entry.rendered.surface) SDL_FreeSurface(entry.rendered.surface);
    }
    cache_.clear();
}

}  // namespace ludo
