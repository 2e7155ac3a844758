#pragma once
// The interface language, chosen once per start:
//
//   Localization::Init(Localization::StartupLanguage());  // stored "lang", language.txt, device
//   LString::Load_ZuvoText(res); LString::Load_ScriptText(res); LString::Load_UITemplateText(res);
//   std::string title = LocalizedUtil::T(LString::UI_GAMEBOARD_1);
//   auto layout = res.LoadText("UI/InputDialog");                 // zht/UI/InputDialog in zht
//
// A language switch stores the new "lang" and restarts the client; nothing re-translates live.
#include <functional>
#include <string>
#include <string_view>

#include "foundation/event/Event.h"
#include "ui/localization/LanguageEnum.h"

namespace ludo {

class Localization {
public:
    using LanguageChange = Event<LanguageEnum, LanguageEnum>;  // (old, new)

    static LanguageEnum Language();
    // Logs "设置语言:" and the name, switches the culture, then tells OnLanguageChanged.
    static void SetLanguage(LanguageEnum lang);
    static void Init(LanguageEnum lang) { SetLanguage(lang); }
    static LanguageChange& OnLanguageChanged();

    // "zh_CN", "zh_TW", "vi", else "en_US": the code the service platform expects.
    static std::string_view LanguageStr();
    // The current language's formatting culture ("zh-TW"). Kept here for formatters rather than
    // set on the C library: the JSON and settings layers must keep writing "." as decimal point.
    static std::string_view CurrentCulture();
    static std::string_view CurrentPath();
    static std::string ConvertAssetPath(std::string_view path);

    // The packaged "language.txt" when it names a language, else the device language.
    static LanguageEnum SystemLang();
    // The start-up rule: a stored "lang" naming any language wins as it is; otherwise SystemLang,
    // kept only when it is zh, zht or en (en otherwise).
    static LanguageEnum StartupLanguage();

    // The device language by the platform's identifiers ("ChineseSimplified", "ChineseTraditional",
    // "Chinese", "English", "Korean", ...; anything else is `unkonwn`).
    static LanguageEnum FromDeviceLanguage(std::string_view identifier);
    // The identifier of a POSIX locale name ("zh_TW.UTF-8" -> "ChineseTraditional", "C" -> "Unknown").
    static std::string DeviceLanguageOfLocale(std::string_view locale);
    // Where the device language comes from: the native bridge on a phone. Empty (the default): the
    // desktop's locale environment, LC_ALL, then LC_MESSAGES, then LANG.
    using DeviceLanguageSource = std::function<std::string()>;
    static void SetDeviceLanguageSource(DeviceLanguageSource source);
    static std::string DeviceLanguage();
};

}  // namespace ludo
