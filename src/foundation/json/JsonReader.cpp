/*
 * A pull reader: each Read() call advances through the text to the next token and leaves its kind
 * in token_ and its payload in view_, int_ or double_, which Value() then wraps. Grammar is kept
 * by a small state machine: state_ says what may come next, and stack_ holds, for each open
 * container, the state to resume once it closes. The lexing helpers move pos_ past what they
 * consume, and Read() picks the helper from the current character and state. Bad input ends in a
 * JsonException from one of the small throwing helpers.
 */
#include "foundation/json/JsonReader.h"

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "foundation/json/JsonText.h"

namespace ludo {

namespace {

// What may come next at the current position.
using Expect = uint8_t;
// The "first" and "after comma" states differ in one point: a closing bracket is accepted right
// after the opening one but not after a comma, so [] passes and [1,] is rejected.
constexpr Expect kTop = 0, kArrFirst = 1, kArrAfterValue = 2, kArrAfterComma = 3, kObjFirst = 4, kObjAfterName = 5,
                 kObjAfterColon = 6, kObjAfterValue = 7, kObjAfterComma = 8;

// The state a container returns to once the value that started in state s is complete.
constexpr Expect AfterValue(Expect s) {
    // In {"a":[1]} the inner array starts in kObjAfterColon, so kObjAfterValue is what follows it.
    // The top level leads back to itself, which lets several values stand one after another in the
    // same text.
    return s == kTop ? kTop : (s == kObjAfterColon ? kObjAfterValue : kArrAfterValue);
}

constexpr int32_t kNumber = static_cast<int32_t>(ParserToken::Number);
constexpr int32_t kTrue = static_cast<int32_t>(ParserToken::True);
constexpr int32_t kFalse = static_cast<int32_t>(ParserToken::False);
constexpr int32_t kNull = static_cast<int32_t>(ParserToken::Null);
constexpr int32_t kCharSeq = static_cast<int32_t>(ParserToken::CharSeq);

// Lookup tables built at compile time and indexed by byte. Callers cast to uint8_t first, because
// a plain char may be negative. Control characters do not stop a string run, so a raw line break
// inside a string is accepted.
struct CharTable {
    uint8_t stop[256];    // ends the plain run inside a double-quoted string
    uint8_t stopSq[256];  // inside a single-quoted string
    uint8_t space[256];
    constexpr CharTable() : stop(), stopSq(), space() {
        stop[static_cast<uint8_t>('"')] = stop[static_cast<uint8_t>('\\')] = 1;
        stopSq[static_cast<uint8_t>('\'')] = stopSq[static_cast<uint8_t>('\\')] = 1;
        space[static_cast<uint8_t>(' ')] = 1;
        // Covers codes 9 to 13, so vertical tab and form feed count as blanks too, besides the
        // four that JSON names.
        for (int c = '\t'; c <= '\r'; ++c) space[c] = 1;
    }
};
constexpr CharTable kChars;

// Gives -1 for anything but a hex digit, which callers must test before shifting the result in.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first quote or backslash at or after i, or n.
size_t ScanPlain(const char* s, size_t i, size_t n, char quote, const uint8_t* stop) {
#if defined(__SSE2__)
    // Sixteen bytes are compared at once. Bit k of the mask stands for byte k, so a mask of binary
    // 1000 means the hit is at i + 3. The loop bound keeps each load inside the text, and the
    // table loop finishes the tail; quote and stop must therefore describe the same quote
    // character.
    const __m128i q = _mm_set1_epi8(quote);
    const __m128i bs = _mm_set1_epi8('\\');
    while (i + 16 <= n) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, q), _mm_cmpeq_epi8(v, bs))));
        if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
        i += 16;
    }
#endif
    while (i < n && !stop[static_cast<uint8_t>(s[i])]) ++i;
    return i;
}

}  // namespace

JsonReader::JsonReader(std::string_view text) : text_(text) {}

// Strings and names are copied out, so the result outlives the next Read(). Null, the brackets and
// None give an empty monostate.
JsonValue JsonReader::Value() const {
    switch (token_) {
        case JsonToken::Int: return IntValue();
        case JsonToken::Long:
            if (unsigned_) return ULongValue();
            return LongValue();
        case JsonToken::Float: return FloatValue();
        case JsonToken::Double: return DoubleValue();
        case JsonToken::String:
        case JsonToken::PropertyName: return std::string(view_);
        case JsonToken::Boolean: return BoolValue();
        default: return std::monostate{};
    }
}

