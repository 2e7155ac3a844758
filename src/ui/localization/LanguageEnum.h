#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// The interface languages. Names are the stored and packaged form ("lang" setting, "language.txt"),
// so they stay as they are, spelling of `unkonwn` included. Only zh, zht and en ship tables.
enum class LanguageEnum : int32_t {
    unkonwn = 0,
    zh = 1000,
    zht = 1001,
    en = 2000,
    fr = 3000,
    vi = 4000,
    jp = 5000,
    kr = 6000,
    de = 7000,
    ru = 8000,
    pt = 9000,
    es = 10000,
    it = 20000,
    nl = 30000,
};

inline constexpr std::array<LanguageEnum, 14> AllLanguages = {
    LanguageEnum::unkonwn, LanguageEnum::zh, LanguageEnum::zht, LanguageEnum::en, LanguageEnum::fr,
    LanguageEnum::vi,      LanguageEnum::jp, LanguageEnum::kr,  LanguageEnum::de, LanguageEnum::ru,
    LanguageEnum::pt,      LanguageEnum::es, LanguageEnum::it,  LanguageEnum::nl};

// "zh" for LanguageEnum::zh; the number as text for a value outside the enumeration.
std::string LanguageName(LanguageEnum lang);

// A name in any letter case ("ZH", "zht") or the decimal value of a member ("1001"); surrounding
// white space is ignored. Nothing for any other text, including numbers that name no member.
std::optional<LanguageEnum> ParseLanguage(std::string_view text);

// The formatting culture of the language: "zh-CN", "zh-TW", "en-US", ...; "en-US" for `unkonwn`.
std::string_view LanguageCulture(LanguageEnum lang);

// The resource folder prefix: the name and "/" ("zht/"), empty for `unkonwn`.
std::string_view LanguageFolder(LanguageEnum lang);

}  // namespace ludo
