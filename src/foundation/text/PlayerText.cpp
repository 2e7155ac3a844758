#include "foundation/text/PlayerText.h"

#include <cstdint>

namespace ludo::PlayerText {
namespace {

struct Decoded {
    char32_t cp = 0;
    size_t len = 1;  // bytes taken; for an ill-formed sequence its longest valid beginning, at least 1
    bool ok = false;
};

// One code point at the start of `s` (not empty), after the well-formed byte ranges of Unicode's UTF-8
// table; an ill-formed sequence ends at the first byte that cannot continue it.
Decoded Decode(std::string_view s) {
    auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t b0 = byte(0);
    if (b0 < 0x80) return {b0, 1, true};
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return {};
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= s.size()) return {0, i, false};
        uint8_t b = byte(i);
        uint8_t l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
        if (b < l || b > h) return {0, i, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, i, true};
}

bool Removed(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        Decoded d = Decode(text);
        if (!d.ok) return false;
        text.remove_prefix(d.len);
    }
    return true;
}

std::string Clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        Decoded d = Decode(text);
        if (!d.ok)
            Append(out, 0xFFFD);
        else if (!Removed(d.cp))
            out.append(text.substr(0, d.len));
        text.remove_prefix(d.len);
    }
    return out;
}

size_t Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace ludo::PlayerText