void JsonReader::InvalidChar(size_t pos) const {
    // The whole character when it is UTF-8, else the byte read as Latin-1.
    std::string ch;
    auto c = static_cast<unsigned char>(text_[pos]);
    // The lead byte tells the length: 0xE4 announces three bytes. A stray continuation byte (0x80
    // to 0xBF) gives 0 and takes the Latin-1 path, as does a sequence that is cut off or has a
    // wrong follow-up byte.
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    bool ok = len > 0 && pos + len <= text_.size();
    for (size_t i = 1; ok && i < len; ++i) ok = (static_cast<unsigned char>(text_[pos + i]) & 0xC0) == 0x80;
    if (ok) ch.assign(text_.substr(pos, len));
    else json_text::AppendUtf8(ch, c);
    throw JsonException("Invalid character '" + ch + "' in input string");
}

void JsonReader::InvalidToken(int32_t token) const {
    throw JsonException("Invalid token '" + ParserTokenName(token) + "' in input string");
}

void JsonReader::Incomplete() const { throw JsonException("Input doesn't evaluate to proper JSON text"); }

void JsonReader::TooDeep() const {
    throw JsonException("Nesting too deep: more than " + std::to_string(MaxDepth) + " levels of arrays and objects");
}

// Skips white space and comments.
void JsonReader::SkipSpace() {
    const size_t n = text_.size();
    const char* s = text_.data();
    // Loops because a comment may be followed by more blanks and further comments.
    for (;;) {
#if defined(__SSE2__)
        // Indented texts hold long runs of blanks: step over them sixteen bytes at a time.
        while (pos_ + 16 <= n && kChars.space[static_cast<uint8_t>(s[pos_])]) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos_));
            __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
            // The flip makes set bits mark the bytes that are not blank, so the lowest one is
            // where to stop. Vertical tab and form feed are missing from this comparison; they end
            // the fast loop and the bytewise loop below steps over them.
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ws)) ^ 0xFFFFu;
            if (mask != 0) {
                pos_ += static_cast<size_t>(__builtin_ctz(mask));
                break;
            }
            pos_ += 16;
        }
#endif
        while (pos_ < n && kChars.space[static_cast<uint8_t>(s[pos_])]) ++pos_;
        // With comments disabled the slash stays at pos_, and Read() then rejects it as an invalid
        // character.
        if (pos_ >= n || s[pos_] != '/' || !AllowComments) return;
        if (pos_ + 1 >= n) Incomplete();
        char next = s[pos_ + 1];
        if (next == '/') {
            const void* nl = std::memchr(s + pos_ + 2, '\n', n - pos_ - 2);
            // A line comment on the last line needs no line break: it simply runs to the end of
            // the text.
            pos_ = nl ? static_cast<size_t>(static_cast<const char*>(nl) - s) + 1 : n;
        } else if (next == '*') {
            size_t i = pos_ + 2;
            for (;;) {
                const void* star = i < n ? std::memchr(s + i, '*', n - i) : nullptr;
                if (!star) Incomplete();
                i = static_cast<size_t>(static_cast<const char*>(star) - s) + 1;
                if (i < n && s[i] == '/') break;
            }
            pos_ = i + 1;
        } else {
            InvalidChar(pos_ + 1);
        }
    }
}

