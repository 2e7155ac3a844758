// The language a start picks: the stored choice, else the packaged language.txt, else the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "foundation/config/PackageAssets.h"
#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "ui/localization/Localization.h"

namespace ludo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Sets the locale variables for one test and puts back what was there.
class LocaleEnv {
public:
    // Only variables that are really set are remembered. The value is copied into a string because
    // the pointer from getenv may stop being valid once the environment changes, which Clear does
    // right afterwards.
    LocaleEnv() {
        for (const char* v : kVars)
            if (const char* s = std::getenv(v)) saved_[v] = s;
        Clear();
    }
    // Clearing first matters for a variable that the test set but that did not exist before: it is
    // not in saved_, so restoring alone would leave it behind.
    ~LocaleEnv() {
        Clear();
        for (auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
    }
    void Set(const char* var, const char* value) { ::setenv(var, value, 1); }
    void Clear() {
        for (const char* v : kVars) ::unsetenv(v);
    }

private:
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> saved_;
};

class Startup : public ::testing::Test {
protected:
    // Each test gets a package folder holding nothing but AESKey.json, and a data folder of its
    // own. There is no language.txt until a test writes one through PackageLanguage.
    void SetUp() override {
        std::filesystem::create_directories(dir / "pkg");
        std::filesystem::copy_file(std::string(LUDO_SOURCE_DIR) + "/assets/package/AESKey.json", dir / "pkg/AESKey.json");
        PackageAssets::SetRoot(dir / "pkg");
        PlayerPrefs::SetDataDir(dir / "data");
        // With an empty source, DeviceLanguage reads the locale variables, which env controls.
        Localization::SetDeviceLanguageSource({});
    }
    // The two folders are process-wide settings that point into dir. They are reset here because
    // TearDown runs before the members, dir among them, are destroyed.
    void TearDown() override {
        PlayerPrefs::SetDataDir("");
        PackageAssets::SetRoot("");
    }
    // Goes through the encrypted layer under the key "lang", the same place StartupLanguage reads
    // the stored choice from.
    void Store(const char* lang) { PlayerPrefsAES::SetString("lang", lang); }
    void PackageLanguage(const char* text) { WriteFile(dir / "pkg/language.txt", text); }

