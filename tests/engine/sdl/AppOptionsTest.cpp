// Command line of the desktop program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/AppOptions.h"
#include "app/shell/StartUp.h"
#include "foundation/core/TempDir.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "ui/localization/Localization.h"

namespace ludo {
namespace {

// Checks how the desktop program turns its command line into options and how a chosen language
// reaches the stored preferences. The first two tests run tables of argument lists through
// AppOptions::Parse, whose result holds either the options or an error text, so a row gives the
// expected verdict and the fields to compare on success. The language test writes preferences into
// a temporary data directory, which has to be set before storing and cleared at the end. The last
// test searches the usage text for fixed phrases.
TEST(AppOptions, ReadsEveryOptionAndRefusesNonsense) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string screenshot = "";
        double after = 1;
        int width = 0, height = 0;
        std::string data = "";
    };
    // On refused rows only the verdict and a non-empty error count; their other values are never
    // compared. For --after, 0 is the lowest value accepted here and -1 is refused. "nan" needs
    // its own row because comparisons with it are false, so a plain "less than 0" check would let
    // it through.
    const Case cases[] = {
        {{}, true, "", 1, 0, 0, ""},
        {{"--screenshot", "a.png", "--after", "2.5"}, true, "a.png", 2.5, 0, 0, ""},
        {{"--size", "720x1280", "--data", "/tmp/d"}, true, "", 1, 720, 1280, "/tmp/d"},
        {{"--after", "0"}, true, "", 0, 0, 0, ""},
        {{"--size", "720"}, false, "", 1, 0, 0, ""},
        {{"--size", "0x100"}, false, "", 1, 0, 0, ""},
        {{"--size", "10.5x900"}, false, "", 1, 0, 0, ""},
        {{"--size", "720x1280junk"}, false, "", 1, 0, 0, ""},
        {{"--after", "-1"}, false, "", 1, 0, 0, ""},
        {{"--after", "soon"}, false, "", 1, 0, 0, ""},
        {{"--after", "nan"}, false, "", 1, 0, 0, ""},
        {{"--screenshot"}, false, "", 1, 0, 0, ""},
        {{"--data", ""}, false, "", 1, 0, 0, ""},
        {{"--fullscreen"}, false, "", 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        auto o = AppOptions::Parse(c.args);
        // Has to stop the test on a mismatch, since the fields read below exist only in a
        // successful result.
        ASSERT_EQ(o.Ok(), c.ok) << o.Error();
        if (!c.ok) {
            EXPECT_FALSE(o.Error().empty());
            continue;
        }
        EXPECT_EQ(o->screenshot, c.screenshot);
        EXPECT_DOUBLE_EQ(o->after, c.after);
        EXPECT_EQ(o->width, c.width);
        EXPECT_EQ(o->height, c.height);
        EXPECT_EQ(o->dataDir, c.data);
    }
    auto help = AppOptions::Parse({"--help"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
    auto sample = AppOptions::Parse({"--sample"});
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->sample);
    EXPECT_FALSE(AppOptions::Parse({})->sample);
    EXPECT_FALSE(AppOptions::Parse({})->verbose);
    EXPECT_TRUE(AppOptions::Parse({"--verbose"})->verbose);
}

TEST(AppOptions, TheInterfaceLanguageIsOneOfTheShippedThree) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string lang;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--lang", "zh"}, true, "zh"},
        {{"--lang", "zht"}, true, "zht"},
        {{"--lang", "en"}, true, "en"},
        {{"--lang", "fr"}, false, ""},  // a language the game does not ship
        {{"--lang", "ZH"}, false, ""},
        {{"--lang"}, false, ""},
    };
    for (const Case& c : cases) {
        auto o = AppOptions::Parse(c.args);
        // The first row has no arguments, and calling back() on an empty vector is undefined.
        ASSERT_EQ(o.Ok(), c.ok) << (c.args.empty() ? "" : c.args.back());
        if (c.ok) {
            EXPECT_EQ(o->lang, c.lang);
        }
    }
}

TEST(AppOptions, TheLanguageGivenIsStoredAsTheSettingsWouldAndStartsTheClientInIt) {
    testing::TempDir dir;
    PlayerPrefs::SetDataDir(dir / "data");
    ASSERT_TRUE(StoreLanguage("zht"));
    EXPECT_EQ(PlayerPrefsAES::GetString("lang", ""), "zht");
    EXPECT_EQ(Localization::StartupLanguage(), LanguageEnum::zht);
    // A refused language must leave the stored one alone, so the next read still expects zht.
    EXPECT_FALSE(StoreLanguage("klingon"));
    EXPECT_EQ(PlayerPrefsAES::GetString("lang", ""), "zht");
    // The data directory is a static setting: left as it is, it would point later tests at a
    // directory that belongs to this one.
    PlayerPrefs::SetDataDir("");
}

TEST(AppOptions, HelpSaysWhereTheLogIs) {
    std::string usage = AppOptions::Usage("/home/p/.local/share/ludo");
    EXPECT_NE(usage.find("--verbose"), std::string::npos);
    EXPECT_NE(usage.find("(default /home/p/.local/share/ludo)"), std::string::npos);
    EXPECT_NE(usage.find("DIR/ludo.log"), std::string::npos);
}

}  // namespace
}  // namespace ludo