// Expects pos_ on the opening quote and leaves it behind the closing one. The result is in view_,
// which refers either to the input or to string_.
void JsonReader::LexString(char quote) {
    const size_t n = text_.size();
    const char* s = text_.data();
    const uint8_t* stop = quote == '"' ? kChars.stop : kChars.stopSq;
    size_t i = ScanPlain(s, ++pos_, n, quote, stop);
    if (i >= n) Incomplete();
    if (s[i] == quote) {
        // No escape before the closing quote, so the text itself serves and nothing is copied.
        view_ = std::string_view(s + pos_, i - pos_);
        pos_ = i + 1;
        return;
    }
    // An escape was met: the decoded text is collected in string_. The buffer is reused, so the
    // next string with an escape overwrites what view_ showed before.
    string_.assign(s + pos_, i - pos_);
    for (;;) {
        // s[i] is a backslash or the closing quote.
        if (s[i] == quote) {
            pos_ = i + 1;
            view_ = string_;
            return;
        }
        if (++i >= n) Incomplete();
        // i now stands behind the escape letter, which is why the default case reports i - 1.
        char e = s[i++];
        switch (e) {
            case '"': case '\'': case '/': case '\\': string_ += e; break;
            case 'b': string_ += '\b'; break;
            case 'f': string_ += '\f'; break;
            case 'n': string_ += '\n'; break;
            case 'r': string_ += '\r'; break;
            case 't': string_ += '\t'; break;
            case 'u': {
                // Reads four hex digits without moving i, so the caller can look at a second
                // escape and still leave it unconsumed.
                auto unit = [&](size_t at) -> uint32_t {
                    uint32_t v = 0;
                    for (size_t k = 0; k < 4; ++k) {
                        if (at + k >= n) Incomplete();
                        int h = HexValue(s[at + k]);
                        if (h < 0) InvalidChar(at + k);
                        v = (v << 4) | static_cast<uint32_t>(h);
                    }
                    return v;
                };
                uint32_t u = unit(i);
                i += 4;
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i] == '\\' && s[i + 1] == 'u') {
                    // A following low surrogate completes the pair; otherwise the unit stays alone.
                    uint32_t low = unit(i + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                        // Skips the whole second escape. When it is no low surrogate, i stays on
                        // its backslash and the next round decodes it by itself.
                        i += 6;
                    }
                }
                json_text::AppendUtf8(string_, u);
                break;
            }
            default: InvalidChar(i - 1);
        }
        // Takes over the plain run up to the next backslash or quote, which restores the condition
        // the loop starts with.
        size_t start = i;
        i = ScanPlain(s, i, n, quote, stop);
        if (i >= n) Incomplete();
        string_.append(s + start, i - start);
    }
}

// Works in two steps: first the literal is checked against the number grammar and its end found,
// then it is converted to the narrowest fitting kind. Whole numbers try Int, Long, unsigned Long
// and then Double; literals with a fraction or exponent try Float before Double.
void JsonReader::LexNumber() {
    const size_t n = text_.size();
    const char* s = text_.data();
    const size_t start = pos_;
    size_t i = pos_;
    bool negative = false;
    if (s[i] == '-') {
        negative = true;
        if (++i >= n) Incomplete();
        if (!IsDigit(s[i])) InvalidChar(i);
    }
    const size_t digitsStart = i;
    uint64_t acc = 0;  // exact while there are at most 19 digits
    // A leading zero stands alone. In "01" the scan stops after the 0, and the check for a
    // delimiter below rejects the 1.
    if (s[i] == '0') {
        ++i;
    } else {
        while (i < n && IsDigit(s[i])) {
            acc = acc * 10 + static_cast<uint64_t>(s[i] - '0');
            ++i;
        }
    }
    const size_t digitsEnd = i;
    bool real = false;
    if (i < n && s[i] == '.') {
        // The spelling decides, not the value: 1.0 and 1e2 become Float, never Int.
        real = true;
        if (++i >= n) Incomplete();
        if (!IsDigit(s[i])) InvalidChar(i);
        while (i < n && IsDigit(s[i])) ++i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        real = true;
        if (++i >= n) Incomplete();
        if (s[i] == '+' || s[i] == '-') {
            if (++i >= n) Incomplete();
        }
        if (!IsDigit(s[i])) InvalidChar(i);
        while (i < n && IsDigit(s[i])) ++i;
    }
    if (i < n) {
        char c = s[i];
        // A number must end at the end of the text or at a delimiter, so "12a" is an error here
        // instead of 12 followed by something else.
        if (!(kChars.space[static_cast<uint8_t>(c)] || c == ',' || c == ']' || c == '}' || c == ':' || (c == '/' && AllowComments)))
            InvalidChar(i);
    }
    pos_ = i;
    unsigned_ = false;

    if (!real) {
        // Up to 19 digits cannot overflow uint64.
        size_t count = digitsEnd - digitsStart;
        if (count <= 19) {
            const uint64_t v = acc;
            if (!negative) {
                // 2147483647 is still Int and 2147483648 is Long. From 9223372036854775808 on,
                // int_ holds the raw bits and unsigned_ tells Value() to read them as unsigned.
                if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                    token_ = JsonToken::Int;
                    int_ = static_cast<int64_t>(v);
                } else if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                    token_ = JsonToken::Long;
                    int_ = static_cast<int64_t>(v);
                } else {
                    token_ = JsonToken::Long;
                    unsigned_ = true;
                    int_ = static_cast<int64_t>(v);
                }
                return;
            }
            // The negative side reaches one further than the positive: -2147483648 is still Int.
            if (v <= 2147483648ull) {
                token_ = JsonToken::Int;
                int_ = -static_cast<int64_t>(v);
                return;
            }
            if (v <= 9223372036854775808ull) {
                token_ = JsonToken::Long;
                // Subtracting in unsigned arithmetic also covers 9223372036854775808, whose
                // positive value has no int64_t form.
                int_ = static_cast<int64_t>(0 - v);
                return;
            }
        } else if (!negative && count == 20) {
            // Twenty digits may or may not fit, and acc may have wrapped, so from_chars decides:
            // 18446744073709551615 passes, one more fails and goes on to the double below.
            uint64_t v = 0;
            auto r = std::from_chars(s + digitsStart, s + digitsEnd, v);
            if (r.ec == std::errc()) {
                token_ = JsonToken::Long;
                unsigned_ = true;
                int_ = static_cast<int64_t>(v);
                return;
            }
        }
        // Beyond every integer type: keep the magnitude as a double rather than a wrong integer.
        double d = 0;
        auto r = std::from_chars(s + start, s + i, d);
        if (r.ec == std::errc()) {
            token_ = JsonToken::Double;
            double_ = d;
            return;
        }
    }

    // A value in float range is kept at float precision even though double_ stores it: 0.1 becomes
    // the nearest float, widened.
    float f = 0;
    auto r = std::from_chars(s + start, s + i, f);
    if (r.ec == std::errc()) {
        token_ = JsonToken::Float;
        double_ = f;
        return;
    }
    double d = 0;
    auto r2 = std::from_chars(s + start, s + i, d);
    if (r2.ec == std::errc()) {
        // The float conversion fails for values too large and too small alike, and the magnitude
        // tells which: 1e39 becomes a Double, 1e-50 a Float zero.
        if (std::fabs(d) < 1) {
            // Below the float range: the value rounds to a float zero or subnormal.
            token_ = JsonToken::Float;
            double_ = static_cast<float>(d);
        } else {
            token_ = JsonToken::Double;
            double_ = d;
        }
        return;
    }
    // Outside the double range: tiny values round to zero; huge ones have no value at all.
    bool tiny = false;
    // The sign of the exponent separates the two: 1e-400 gives zero and 1e400 throws. Reading s[k
    // + 1] stays inside the literal because the scan above demanded a sign or digit after the e.
    for (size_t k = start; k < i; ++k) {
        if (s[k] == 'e' || s[k] == 'E') {
            tiny = s[k + 1] == '-';
            break;
        }
    }
    if (tiny) {
        token_ = JsonToken::Float;
        double_ = negative ? -0.0 : 0.0;
        return;
    }
    // At most 40 characters go into the message, so a very long literal cannot flood it.
    std::string literal(s + start, std::min<size_t>(i - start, 40));
    if (i - start > 40) literal += "...";
    throw JsonException("Number out of range '" + literal + "' in input string");
}

