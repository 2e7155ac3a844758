/*
 * Turns numbers and booleans into text and back with to_chars and from_chars, which ignore the
 * process locale. Parsing trims blanks, drops a single plus sign and then demands that the whole
 * remaining text is one value in range; otherwise the result is empty rather than a partial
 * number.
 */
#include "foundation/prefs/NumberText.h"

#include <charconv>
#include <system_error>

namespace ludo::NumberText {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// from_chars accepts '-' but not '+'; a '+' is dropped here unless another sign follows it.
std::string_view DropPlus(std::string_view s) {
    // "+5" becomes "5", while "+-5", "++5" and a lone "+" keep their plus and are refused by
    // ParseWith. Without the look at the second character, "+-5" would be read as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

template <class T>
std::optional<T> ParseWith(std::string_view text) {
    std::string_view s = DropPlus(Trim(text));
    if (s.empty() || s[0] == '+') return std::nullopt;
    T value{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    else
        r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Stopping early counts as failure, so "12abc" gives nothing instead of 12; "2147483648" fails
    // as an int32_t because it is out of range.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

template <class T>
std::string FormatWith(T value) {
    // The longest shortest-form double needs 24 characters and an int64_t at most 20, so the
    // buffer cannot run out. to_chars adds no zero byte, hence the string is built from the end
    // pointer.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Only letters of the first argument are folded, so the second must be given in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string Format(int32_t value) { return FormatWith(value); }
std::string Format(int64_t value) { return FormatWith(value); }
std::string Format(float value) { return FormatWith(value); }
std::string Format(double value) { return FormatWith(value); }
std::string Format(bool value) { return value ? "True" : "False"; }

std::optional<int32_t> ParseInt(std::string_view text) { return ParseWith<int32_t>(text); }
std::optional<int64_t> ParseLong(std::string_view text) { return ParseWith<int64_t>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseWith<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseWith<double>(text); }

std::optional<bool> ParseBool(std::string_view text) {
    std::string_view s = Trim(text);
    if (EqualsNoCase(s, "true")) return true;
    if (EqualsNoCase(s, "false")) return false;
    return std::nullopt;
}

}  // namespace ludo::NumberText
