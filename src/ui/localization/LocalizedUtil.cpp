/*
 * Turns a key and its arguments into display text: Lookup fetches the raw text from LocalizedDict,
 * FormatArgs fills the placeholders, and RecoverNewLine restores the line breaks last. Faults in
 * keys or formats are logged and still yield a string. The character tests at the end decode UTF-8
 * themselves and share one scanner.
 */
#include "ui/localization/LocalizedUtil.h"

#include "foundation/log/Log.h"
#include "ui/localization/LocalizedDict.h"

namespace ludo {
namespace {
// Replaces matches from left to right without rescanning what was inserted. `from` must not be
// empty, because an empty match would never move pos forward.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos)).append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Decodes one UTF-8 code point at text[i]; returns its length (1 for a stray byte).
size_t Decode(std::string_view text, size_t i, char32_t* cp) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xE4 >> 4 is 0xE, so three bytes. A continuation byte in
    // this place, or a sequence cut off by the end of the text, gives 0 or fails the size check
    // below.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) {
        *cp = 0xFFFD;
        return 1;
    }
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
            *cp = 0xFFFD;
            return 1;
        }
        // Each continuation byte adds six bits: E4 B8 AD becomes 0x4, then 0x138, then 0x4E2D.
        v = (v << 6) | (cc & 0x3F);
    }
    *cp = v;
    return n;
}

// Stray bytes decode to U+FFFD, which lies outside both ranges, so they never count as a match and
// the scan moves on by one byte.
bool AnyCodePoint(std::string_view text, bool latinToo) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        i += Decode(text, i, &cp);
        if (cp >= 0x4E00 && cp <= 0x9FA5) return true;
        if (latinToo && ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return true;
    }
    return false;
}
}  // namespace

std::string LocalizedUtil::Lookup(std::string_view key, std::span<const std::string> args) {
    const std::string* text = LocalizedDict::Ins().Find(key);
    if (!text || text->empty()) {
        Log::Error("没有找到相应的本地化字符串:" + std::string(key));
        return std::string(key);
    }
    if (args.empty()) return RecoverNewLine(*text);
    // Line breaks are restored after filling, so a "$$$" inside an argument becomes a line break
    // too.
    return RecoverNewLine(FormatArgs(*text, args));
}

std::string LocalizedUtil::FormatArgs(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    bool faulty = false;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') i += 2;
            else {
                faulty = true;
                ++i;
            }
            out += '}';
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // Without a closing brace `inside` stays empty, no digits are found, and the brace is
        // treated as a lone one.
        size_t close = format.find('}', i);
        std::string_view inside = close == std::string_view::npos ? std::string_view() : format.substr(i + 1, close - i - 1);
        size_t digits = 0;
        while (digits < inside.size() && inside[digits] >= '0' && inside[digits] <= '9') ++digits;
        // For "{1,5}" the inside is "1,5": one digit followed by a comma, so args[1] is used and
        // the width is dropped. The limit of six digits keeps stoul within range.
        bool shapeOk = digits > 0 && digits <= 6 && (digits == inside.size() || inside[digits] == ',' || inside[digits] == ':');
        size_t index = shapeOk ? std::stoul(std::string(inside.substr(0, digits))) : 0;
        if (!shapeOk || index >= args.size()) {
            faulty = true;
            // Just the brace is written here; the characters after it pass through the loop as
            // ordinary text.
            out += c;
            ++i;
            continue;
        }
        // Arguments are not scanned again, so braces in a player's name are kept as they are.
        out += args[index];
        i = close + 1;
    }
    // One line is logged per call, however many placeholders were at fault.
    if (faulty) Log::Error("text format does not fit its arguments: " + std::string(format));
    return out;
}

std::string LocalizedUtil::RecoverNewLine(std::string_view text) { return ReplaceAll(text, "$$$", "\n"); }
std::string LocalizedUtil::ReplaceNewLine(std::string_view text) { return ReplaceAll(text, "\n", "$$$"); }
bool LocalizedUtil::ContainChinese(std::string_view text) { return AnyCodePoint(text, false); }
bool LocalizedUtil::ContainChineseOrEnglish(std::string_view text) { return AnyCodePoint(text, true); }

}  // namespace ludo