// Text that ends inside the word counts as incomplete, a differing letter as an invalid character.
// What follows the word is left to the next Read().
void JsonReader::LexLiteral(std::string_view word) {
    const size_t n = text_.size();
    for (size_t k = 0; k < word.size(); ++k) {
        if (pos_ + k >= n) Incomplete();
        if (text_[pos_ + k] != word[k]) InvalidChar(pos_ + k);
    }
    pos_ += word.size();
}

// Lexes a string, number or literal at pos_ and returns its grammar symbol (sets token_ and the
// value); 0 when the character cannot start one.
int JsonReader::NextLexeme() {
    // The caller must have made sure that pos_ is inside the text.
    char c = text_[pos_];
    switch (c) {
        case '"':
            LexString('"');
            token_ = JsonToken::String;
            return kCharSeq;
        case '\'':
            if (!AllowSingleQuotedStrings) InvalidChar(pos_);
            LexString('\'');
            token_ = JsonToken::String;
            return kCharSeq;
        case 't':
            LexLiteral("true");
            token_ = JsonToken::Boolean;
            int_ = 1;
            return kTrue;
        case 'f':
            LexLiteral("false");
            token_ = JsonToken::Boolean;
            int_ = 0;
            return kFalse;
        case 'n':
            LexLiteral("null");
            token_ = JsonToken::Null;
            return kNull;
        case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            LexNumber();
            return kNumber;
        default: return 0;
    }
}

