#include "foundation/json/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <algorithm>
#include <system_error>

namespace ludo::json_text {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns a view of the same characters without copying. A text of nothing but white space becomes
// empty, which StripPlus then refuses.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Drops a leading "+" (from_chars takes only "-"); false when no digit-like text follows a sign.
bool StripPlus(std::string_view& s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be accepted as -5.
        if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    }
    // Empty text fails here, so ParseInteger can read s.front() right after a successful call.
    return !s.empty();
}

// 10^e sits at index e + 5. The last entry, 1e15, is the upper limit AppendGeneral needs for P =
// 15.
constexpr double kPow10[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Entry i is 10^i; 10^19 is the largest power of ten that fits in uint64_t.
constexpr uint64_t kPow10U[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                                100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                                10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// The general form with P significant digits for the common magnitudes 1e-5 <= a < 10^P, computed
// exactly in integers (the library's precision formatting is several times slower). Same text as
// printf's %.PG: round half to even on the exact binary value, trailing zeros removed. Returns
// false for values it leaves to the library.
template <class F, int P, class Wide>
bool AppendGeneral(std::string& out, F value) {
    constexpr int kMantissa = std::numeric_limits<F>::digits;
    double a = std::fabs(static_cast<double>(value));
    // Zero also goes to the library. Nothing has been appended at either place that returns false,
    // so the caller can write the value without undoing anything.
    if (!(a >= 1e-5) || a >= kPow10[P + 5]) return false;
    int e10 = -5;
    while (a >= kPow10[e10 + 6]) ++e10;  // 10^e10 <= a < 10^(e10+1)
    int e2;
    F fr = std::frexp(std::fabs(value), &e2);
    auto m = static_cast<uint64_t>(std::ldexp(fr, kMantissa));  // a = m * 2^(e2 - kMantissa)
    int k = kMantissa - e2;                                      // > 0 in this range
    int p = P - 1 - e10;                                          // a * 10^p has P digits before the point
    // p is at most 11 for float and 19 for double. A 24-bit m times 10^11 stays below 2^61 and a
    // 53-bit m times 10^19 below 2^117, so n can't overflow its Wide type. A larger P or a smaller
    // lower limit would need this checked again.
    Wide n = static_cast<Wide>(m);
    for (int i = 0; i < p; i += 19) n *= static_cast<Wide>(kPow10U[std::min(19, p - i)]);
    // The shift leaves the whole part of a * 10^p; the bits it drops decide the rounding. For
    // 12.5f: e10 = 1, p = 5, m = 13107200 and k = 20, which gives q = 1250000 with no remainder.
    Wide q = n >> k;
    // A float from 8388608 up has k == 0: n is already whole, and a shift by k - 1 would be
    // undefined.
    if (k > 0) {
        Wide r = n - (q << k);
        Wide half = Wide{1} << (k - 1);
        if (r > half || (r == half && (q & 1))) ++q;
    }
    // Rounding up can carry into one more digit: the double just below 1 gives q = 10^15, which
    // becomes 10^14 with e10 raised from -1 to 0, so the text is "1".
    if (q == static_cast<Wide>(kPow10U[P])) {
        q = static_cast<Wide>(kPow10U[P - 1]);
        // The carry reached 10^P, where the general form switches to an exponent; the library
        // writes that one, as in "1E+15".
        if (++e10 >= P) return false;
    }
    char digits[24];
    auto d = static_cast<uint64_t>(q);
    for (int i = P - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + d % 10);
        d /= 10;
    }
    int len = P;
    while (len > 1 && digits[len - 1] == '0') --len;
    if (std::signbit(value)) out += '-';
    // The general form uses an exponent below 10^-4, and -5 is the only such exponent that gets
    // here: 0.000015 becomes "1.5E-05".
    if (e10 == -5) {
        out += digits[0];
        if (len > 1) {
            out += '.';
            out.append(digits + 1, static_cast<size_t>(len - 1));
        }
        out += "E-05";
    } else if (e10 < 0) {
        out += "0.";
        // Restores the zeros between the point and the first digit: 0.0025 has e10 = -3, so two
        // zeros precede "25".
        out.append(static_cast<size_t>(-e10 - 1), '0');
        out.append(digits, static_cast<size_t>(len));
    } else {
        int whole = e10 + 1;
        out.append(digits, static_cast<size_t>(std::min(len, whole)));
        // Puts back zeros of the whole part that were trimmed as trailing: 1200 has digits "12"
        // and whole = 4, so two zeros follow.
        if (len < whole) out.append(static_cast<size_t>(whole - len), '0');
        if (len > whole) {
            out += '.';
            out.append(digits + whole, static_cast<size_t>(len - whole));
        }
    }
    return true;
}

// The largest text with 7 (float) or 15 (double) significant digits that still reads back as that
// type. The type's largest values round up past it ("1.79769313486232E+308" is beyond every double),
// so they are written as this instead: the nearest text that reads.
template <class F>
struct Largest;
template <>
struct Largest<float> {
    static constexpr float value = 3.402823e38f;
    static constexpr const char* text = "3.402823E+38";
};
template <>
struct Largest<double> {
    static constexpr double value = 1.79769313486231e308;
    static constexpr const char* text = "1.79769313486231E+308";
};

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
    if (std::fabs(value) > Largest<F>::value) {
        if (value < 0) out += '-';
        out += Largest<F>::text;
        return;
    }
    size_t start = out.size();
    bool fast;
    if constexpr (std::is_same_v<F, float>) fast = AppendGeneral<float, 7, uint64_t>(out, value);
    else fast = AppendGeneral<double, 15, unsigned __int128>(out, value);
    if (!fast) {
        char buf[48];
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
        for (char* p = buf; p != r.ptr; ++p)
            if (*p == 'e') *p = 'E';
        out.append(buf, r.ptr);
    }
    if (json && out.find_first_of(".E", start) == std::string::npos) out += ".0";
}

}  // namespace

