/*
 * Keeps what the engine asks for in memory, so that a test can read it back. The count of rendered
 * frames is the only clock: Render raises it, and the age of a clip is the difference from the
 * count stored when it started. Pushed events wait until PollEvents hands them over, and capture
 * paths wait until the next Render writes their files. Text size comes from one wrapping pass over
 * the code points.
 */
#include "engine/headless/HeadlessBackend.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace ludo {

HeadlessBackend::HeadlessBackend(int width, int height) {
    screen_.width = width;
    screen_.height = height;
    screen_.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

// Appends the pushed events in order to whatever out already holds. The clear then drops the
// moved-from events, so none is delivered twice.
void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    for (auto& e : pending_) out.push_back(std::move(e));
    pending_.clear();
}

namespace {
// Width of one code point in em.
float Advance(uint32_t cp) {
    if (cp == ' ') return 0.3f;
    if (cp < 0x80) return 0.5f;
    if (cp >= 0x1100) return 1.0f;  // CJK, kana, hangul, emoji: full width
    return 0.6f;
}

// Needs i < s.size() and moves i on by at least one byte, so the loop in MeasureText ends on
// malformed text too. A bad lead byte or a sequence cut off by the end counts as one byte. For E4
// B8 AD, the lead gives 4, then 0x138, then 0x4E2D.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}
}  // namespace

Vector2 HeadlessBackend::MeasureText(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) {
    if (text.empty() || fontSize <= 0) return {0, 0};
    float lineH = fontSize * 1.2f * (lineSpacing > 0 ? lineSpacing : 1);
    float widest = 0, x = 0;
    int lines = 1;
    // Greedy wrapping per code point; wide characters may break anywhere, Latin words at spaces.
    float wordW = 0, spaces = 0;  // the word being written; trailing spaces (not counted at a break)
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, x - spaces);
            x = 0;
            wordW = 0;
            spaces = 0;
            ++lines;
            continue;
        }
        float w = Advance(cp) * fontSize;
        if (wrapWidth > 0 && x + w > wrapWidth && x > 0) {
            // A Latin word that began after a break point moves down whole. At size 10 and wrap
            // width 20, "aa bbb" overflows on its second b with x = 18 and wordW = 5, so the new
            // line starts at 5. A word that fills the line alone has wordW equal to x and is split
            // where it stands.
            bool breakWord = cp != ' ' && cp < 0x1100 && wordW > 0 && wordW < x;
            float carry = breakWord ? wordW : 0;
            widest = std::max(widest, x - carry - (breakWord ? 0 : spaces));
            x = carry;
            ++lines;
        }
        x += w;
        wordW = (cp == ' ' || cp >= 0x1100) ? 0 : wordW + w;
        spaces = cp == ' ' ? spaces + w : 0;
    }
    widest = std::max(widest, x - spaces);
    return {widest, lineH * static_cast<float>(lines)};
}

void HeadlessBackend::Render(const DrawList& list) {
    ++frames_;
    // Only the address is kept, so LastFrame is usable just as long as the caller keeps the list
    // alive.
    last_ = &list;
    for (auto& path : captures_) WriteGreyPng(path, screen_.width, screen_.height, 128);
    captures_.clear();
}

// True means the path was queued; the file appears during the next Render.
bool HeadlessBackend::CaptureScreen(const std::string& pngPath) {
    if (pngPath.empty()) return false;
    captures_.push_back(pngPath);
    return true;
}

int HeadlessBackend::PlayClip(const AudioClip& clip, float volume, bool loop) {
    int v = ++nextVoice_;
    played_.push_back({v, clip.path, volume, loop});
    voiceStart_[v] = frames_;
    return v;
}

void HeadlessBackend::StopVoice(int voice) {
    for (auto& p : played_)
        if (p.voice == voice) p.stopped = true;
    voiceStart_.erase(voice);
}

void HeadlessBackend::SetVoiceVolume(int voice, float volume) {
    for (auto& p : played_)
        if (p.voice == voice) p.volume = volume;
}

// A one-shot started at frame 10 with a length of 30 plays through frame 39 and has ended at 40.
// Loops play until StopVoice. After ClearPlayed the record is gone, so older voices report false.
bool HeadlessBackend::IsVoicePlaying(int voice) const {
    auto it = voiceStart_.find(voice);
    if (it == voiceStart_.end()) return false;
    for (auto& p : played_)
        if (p.voice == voice) return !p.stopped && (p.loop || frames_ - it->second < static_cast<uint64_t>(oneShotFrames_));
    return false;
}

bool WriteGreyPng(const std::string& path, int width, int height, unsigned char grey) {
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), static_cast<size_t>(width), grey);
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    // zlen goes in as the buffer capacity and comes back as the size used, hence the resize below.
    if (compress(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return false;
    z.resize(zlen);
    auto be32 = [](std::vector<unsigned char>& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
    };
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The checksum covers the type and data but not the length, so start is taken after the length
    // is written.
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        be32(png, static_cast<uint32_t>(data.size()));
        size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
        be32(png, static_cast<uint32_t>(crc));
    };
    std::vector<unsigned char> ihdr;
    be32(ihdr, static_cast<uint32_t>(width));
    be32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit greyscale
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose stands first so that the file is closed even after a short write, and a failed final
    // flush also yields false.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace ludo