// Commas and colons are consumed inside the loop and not reported, so a single call may pass
// several characters of punctuation and blanks. False means a clean end at top level; text that
// ends inside a container throws.
bool JsonReader::Read() {
    endOfJson_ = false;
    const size_t n = text_.size();
    for (;;) {
        // Compact text mostly skips this call. The slash is included because it may open a
        // comment.
        if (pos_ >= n || kChars.space[static_cast<uint8_t>(text_[pos_])] || text_[pos_] == '/') SkipSpace();
        if (pos_ >= n) {
            if (state_ == kTop && depth_ == 0) {
                endOfInput_ = true;
                token_ = JsonToken::None;
                return false;
            }
            Incomplete();
        }
        char c = text_[pos_];
        Expect s = state_;
    // After a comma or colon with the next character right behind it, the code jumps here with c
    // and s renewed, saving another round through the blank check.
    dispatch:
        switch (s) {
            case kTop:
            case kArrFirst:
            case kArrAfterComma:
            case kObjAfterColon: {
                if (c == '[' || c == '{') {
                    // Checked before the push, so depth_ cannot exceed MaxDepth.
                    if (depth_ >= MaxDepth) TooDeep();
                    // The state to resume is stored now, while it is still known what the
                    // container is a value of.
                    stack_[depth_++] = AfterValue(s);
                    ++pos_;
                    if (c == '[') {
                        state_ = kArrFirst;
                        token_ = JsonToken::ArrayStart;
                    } else {
                        state_ = kObjFirst;
                        token_ = JsonToken::ObjectStart;
                    }
                    return true;
                }
                if (c == ']' && s == kArrFirst) break;  // closes below
                if (NextLexeme() == 0) {
                    if (c == ']' || c == '}' || c == ',' || c == ':') InvalidToken(static_cast<uint8_t>(c));
                    InvalidChar(pos_);
                }
                state_ = AfterValue(s);
                // A plain value at top level is a complete document by itself; for containers the
                // flag is set at the closing bracket.
                if (s == kTop) endOfJson_ = true;
                return true;
            }
            case kArrAfterValue:
                if (c == ',') {
                    ++pos_;
                    state_ = kArrAfterComma;
                    if (pos_ < n && !kChars.space[static_cast<uint8_t>(text_[pos_])] && text_[pos_] != '/') {
                        c = text_[pos_];
                        s = kArrAfterComma;
                        goto dispatch;
                    }
                    continue;
                }
                // Leaving the switch leads to the shared closing code below it.
                if (c == ']') break;
                goto misplaced;
            case kObjFirst:
            case kObjAfterComma:
                if (c == '"' || (c == '\'' && AllowSingleQuotedStrings)) {
                    LexString(c);
                    token_ = JsonToken::PropertyName;
                    state_ = kObjAfterName;
                    return true;
                }
                if (c == '}' && s == kObjFirst) break;
                goto misplaced;
            case kObjAfterName:
                if (c == ':') {
                    ++pos_;
                    state_ = kObjAfterColon;
                    // Compact text: the value follows at once.
                    if (pos_ < n && !kChars.space[static_cast<uint8_t>(text_[pos_])] && text_[pos_] != '/') {
                        c = text_[pos_];
                        s = kObjAfterColon;
                        goto dispatch;
                    }
                    continue;
                }
                goto misplaced;
            case kObjAfterValue:
                if (c == ',') {
                    ++pos_;
                    state_ = kObjAfterComma;
                    // Compact text: the next name follows at once.
                    if (pos_ < n && text_[pos_] == '"') {
                        // This shortcut takes double quotes only; a single-quoted name goes round
                        // the loop and is handled under kObjAfterComma.
                        LexString('"');
                        token_ = JsonToken::PropertyName;
                        state_ = kObjAfterName;
                        return true;
                    }
                    continue;
                }
                if (c == '}') break;
                goto misplaced;
            default: Incomplete();
        }
        // A closing bracket that fits the open container.
        ++pos_;
        // Each state that leads here has already matched the bracket to its container, so "[}" has
        // been rejected before this point.
        token_ = c == ']' ? JsonToken::ArrayEnd : JsonToken::ObjectEnd;
        // Closing states exist only inside a container, so the stack holds at least one entry. In
        // {"a":[1]} the ] brings back kObjAfterValue, and the } then brings back kTop.
        state_ = stack_[--depth_];
        if (state_ == kTop) endOfJson_ = true;
        return true;

    misplaced:
        // A lexeme the grammar does not allow here: read it whole, then name it.
        if (c == '[' || c == '{' || c == ']' || c == '}' || c == ',' || c == ':') InvalidToken(static_cast<uint8_t>(c));
        {
            // Lexing first means that a malformed lexeme reports its own error, while a
            // well-formed one in the wrong place, such as the 2 in [1 2], is reported by its token
            // name.
            int t = NextLexeme();
            if (t == 0) InvalidChar(pos_);
            InvalidToken(t);
        }
    }
}

}  // namespace ludo
