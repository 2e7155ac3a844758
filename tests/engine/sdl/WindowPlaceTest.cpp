// Where the desktop window opens, and its place kept between runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/shell/WindowMemory.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlTestSupport.h"
#include "foundation/prefs/PlayerPrefs.h"

namespace ludo {
namespace {

// A width and height of 0 mean that no size is asked for, which leaves the fitting to FirstPlace.
SdlOptions Asked(int w, int h) {
    SdlOptions o;
    o.width = w;
    o.height = h;
    return o;
}
// Setting positioned makes FirstPlace treat x and y as a remembered place instead of centring the
// window.
SdlOptions AskedAt(int x, int y, int w, int h) {
    SdlOptions o = Asked(w, h);
    o.positioned = true;
    o.x = x;
    o.y = y;
    return o;
}

TEST(WindowPlace, TheFirstWindowFitsTheDisplayAndARememberedPlaceIsKeptWhileItShows) {
    const WindowPlace fullHd{0, 0, 1920, 1040};  // usable area: the screen less a 40-point panel
    const WindowPlace right{1920, 0, 2560, 1440};
    const WindowPlace turned{0, 0, 1080, 1880};
    const WindowPlace narrow{0, 0, 600, 1200};
    struct Case {
        const char* what;
        SdlOptions options;
        std::vector<WindowPlace> displays;
        WindowPlace expected;
    };
    // For fullHd the height is 1040 * 0.85 = 884, the width 884 * 9 / 16 = 497 and x (1920 - 497)
    // / 2 = 711, fractions dropped. On the narrow display 85% of the height would need a width of
    // about 574, more than 95% of 600, so the width becomes 570 and gives the height 1013.
    const Case cases[] = {
        {"a desktop: 85% of its usable height, phone-shaped, centred", Asked(0, 0), {fullHd}, {711, 78, 497, 884}},
        {"a tall display: the same share of its height", Asked(0, 0), {turned}, {90, 141, 899, 1598}},
        {"a display too narrow for the shape: the width decides", Asked(0, 0), {narrow}, {15, 93, 570, 1013}},
        {"no display known: the phone's own size", Asked(0, 0), {}, {static_cast<int>(SDL_WINDOWPOS_CENTERED),
                                                                     static_cast<int>(SDL_WINDOWPOS_CENTERED), 540, 960}},
        {"an asked size, centred", Asked(720, 1280), {right, fullHd}, {1920 + 920, 80, 720, 1280}},
        {"a remembered place on the second display", AskedAt(2000, 100, 600, 1000), {fullHd, right}, {2000, 100, 600, 1000}},
        {"a remembered place partly off the edge but its top in reach", AskedAt(1800, 20, 600, 1000), {fullHd}, {1800, 20, 600, 1000}},
        {"a remembered place on a display that went away", AskedAt(2000, 100, 600, 1000), {fullHd}, {660, 20, 600, 1000}},
        {"a remembered place with its top edge above the screen", AskedAt(100, -500, 600, 1000), {fullHd}, {660, 20, 600, 1000}},
        {"a remembered size larger than its display shrinks", AskedAt(10, 10, 1000, 1800), {fullHd}, {10, 10, 1000, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of the displays matters: the asked 720x1280 is centred on the first entry,
        // even when another display holds the origin. A place that can't be kept is centred with
        // its size unchanged, as in (1920 - 600) / 2 = 660 and (1040 - 1000) / 2 = 20.
        WindowPlace p = SdlBackend::FirstPlace(c.options, c.displays);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(WindowPlace, ABackendAskedForNoSizeOpensFittedToItsDisplay) {
    // SDL reads the driver names from the environment when it starts up, so this has to come
    // before the backend is built.
    sdltest::UseHeadlessDrivers();
    SdlOptions o = Asked(0, 0);
    o.software = true;
    o.hidden = true;
    o.audio = false;
    SdlBackend backend(o);
    ASSERT_TRUE(backend.Ok());
    SDL_Rect usable;
    // The query needs SDL's video to be running, so it comes after the backend is up.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    auto place = backend.Place();
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, SdlBackend::FirstPlace(o, {{usable.x, usable.y, usable.w, usable.h}}));
    EXPECT_NEAR(place->height, usable.h * 0.85, 1.0);
    EXPECT_LT(place->width, place->height);
}

TEST(WindowMemory, ThePlaceRoundTripsThroughTheSettingsAndNonsenseIsIgnored) {
    auto dir = sdltest::TempDir("window_memory");
    PlayerPrefs::SetDataDir(dir.string());
    EXPECT_FALSE(WindowMemory::Load()) << "nothing kept yet";
    WindowMemory::Save({-40, 25, 600, 1067});
    PlayerPrefs::Reload();
    auto loaded = WindowMemory::Load();
    ASSERT_TRUE(loaded);
    // The extra parentheses keep the macro from splitting the braced list at its commas. The
    // negative x is a valid place and has to survive.
    EXPECT_EQ(*loaded, (WindowPlace{-40, 25, 600, 1067}));
    // Parse wants exactly four plain numbers with a plausible size: a missing or fifth field, a
    // letter, a space, a 10x10 window and a height of 99999 each fail.
    for (const char* bad : {"", "1,2,3", "1,2,600,1067,5", "a,2,600,1067", "1,2,10,10", "1, 2,600,1067", "1,2,600,99999"}) {
        EXPECT_FALSE(WindowMemory::Parse(bad)) << bad;
    }
    PlayerPrefs::SetString(WindowMemory::kKey, "garbage");
    EXPECT_FALSE(WindowMemory::Load());
    // The data directory is process-wide state, so it is pointed away from dir before dir is
    // deleted.
    PlayerPrefs::SetDataDir("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // The parent is shared by this process's tests; remove deletes it only once it is empty, and
    // ec takes the error otherwise.
    std::filesystem::remove(dir.parent_path(), ec);
}

}  // namespace
}  // namespace ludo
