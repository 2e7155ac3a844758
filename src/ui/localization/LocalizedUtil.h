#pragma once
#include <charconv>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ludo {

// Texts by key from LocalizedDict. Inside a text "$$$" stands for a line break; texts that take
// arguments hold composite placeholders, {0} for the first argument and so on:
//
//   LocalizedUtil::T("PLAYER_LEAVE", name);        // "{0} has left the game" -> "Ann has left the game"
//   LocalizedUtil::T("UI_LUCKYTURNITEM_8", 30, T("UI_LUCKYTURNITEM_4"));
//
// A key with no (or an empty) text gives the key itself and an error line, so a missing entry is
// visible on screen and in the log without stopping anything.
class LocalizedUtil {
public:
    // Without arguments the text is not formatted: literal braces stay as they are.
    static std::string T(std::string_view key) { return Lookup(key, {}); }
    template <class... A>
        requires(sizeof...(A) > 0)
    static std::string T(std::string_view key, const A&... args) {
        const std::string texts[] = {Arg(args)...};
        return Lookup(key, texts);
    }
    template <class... A>
    static std::string ToLocalized(std::string_view key, const A&... args) {
        return T(key, args...);
    }
    // The text of `key` filled with `args` (none: unformatted).
    static std::string Lookup(std::string_view key, std::span<const std::string> args);

    // Composite formatting: {n} (also {n,width} and {n:format}, whose extras are not applied), "{{"
    // and "}}" for literal braces. A placeholder with no such argument, or a lone brace, stays in
    // the text as written and is reported with an error line.
    static std::string FormatArgs(std::string_view format, std::span<const std::string> args);
    template <class... A>
    static std::string Format(std::string_view format, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            return FormatArgs(format, {});
        } else {
            const std::string texts[] = {Arg(args)...};
            return FormatArgs(format, texts);
        }
    }

    static std::string RecoverNewLine(std::string_view text);  // "$$$" -> "\n"
    static std::string ReplaceNewLine(std::string_view text);  // "\n" -> "$$$"
    // A character in U+4E00..U+9FA5 (UTF-8 text).
    static bool ContainChinese(std::string_view text);
    // That, or a Latin letter a-z / A-Z.
    static bool ContainChineseOrEnglish(std::string_view text);

    // An argument as text: strings as they are, numbers in their shortest plain form (2.5, 2, 100).
    template <class V>
    static std::string Arg(const V& v) {
        if constexpr (std::is_same_v<V, bool>) {
            return v ? "True" : "False";
        } else if constexpr (std::is_arithmetic_v<V>) {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, r.ptr);
        } else {
            return std::string(std::string_view(v));
        }
    }
};

}  // namespace ludo