    TempDir dir;
    LocaleEnv env;
};

TEST_F(Startup, EachSourceInItsTurn) {
    struct Case {
        const char* name;
        const char* stored;       // nullptr: nothing stored
        const char* languageTxt;  // nullptr: no file
        const char* lang;         // LANG of the desktop
        LanguageEnum want;
    };
    // A stored choice is kept even when no tables ship for it, so a stored fr stays fr. The same
    // fr in language.txt becomes en, and so does a Korean device. A stored value that is unkonwn
    // or names no language counts as nothing stored, and the next source is asked.
    const Case cases[] = {
        {"stored name in any case", "ZH", "en", "en_US.UTF-8", LanguageEnum::zh},
        {"stored language kept even unshipped", "fr", nullptr, "zh_CN.UTF-8", LanguageEnum::fr},
        {"stored number", "1001", nullptr, "en_US", LanguageEnum::zht},
        {"stored unkonwn falls through", "unkonwn", "zht", "en_US", LanguageEnum::zht},
        {"stored nonsense falls through", "klingon", nullptr, "zh_TW.UTF-8", LanguageEnum::zht},
        {"stored number of no language falls through", "5", nullptr, "zh_CN", LanguageEnum::zh},
        {"language.txt beats the device", nullptr, "zht", "en_US.UTF-8", LanguageEnum::zht},
        {"language.txt with a line end", nullptr, "zh\n", "en_US", LanguageEnum::zh},
        {"language.txt unshipped becomes en", nullptr, "fr", "zh_CN", LanguageEnum::en},
        {"device Chinese (simplified)", nullptr, nullptr, "zh_CN.UTF-8", LanguageEnum::zh},
        {"device Chinese (Taiwan)", nullptr, nullptr, "zh_TW.UTF-8", LanguageEnum::zht},
        {"device Chinese (Hong Kong)", nullptr, nullptr, "zh_HK", LanguageEnum::zht},
        {"device Korean starts in English", nullptr, nullptr, "ko_KR.UTF-8", LanguageEnum::en},
        {"device C locale", nullptr, nullptr, "C", LanguageEnum::en},
        {"no locale at all", nullptr, nullptr, nullptr, LanguageEnum::en},
    };
    for (const Case& c : cases) {
        // Every row has to start with no stored value, no file and no locale, or a source left by
        // the row before would win over the one being tested. Removing a file that is not there is
        // not an error.
        PlayerPrefs::DeleteAll();
        std::filesystem::remove(dir / "pkg/language.txt");
        env.Clear();
        if (c.stored) Store(c.stored);
        if (c.languageTxt) PackageLanguage(c.languageTxt);
        if (c.lang) env.Set("LANG", c.lang);
        EXPECT_EQ(Localization::StartupLanguage(), c.want) << c.name;
    }
}

TEST_F(Startup, LogsWhereTheLanguageCameFrom) {
    env.Set("LANG", "ko_KR.UTF-8");
    {
        LogCapture log;
        // SystemLang returns the language as found, here kr. The step down to English for a
        // language that is not shipped shows only in StartupLanguage, as the Korean row of the
        // table above expects.
        EXPECT_EQ(Localization::SystemLang(), LanguageEnum::kr);
        EXPECT_TRUE(log.Contains("没有找到StreamingAsset中的语言,使用系统语言:Korean => kr"));
    }
    PackageLanguage("zht");
    {
        LogCapture log;
        // LANG is still set to Korean, so this result shows that the file goes before the device.
        EXPECT_EQ(Localization::SystemLang(), LanguageEnum::zht);
        EXPECT_TRUE(log.Contains("使用StreamingAsset中的语言:zht => zht"));
    }
}

TEST_F(Startup, LanguageTxtNamingNoLanguageIsAnErrorNotAStop) {
    PackageLanguage("Deutsch");
    env.Set("LANG", "zh_TW.UTF-8");
    LogCapture log;
    // "Deutsch" is neither a name nor a number of a language, so after the error the device is
    // asked, and zh_TW gives zht.
    EXPECT_EQ(Localization::StartupLanguage(), LanguageEnum::zht);
    EXPECT_TRUE(log.ContainsError("language.txt names no language"));
}

// The variables are added from the weakest to the strongest and none is taken away: LC_MESSAGES
// overrides LANG, then LC_ALL overrides both.
TEST_F(Startup, DesktopLocaleVariablesInPosixOrder) {
    env.Set("LANG", "en_US.UTF-8");
    env.Set("LC_MESSAGES", "zh_CN.UTF-8");
    EXPECT_EQ(Localization::DeviceLanguage(), "ChineseSimplified");
    env.Set("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(Localization::DeviceLanguage(), "ChineseTraditional");
    // A phone's bridge replaces the environment.
    Localization::SetDeviceLanguageSource([] { return std::string("Korean"); });
    EXPECT_EQ(Localization::DeviceLanguage(), "Korean");
    // The source is static and would outlive this test, so the environment is put back in charge.
    Localization::SetDeviceLanguageSource({});
}

TEST_F(Startup, UnreadableStoredChoiceCountsAsNone) {
    // A value that is not cipher text under the stored key: the encrypted layer refuses it.
    PlayerPrefs::SetString(PlayerPrefsAES::StoredKey("lang"), "%%% not base64 %%%");
    // The locale variables are cleared by the fixture, which alone would lead to en. Getting zh
    // therefore shows that the search went on to the file.
    PackageLanguage("zh");
    LogCapture log;
    EXPECT_EQ(Localization::StartupLanguage(), LanguageEnum::zh);
    EXPECT_TRUE(log.ContainsError("stored lang unreadable"));
}

}  // namespace
}  // namespace ludo
