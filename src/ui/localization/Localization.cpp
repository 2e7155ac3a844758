/*
 * Holds the current language and decides which one to start with. StartupLanguage tries the stored
 * choice, then SystemLang, which reads the packaged language.txt and after it the device's
 * language. It only returns its answer; SetLanguage is what makes a language current and tells the
 * listeners. Device languages pass through platform identifiers such as "ChineseTraditional",
 * taken from the installed source or worked out from the locale environment.
 */
#include "ui/localization/Localization.h"

#include <cctype>
#include <cstdlib>

#include "foundation/config/PackageAssets.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"

namespace ludo {
namespace {
struct State {
    LanguageEnum language = LanguageEnum::unkonwn;
    Localization::LanguageChange changed;
    Localization::DeviceLanguageSource deviceSource;
};

// Created on first use, so code that runs during static initialisation can already reach it.
State& S() {
    static State s;
    return s;
}

// Lowers ASCII letters only, whatever the C locale; enough for locale names.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

struct DeviceEntry {
    std::string_view identifier;
    LanguageEnum lang;
};
// Identifiers are matched exactly, letter case included.
constexpr DeviceEntry kDevice[] = {
    {"Chinese", LanguageEnum::zh},      {"ChineseSimplified", LanguageEnum::zh},
    {"ChineseTraditional", LanguageEnum::zht}, {"English", LanguageEnum::en},
    {"French", LanguageEnum::fr},       {"German", LanguageEnum::de},
    {"Italian", LanguageEnum::it},      {"Japanese", LanguageEnum::jp},
    {"Korean", LanguageEnum::kr},       {"Dutch", LanguageEnum::nl},
    {"Portuguese", LanguageEnum::pt},   {"Russian", LanguageEnum::ru},
    {"Spanish", LanguageEnum::es},      {"Vietnamese", LanguageEnum::vi},
};

// ISO 639 codes of the locale environment -> platform identifiers (Chinese is split below).
struct IsoEntry {
    std::string_view code, identifier;
};
// Arabic, Turkish, Polish, Thai and Indonesian have no row in kDevice, so they become unkonwn and
// start the game in English.
constexpr IsoEntry kIso[] = {
    {"en", "English"}, {"fr", "French"},  {"de", "German"},     {"it", "Italian"},
    {"ja", "Japanese"}, {"ko", "Korean"}, {"nl", "Dutch"},      {"pt", "Portuguese"},
    {"ru", "Russian"},  {"es", "Spanish"}, {"vi", "Vietnamese"}, {"ar", "Arabic"},
    {"tr", "Turkish"},  {"pl", "Polish"}, {"th", "Thai"},       {"id", "Indonesian"},
};
}  // namespace

LanguageEnum Localization::Language() { return S().language; }

void Localization::SetLanguage(LanguageEnum lang) {
    Log::Info("设置语言:" + LanguageName(lang));
    LanguageEnum old = S().language;
    // Set before the event goes out, so a listener that asks for the language or converts a path
    // already gets the new one. The event is emitted even if the language is the same as before.
    S().language = lang;
    try {
        S().changed.Emit(old, lang);
    } catch (const std::exception& e) {
        // A listener's fault is its own: the language is set either way.
        Log::Error(std::string("language change listener failed: ") + e.what());
    }
}

Localization::LanguageChange& Localization::OnLanguageChanged() { return S().changed; }

// A coarser form than CurrentCulture: fr gives "en_US" here but "fr-FR" there.
std::string_view Localization::LanguageStr() {
    switch (S().language) {
        case LanguageEnum::zh: return "zh_CN";
        case LanguageEnum::zht: return "zh_TW";
        case LanguageEnum::vi: return "vi";
        default: return "en_US";
    }
}

std::string_view Localization::CurrentCulture() { return LanguageCulture(S().language); }
std::string_view Localization::CurrentPath() { return LanguageFolder(S().language); }

// Simply joins folder and path, so it must be applied once: "zht/UI/X" passed in again would
// become "zht/zht/UI/X".
std::string Localization::ConvertAssetPath(std::string_view path) {
    return std::string(CurrentPath()) + std::string(path);
}

LanguageEnum Localization::FromDeviceLanguage(std::string_view identifier) {
    for (const DeviceEntry& e : kDevice)
        if (e.identifier == identifier) return e.lang;
    return LanguageEnum::unkonwn;
}

std::string Localization::DeviceLanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; also tolerates "zh-Hant-TW" style names.
    std::string name = Lower(locale.substr(0, locale.find_first_of(".@")));
    for (char& c : name)
        if (c == '-') c = '_';
    // Keeps the part before the territory: "pt_BR.UTF-8" is lowered to "pt_br" and gives "pt". The
    // "C" and "POSIX" locales name no language.
    std::string code = name.substr(0, name.find('_'));
    if (code.empty() || code == "c" || code == "posix") return "Unknown";
    if (code == "zh") {
        // Skips "zh_" to reach the script or territory: "zh_TW.UTF-8" leaves "tw" and is
        // traditional, "zh_CN" leaves "cn" and is simplified, and plain "zh" leaves nothing.
        std::string rest = name.size() > 2 ? name.substr(3) : "";
        if (rest.empty()) return "Chinese";
        if (rest.find("hant") != std::string::npos || rest.find("tw") != std::string::npos ||
            rest.find("hk") != std::string::npos || rest.find("mo") != std::string::npos)
            return "ChineseTraditional";
        return "ChineseSimplified";
    }
    for (const IsoEntry& e : kIso)
        if (e.code == code) return std::string(e.identifier);
    return "Unknown";
}

