#include "foundation/json/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace ludo::json_text {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Drops a leading "+" (from_chars takes only "-"); false when no digit-like text follows a sign.
bool StripPlus(std::string_view& s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    }
    return !s.empty();
}

template <class F>
void AppendReal(std::string& out, F value, int precision, bool json) {
    if (std::isnan(value)) {
        out += json ? "null" : "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += json ? "null" : (value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    bool point = false;
    for (char* p = buf; p != r.ptr; ++p) {
        if (*p == 'e') *p = 'E';
        if (*p == '.' || *p == 'E') point = true;
    }
    out.append(buf, r.ptr);
    if (json && !point) out += ".0";
}

}  // namespace

void AppendFloat(std::string& out, float value, bool json) { AppendReal(out, value, 7, json); }
void AppendDouble(std::string& out, double value, bool json) { AppendReal(out, value, 15, json); }

void AppendInt(std::string& out, int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendUInt(std::string& out, uint64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

template <class I>
static bool ParseInteger(std::string_view text, I& out) {
    std::string_view s = Trim(text);
    if (!StripPlus(s)) return false;
    size_t digit = s.front() == '-' ? 1 : 0;
    if (digit >= s.size() || s[digit] < '0' || s[digit] > '9') return false;
    I v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool ParseInt32(std::string_view text, int32_t& out) { return ParseInteger(text, out); }
bool ParseInt64(std::string_view text, int64_t& out) { return ParseInteger(text, out); }

template <class F>
static bool ParseReal(std::string_view text, F& out) {
    std::string_view s = Trim(text);
    if (!StripPlus(s)) return false;
    F v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow gives the (signed) zero; overflow is not a number of this type.
        double d = 0;
        auto r2 = std::from_chars(s.data(), s.data() + s.size(), d);
        if (r2.ec == std::errc()) {
            if (std::fabs(d) > 1) return false;
            out = static_cast<F>(d);
            return true;
        }
        bool negative = s.front() == '-';
        // The double parse failed too: tell overflow from underflow by the exponent's sign.
        auto e = s.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= s.size() || s[e + 1] != '-') return false;
        out = negative ? -F(0) : F(0);
        return true;
    }
    if (r.ec != std::errc()) return false;
    out = v;
    return true;
}

bool ParseFloat(std::string_view text, float& out) { return ParseReal(text, out); }
bool ParseDouble(std::string_view text, double& out) { return ParseReal(text, out); }

bool ParseBool(std::string_view text, bool& out) {
    std::string_view s = Trim(text);
    auto eq = [&](std::string_view word) {
        if (s.size() != word.size()) return false;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (eq("true")) {
        out = true;
        return true;
    }
    if (eq("false")) {
        out = false;
        return true;
    }
    return false;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// 0: written as it is; 1: needs attention (escape, or the start of a multi-byte sequence).
struct EscapeTable {
    uint8_t special[256];
    constexpr EscapeTable() : special() {
        for (int i = 0; i < 256; ++i) special[i] = (i < 0x20 || i >= 0x7F || i == '"' || i == '\\') ? 1 : 0;
    }
};
constexpr EscapeTable kEscape;
constexpr char kHex[] = "0123456789ABCDEF";

void AppendUnit(std::string& out, uint32_t unit) {
    char e[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    out.append(e, 6);
}

bool Cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at s[i] (lead byte >= 0x80). Surrogates encoded in three bytes are
// accepted so that lone surrogates read from \u escapes survive. Returns the length, 0 if invalid.
size_t Decode(const unsigned char* s, size_t n, size_t i, uint32_t& cp) {
    unsigned char c = s[i];
    if (c >= 0xC2 && c <= 0xDF) {
        if (i + 1 < n && Cont(s[i + 1])) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            return 2;
        }
        return 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (i + 2 < n && Cont(s[i + 1]) && Cont(s[i + 2])) {
            if (c == 0xE0 && s[i + 1] < 0xA0) return 0;  // overlong
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            return 3;
        }
        return 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (i + 3 < n && Cont(s[i + 1]) && Cont(s[i + 2]) && Cont(s[i + 3])) {
            if (c == 0xF0 && s[i + 1] < 0x90) return 0;  // overlong
            if (c == 0xF4 && s[i + 1] >= 0x90) return 0;  // beyond U+10FFFF
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            return 4;
        }
        return 0;
    }
    return 0;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    out += '"';
    size_t i = 0;
    while (i < n) {
        size_t run = i;
        while (run < n && !kEscape.special[s[run]]) ++run;
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            if (i == n) break;
        }
        unsigned char c = s[i];
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            default: break;
        }
        if (c < 0x80) {
            AppendUnit(out, c);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t len = Decode(s, n, i, cp);
        if (len == 0) {
            // Not UTF-8: the byte's Latin-1 reading keeps its value and the output valid.
            AppendUnit(out, c);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
        i += len;
    }
    out += '"';
}

}  // namespace ludo::json_text
