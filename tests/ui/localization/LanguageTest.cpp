// The language enumeration, its cultures and folders, and the device-language map.
#include <gtest/gtest.h>

#include "foundation/log/Log.h"
#include "ui/localization/Localization.h"

namespace ludo {
namespace {

// Each row checks one enumerator in both directions: to its number, name, culture and folder, and
// back from its name or number written as text. The rows run in sequence through the static state
// of Localization, so what the getters return belongs to the row whose Init ran last.
TEST(Language, ValuesNamesCulturesAndFolders) {
    struct Case {
        LanguageEnum lang;
        int32_t value;
        const char* name;
        const char* culture;
        const char* folder;
        // Only zh, zht and vi have a value of their own here; the other rows, unkonwn included,
        // expect en_US. This makes it a different mapping from culture: fr has the culture fr-FR
        // but the string en_US.
        const char* languageStr;
    };
    const Case cases[] = {
        {LanguageEnum::unkonwn, 0, "unkonwn", "en-US", "", "en_US"},
        {LanguageEnum::zh, 1000, "zh", "zh-CN", "zh/", "zh_CN"},
        {LanguageEnum::zht, 1001, "zht", "zh-TW", "zht/", "zh_TW"},
        {LanguageEnum::en, 2000, "en", "en-US", "en/", "en_US"},
        {LanguageEnum::fr, 3000, "fr", "fr-FR", "fr/", "en_US"},
        {LanguageEnum::vi, 4000, "vi", "vi-VN", "vi/", "vi"},
        {LanguageEnum::jp, 5000, "jp", "ja-JP", "jp/", "en_US"},
        {LanguageEnum::kr, 6000, "kr", "ko-KR", "kr/", "en_US"},
        {LanguageEnum::de, 7000, "de", "de-DE", "de/", "en_US"},
        {LanguageEnum::ru, 8000, "ru", "ru-RU", "ru/", "en_US"},
        {LanguageEnum::pt, 9000, "pt", "pt-PT", "pt/", "en_US"},
        {LanguageEnum::es, 10000, "es", "es-ES", "es/", "en_US"},
        {LanguageEnum::it, 20000, "it", "it-IT", "it/", "en_US"},
        {LanguageEnum::nl, 30000, "nl", "nl-NL", "nl/", "en_US"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int32_t>(c.lang), c.value) << c.name;
        EXPECT_EQ(LanguageName(c.lang), c.name);
        EXPECT_EQ(ParseLanguage(c.name), c.lang) << c.name;
        // The decimal number is accepted as text too, so "1001" parses to zht just as "zht" does.
        EXPECT_EQ(ParseLanguage(std::to_string(c.value)), c.lang) << c.name;
        Localization::Init(c.lang);
        EXPECT_EQ(Localization::CurrentCulture(), c.culture) << c.name;
        EXPECT_EQ(Localization::CurrentPath(), c.folder) << c.name;
        EXPECT_EQ(Localization::LanguageStr(), c.languageStr) << c.name;
        // The folder goes straight in front of the asset path: fr gives "fr/UI/GameBoard", while
        // unkonwn has an empty folder and leaves "UI/GameBoard" as it is.
        EXPECT_EQ(Localization::ConvertAssetPath("UI/GameBoard"), std::string(c.folder) + "UI/GameBoard");
    }
}

TEST(Language, ParsingRefusesWhatNamesNoLanguage) {
    // The whole text has to match. "zhs" starts with a valid name and "1000x" with a valid number,
    // yet both are refused, and "12" is a number that no enumerator has.
    for (const char* text : {"", "  ", "zhs", "english", "12", "-1000", "1000x", "z h"})
        EXPECT_EQ(ParseLanguage(text), std::nullopt) << text;
    // Case and surrounding white space are ignored, but a space inside is not, as "z h" above
    // shows.
    EXPECT_EQ(ParseLanguage(" ZHT \n"), LanguageEnum::zht);
    EXPECT_EQ(ParseLanguage("Unkonwn"), LanguageEnum::unkonwn);
}

TEST(Language, SettingItLogsAndTellsListenersOldAndNew) {
    Localization::Init(LanguageEnum::en);
    std::vector<std::pair<LanguageEnum, LanguageEnum>> seen;
    // The listener writes to seen by reference and the listener list outlives this test, so it
    // must be removed by its id before seen goes out of scope.
    int id = Localization::OnLanguageChanged().Add([&](LanguageEnum o, LanguageEnum n) { seen.push_back({o, n}); });
    LogCapture log;
    Localization::SetLanguage(LanguageEnum::zht);
    Localization::OnLanguageChanged().Remove(id);
    EXPECT_EQ(Localization::Language(), LanguageEnum::zht);
    // One change gives one call. Init ran before the listener was added, so it cannot account for
    // the entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(LanguageEnum::en, LanguageEnum::zht));
    EXPECT_TRUE(log.Contains("设置语言:zht"));
}

TEST(Language, AFailingListenerDoesNotUndoTheChange) {
    Localization::Init(LanguageEnum::en);
    // The exception has to stay inside the notification: if it escaped SetLanguage, the Remove
    // below would be skipped and the listener would go on throwing in later tests.
    int id = Localization::OnLanguageChanged().Add([](LanguageEnum, LanguageEnum) { throw std::runtime_error("boom"); });
    LogCapture log;
    Localization::SetLanguage(LanguageEnum::zh);
    Localization::OnLanguageChanged().Remove(id);
    EXPECT_EQ(Localization::Language(), LanguageEnum::zh);
    // The text of the exception reaches the error log, which is how a failing listener gets
    // noticed.
    EXPECT_TRUE(log.ContainsError("boom"));
}

TEST(DeviceLanguage, EveryLocaleReachesItsLanguageThroughThePlatformIdentifier) {
    // The desktop's path: locale -> platform identifier -> language, the way DeviceLanguage is read.
    struct Case {
        const char* locale;
        LanguageEnum want;
    };
    // For languages other than Chinese the region makes no difference to the result: pt_BR gives
    // pt, although the culture of pt is pt-PT. Chinese is split by region, so zh_TW gives zht and
    // zh_CN gives zh.
    const Case cases[] = {
        {"zh", LanguageEnum::zh},          {"zh_CN.UTF-8", LanguageEnum::zh},
        {"zh_TW.UTF-8", LanguageEnum::zht}, {"en_US.UTF-8", LanguageEnum::en},
        {"fr_FR", LanguageEnum::fr},       {"de_DE@euro", LanguageEnum::de},
        {"it_IT", LanguageEnum::it},       {"ja_JP", LanguageEnum::jp},
        {"ko_KR", LanguageEnum::kr},       {"nl_NL", LanguageEnum::nl},
        {"pt_BR", LanguageEnum::pt},       {"ru_RU", LanguageEnum::ru},
        {"es_ES", LanguageEnum::es},       {"vi_VN", LanguageEnum::vi},
        // Known to the platform, but no interface language of ours.
        {"ar_EG", LanguageEnum::unkonwn},  {"tr_TR", LanguageEnum::unkonwn},
        {"C", LanguageEnum::unkonwn},      {"", LanguageEnum::unkonwn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localization::FromDeviceLanguage(Localization::DeviceLanguageOfLocale(c.locale)), c.want) << c.locale;
}

TEST(DeviceLanguage, IdentifiersOfNoLanguageAreUnknown) {
    // Identifiers are compared exactly, unlike the text given to ParseLanguage: a lower-case
    // "english" and a trailing space in "Chinese " are both enough to end up at unkonwn.
    for (const char* identifier : {"Arabic", "Unknown", "", "english", "Chinese "})
        EXPECT_EQ(Localization::FromDeviceLanguage(identifier), LanguageEnum::unkonwn) << identifier;
}

TEST(DeviceLanguage, DesktopLocaleNames) {
    struct Case {
        const char* locale;
        const char* identifier;
    };
    // The encoding after the dot and the modifier after the @ are dropped. For Chinese, a script
    // or region decides the identifier: zh-Hans and zh_SG are simplified, zh-Hant-TW and zh_HK
    // traditional, and a bare zh stays "Chinese". Both the underscore and the hyphen work as
    // separators.
    const Case cases[] = {
        {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh_SG", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh_HK.Big5", "ChineseTraditional"},
        {"zh-Hant-TW", "ChineseTraditional"}, {"zh-Hans", "ChineseSimplified"},
        {"zh", "Chinese"},                     {"en_GB.UTF-8", "English"},
        {"ko_KR.UTF-8", "Korean"},             {"ja_JP", "Japanese"},
        {"pt_BR.UTF-8@x", "Portuguese"},       {"de_DE@euro", "German"},
        {"C", "Unknown"},                      {"POSIX", "Unknown"},
        {"C.UTF-8", "Unknown"},                {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(Localization::DeviceLanguageOfLocale(c.locale), c.identifier) << c.locale;
}

}  // namespace
}  // namespace ludo