void Localization::SetDeviceLanguageSource(DeviceLanguageSource source) { S().deviceSource = std::move(source); }

std::string Localization::DeviceLanguage() {
    // An installed source has the last word, even when its answer matches no known identifier.
    if (S().deviceSource) return S().deviceSource();
    // The first variable that is set and not empty decides: with LC_ALL as "C" the result is
    // "Unknown", whatever LANG says.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return DeviceLanguageOfLocale(v);
    return "Unknown";
}

LanguageEnum Localization::SystemLang() {
    if (std::optional<std::string> text = PackageAssets::ReadText("language.txt")) {
        while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) text->pop_back();
        if (std::optional<LanguageEnum> lang = ParseLanguage(*text)) {
            Log::Info("使用StreamingAsset中的语言:" + *text + " => " + LanguageName(*lang));
            return *lang;
        }
        // A broken package file must not stop the game from starting: say so, use the device's.
        Log::Error("language.txt names no language: \"" + *text + "\"");
    }
    std::string device = DeviceLanguage();
    // Gives unkonwn for a device language without a row; StartupLanguage turns that into English.
    LanguageEnum lang = FromDeviceLanguage(device);
    Log::Info("没有找到StreamingAsset中的语言,使用系统语言:" + device + " => " + LanguageName(lang));
    return lang;
}

LanguageEnum Localization::StartupLanguage() {
    std::optional<std::string> stored;
    try {
        stored = PlayerPrefsAES::GetString("lang");
    } catch (const std::exception& e) {
        // An unreadable stored choice is no choice: the player still gets a language.
        Log::Error(std::string("stored lang unreadable: ") + e.what());
    }
    // A stored language is taken as it is, fr included; a stored unkonwn counts as no choice.
    if (stored)
        if (std::optional<LanguageEnum> lang = ParseLanguage(*stored); lang && *lang != LanguageEnum::unkonwn)
            return *lang;
    LanguageEnum lang = SystemLang();
    // Without a stored choice only zh, zht and en are accepted, so a French device starts in
    // English.
    if (lang == LanguageEnum::zh || lang == LanguageEnum::zht || lang == LanguageEnum::en) return lang;
    return LanguageEnum::en;
}

}  // namespace ludo
