/*
 * Converts languages to and from their names, stored numbers, cultures and folders, all from one
 * table. The lookups go through Find, and each has its own answer for a value the table lacks.
 * ParseLanguage is the way back from text and yields only languages in the table.
 */
#include "ui/localization/LanguageEnum.h"

#include <charconv>
#include <string>

namespace ludo {
namespace {
// The views point at string literals, so what the functions below return stays valid for the whole
// run.
struct Entry {
    LanguageEnum lang;
    std::string_view name, culture, folder;
};

// vi has no shipped flow; it gets its own culture rather than borrowing another language's.
constexpr std::array<Entry, 14> kTable = {{
    {LanguageEnum::unkonwn, "unkonwn", "en-US", ""},
    {LanguageEnum::zh, "zh", "zh-CN", "zh/"},
    {LanguageEnum::zht, "zht", "zh-TW", "zht/"},
    {LanguageEnum::en, "en", "en-US", "en/"},
    {LanguageEnum::fr, "fr", "fr-FR", "fr/"},
    {LanguageEnum::vi, "vi", "vi-VN", "vi/"},
    {LanguageEnum::jp, "jp", "ja-JP", "jp/"},
    {LanguageEnum::kr, "kr", "ko-KR", "kr/"},
    {LanguageEnum::de, "de", "de-DE", "de/"},
    {LanguageEnum::ru, "ru", "ru-RU", "ru/"},
    {LanguageEnum::pt, "pt", "pt-PT", "pt/"},
    {LanguageEnum::es, "es", "es-ES", "es/"},
    {LanguageEnum::it, "it", "it-IT", "it/"},
    {LanguageEnum::nl, "nl", "nl-NL", "nl/"},
}};

const Entry* Find(LanguageEnum lang) {
    for (const Entry& e : kTable)
        if (e.lang == lang) return &e;
    return nullptr;
}

// Folds only A to Z, independent of the system locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(ws);
    // Text of nothing but white space becomes empty, which ParseLanguage refuses.
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
}  // namespace

std::string LanguageName(LanguageEnum lang) {
    if (const Entry* e = Find(lang)) return std::string(e->name);
    // Outside the enumeration (a cast number): shown as its value, the way it would be stored.
    return std::to_string(static_cast<int32_t>(lang));
}

std::optional<LanguageEnum> ParseLanguage(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    // Names are tried before numbers, so "ZHT" and "1001" both give zht.
    for (const Entry& e : kTable)
        if (EqualsIgnoreCase(text, e.name)) return e.lang;
    int32_t value = 0;
    // from_chars takes no leading plus, so one is removed: "+1001" reads as 1001.
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses overflow, no digits at all and trailing characters, such as "1001x".
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (const Entry* e = Find(static_cast<LanguageEnum>(value))) return e->lang;
    return std::nullopt;
}

std::string_view LanguageCulture(LanguageEnum lang) {
    const Entry* e = Find(lang);
    // A value outside the table formats as en-US, the same as unkonwn.
    return e ? e->culture : std::string_view("en-US");
}

std::string_view LanguageFolder(LanguageEnum lang) {
    const Entry* e = Find(lang);
    // An empty prefix leaves resource paths as they were given.
    return e ? e->folder : std::string_view();
}

}  // namespace ludo