void AppendFloat(std::string& out, float value, bool json) { AppendReal(out, value, 7, json); }
void AppendDouble(std::string& out, double value, bool json) { AppendReal(out, value, 15, json); }

void AppendInt(std::string& out, int64_t value) {
    // The longest int64_t text, the minimum with its sign, takes 20 characters, so to_chars can't
    // run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    // Short numbers are most numbers; a call to copy three bytes costs more than the bytes.
    if (r.ptr - buf <= 4) {
        for (const char* p = buf; p != r.ptr; ++p) out.push_back(*p);
    } else {
        out.append(buf, r.ptr);
    }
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
    // At least one digit must follow the optional minus, so a lone "-" is refused.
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
    // from_chars also takes "inf", "infinity" and "nan" in any letter case, so the plain texts
    // AppendReal writes for these values can be read back.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Tested before the range error because from_chars still reports where the number ended:
    // "1e-50x" is refused, not read as zero.
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow gives the (signed) zero; overflow is not a number of this type.
        double d = 0;
        // A range error leaves v unset and doesn't tell which limit was passed. For float the
        // wider type answers: "1e-50" reads as a tiny double and narrows to 0, while "1e39" is
        // above 1 and fails.
        auto r2 = std::from_chars(s.data(), s.data() + s.size(), d);
        if (r2.ec == std::errc()) {
            if (std::fabs(d) > 1) return false;
            out = static_cast<F>(d);
            return true;
        }
        bool negative = s.front() == '-';
        // The double parse failed too: tell overflow from underflow by the exponent's sign.
        auto e = s.find_first_of("eE");
        // For double the second parse fails in the same way, so the text decides: "-1e-400" gives
        // -0.0 and "1e400" fails.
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
    // Only the text is folded to lower case, so the word passed in must already be lower case.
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

// Picks the shortest form for the value: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
// Surrogates aren't combined here; a caller holding a pair must join it into one code point first,
// or each half gets its own three bytes.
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

// Writes exactly six characters and returns the position after them. The caller guarantees the
// room and a unit of at most 0xFFFF, since higher bits are dropped.
char* PutUnit(char* p, uint32_t unit) {
    p[0] = '\\';
    p[1] = 'u';
    p[2] = kHex[(unit >> 12) & 15];
    p[3] = kHex[(unit >> 8) & 15];
    p[4] = kHex[(unit >> 4) & 15];
    p[5] = kHex[unit & 15];
    return p + 6;
}

bool Cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at s[i] (lead byte >= 0x80). Surrogates encoded in three bytes are
// accepted so that lone surrogates read from \u escapes survive. Returns the length, 0 if invalid.
size_t Decode(const unsigned char* s, size_t n, size_t i, uint32_t& cp) {
    unsigned char c = s[i];
    // C0 and C1 are left out because they could only spell values below 0x80 in two bytes; they
    // end up at the final return 0.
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

// Escapes go through a small local buffer so that text full of \u escapes costs no string growth
// per character; long plain runs are appended directly.
void AppendQuoted(std::string& out, std::string_view text) {
    // Unsigned bytes are needed for indexing the table: a plain char of 0x80 or more could be
    // negative.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    {
        // Most texts need no escape at all: copy them straight.
        size_t run = 0;
        while (run < n && !kEscape.special[s[run]]) ++run;
        // Also covers empty text, which comes out as two quotes.
        if (run == n) {
            out.push_back('"');
            out.append(text);
            out.push_back('"');
            return;
        }
    }
    char buf[256];
    char* p = buf;
    char* const end = buf + sizeof buf;
    *p++ = '"';
    size_t i = 0;
    while (i < n) {
        size_t run = i;
        while (run < n && !kEscape.special[s[run]]) ++run;
        if (run > i) {
            size_t len = run - i;
            // The buffered text precedes this run, so it must be flushed before the run is
            // appended directly.
            if (len > static_cast<size_t>(end - p)) {
                out.append(buf, p);
                p = buf;
                out.append(text.data() + i, len);
            } else {
                std::memcpy(p, text.data() + i, len);
                p += len;
            }
            i = run;
            if (i == n) break;
        }
        if (end - p < 12) {
            out.append(buf, p);
            p = buf;
        }
        unsigned char c = s[i];
        char esc = 0;
        switch (c) {
            case '"': esc = '"'; break;
            case '\\': esc = '\\'; break;
            case '\b': esc = 'b'; break;
            case '\t': esc = 't'; break;
            case '\n': esc = 'n'; break;
            case '\f': esc = 'f'; break;
            case '\r': esc = 'r'; break;
            default: break;
        }
        if (esc) {
            *p++ = '\\';
            *p++ = esc;
            ++i;
            continue;
        }
        // Control characters without a short escape, and 0x7F.
        if (c < 0x80) {
            p = PutUnit(p, c);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t len = Decode(s, n, i, cp);
        if (len == 0) {
            // Not UTF-8: the byte's Latin-1 reading keeps its value and the output valid.
            p = PutUnit(p, c);
            ++i;
            continue;
        }
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which splits into
        // D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            p = PutUnit(p, 0xD800 + (cp >> 10));
            p = PutUnit(p, 0xDC00 + (cp & 0x3FF));
        } else {
            p = PutUnit(p, cp);
        }
        i += len;
    }
    // A final run may have filled the buffer exactly, leaving no room for the closing quote.
    if (p == end) {
        out.append(buf, p);
        p = buf;
    }
    *p++ = '"';
    out.append(buf, p);
}

}  // namespace ludo::json_text
