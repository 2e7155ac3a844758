// Screen fitting: the size table, and live refits of the packaged root on resize events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Layout.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/log/Log.h"
#include "ui/fit/ScreenFit.h"

namespace ludo {
namespace {

// Checks how a screen size and safe area become a canvas scale, a game area, bars and a safe area,
// first as plain arithmetic and then on a live root. The first tests call Compute directly, with a
// table of worked sizes and a sweep over many window shapes. The live tests build the packaged
// root in a headless driver, change its screen and read back node sizes, bar visibility and log
// lines. The log also serves as the counter of refits, so its wording is part of what the tests
// depend on.
constexpr Vector2 kDesign{1080, 1920};
// The tallest height to width ratio allowed, about 2.165. At the design width of 1080 it limits
// the game area to 2338.56 units of height.
constexpr float kTall = 2436.0f / 1125.0f;

TEST(ScreenFitting, SizesGiveTheirScaleBarsAndSafeArea) {
    struct Case {
        const char* what;
        // Screen and safe are in pixels. The expected sizes, bars and centres are in canvas units,
        // which are pixels times scale, with centres measured from the middle of the screen.
        Vector2 screen;
        Rect safe;  // pixels, bottom-left origin; zero size: the whole screen
        bool bottomMargin;
        float scale;
        Vector2 gameArea;
        float barsTopBottom, barsLeftRight;
        Vector2 safeCentre;
        float safeScale;
        Vector2 safeSize;
    };
    // Scale is the larger of 1080 / width and 1920 / height. For 1200 x 1500 that is 1920 / 1500 =
    // 1.28, so the canvas is 1536 wide, the game area stops at 1440, and each side bar gets 96 / 2
    // = 48. Bars round up to whole units: 1080 x 2400 leaves 61.44, so 30.72 becomes 31. A safe
    // area smaller than the design is scaled down, and its size grows along the other axis to fill
    // it: 1720 / 1920 gives a width of 1080 x 1920 / 1720.
    const Case cases[] = {
        {"the design aspect: no bars", {1080, 1920}, {}, true, 1, {1080, 1920}, 0, 0, {0, 0}, 1, {1080, 1920}},
        {"the design aspect, half the pixels", {540, 960}, {}, true, 2, {1080, 1920}, 0, 0, {0, 0}, 1, {1080, 1920}},
        {"1080 x 2400 is taller than Tall", {1080, 2400}, {}, true, 1, {1080, 1080 * kTall}, 31, 0, {0, 0}, 1, {1080, 1080 * kTall}},
        {"exactly Tall: no bars", {1125, 2436}, {}, true, 0.96f, {1080, 1080 * kTall}, 0, 0, {0, 0}, 1, {1080, 1080 * kTall}},
        {"tablet at exactly 3 x 4: no side bars", {1536, 2048}, {}, true, 0.9375f, {1440, 1920}, 0, 0, {0, 0}, 1, {1440, 1920}},
        {"wider than Wide: side bars", {1200, 1500}, {}, true, 1.28f, {1440, 1920}, 0, 48, {0, 0}, 1, {1440, 1920}},
        {"landscape window", {1920, 1080}, {}, true, 1920.0f / 1080, {1440, 1920}, 0, 987, {0, 0}, 1, {1440, 1920}},
        {"very tall window", {500, 3000}, {}, true, 2.16f, {1080, 1080 * kTall}, 2071, 0, {0, 0}, 1, {1080, 1080 * kTall}},
        {"very wide window", {3000, 500}, {}, true, 3.84f, {1440, 1920}, 0, 5040, {0, 0}, 1, {1440, 1920}},
        {"notch and home bar", {1080, 2400}, {0, 50, 1080, 2250}, true, 1, {1080, 1080 * kTall}, 31, 0, {0, -25}, 1, {1080, 2250}},
        {"home bar ignored without BottomMargin", {1080, 2400}, {0, 50, 1080, 2250}, false, 1, {1080, 1080 * kTall}, 31, 0,
         {0, -34.64f}, 1, {1080, 2269.28f}},
        {"landscape notch outside the game area", {2400, 1080}, {120, 0, 2160, 1080}, true, 1920.0f / 1080, {1440, 1920}, 0, 1414,
         {0, 0}, 1, {1440, 1920}},
        {"notch on a design-sized screen: scaled down, filling the width", {1080, 1920}, {0, 0, 1080, 1720}, true, 1, {1080, 1920},
         0, 0, {0, -100}, 1720.0f / 1920, {1080 * 1920.0f / 1720, 1920}},
        {"rounded sides: scaled down, filling the height", {1080, 1920}, {40, 0, 1000, 1920}, true, 1, {1080, 1920}, 0, 0,
         {0, 0}, 1000.0f / 1080, {1080, 1920 * 1080.0f / 1000}},
        {"a safe area off the screen counts as none", {1080, 1920}, {5000, 0, 100, 100}, true, 1, {1080, 1920}, 0, 0, {0, 0}, 1,
         {1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFit fit;
        fit.BottomMargin = c.bottomMargin;
        // Compute gets an explicit rectangle, so a row with no safe area passes the full screen.
        Rect safe = c.safe.width > 0 ? c.safe : Rect{0, 0, c.screen.x, c.screen.y};
        ScreenFit::Fitting f = fit.Compute(c.screen, safe, kDesign);
        EXPECT_NEAR(f.scale, c.scale, 1e-4);
        EXPECT_NEAR(f.canvas.x, c.screen.x * c.scale, 0.05);
        EXPECT_NEAR(f.canvas.y, c.screen.y * c.scale, 0.05);
        EXPECT_NEAR(f.gameArea.x, c.gameArea.x, 0.05);
        EXPECT_NEAR(f.gameArea.y, c.gameArea.y, 0.05);
        // Compared exactly, unlike the other sizes, because bars are whole units.
        EXPECT_EQ(f.barsTopBottom, c.barsTopBottom);
        EXPECT_EQ(f.barsLeftRight, c.barsLeftRight);
        EXPECT_NEAR(f.safe.Center().x, c.safeCentre.x, 0.05);
        EXPECT_NEAR(f.safe.Center().y, c.safeCentre.y, 0.05);
        EXPECT_NEAR(f.safeScale.x, c.safeScale, 1e-4);
        // The safe area must scale evenly, or its content would be stretched.
        EXPECT_EQ(f.safeScale.x, f.safeScale.y);
        EXPECT_NEAR(f.safeSize.x, c.safeSize.x, 0.05);
        EXPECT_NEAR(f.safeSize.y, c.safeSize.y, 0.05);
    }
}

// Whatever the window, the game area keeps an allowed aspect, lies inside the canvas, and the bars
// cover the rest: nothing cut off, nothing stretched, no gap.
TEST(ScreenFitting, EveryWindowShapeFitsWithoutCutOrStretch) {
    ScreenFit fit;
    // The steps give 21 widths and 23 heights, 483 windows from very wide to very tall.
    for (int w = 200; w <= 4000; w += 190)
        for (int h = 200; h <= 4000; h += 170) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            Vector2 screen{static_cast<float>(w), static_cast<float>(h)};
            ScreenFit::Fitting f = fit.Compute(screen, {0, 0, screen.x, screen.y}, kDesign);
            float aspect = f.gameArea.y / f.gameArea.x;
            // 4 / 3 is the widest shape, 1440 x 1920, and kTall the tallest; the small margins
            // only absorb float rounding.
            EXPECT_GE(aspect, 4.0f / 3 - 1e-4f);
            EXPECT_LE(aspect, kTall + 1e-4f);
            EXPECT_LE(f.gameArea.x, f.canvas.x + 0.01f);
            EXPECT_LE(f.gameArea.y, f.canvas.y + 0.01f);
            // The design itself fits in the game area at full size in at least one direction.
            EXPECT_TRUE(f.gameArea.x >= kDesign.x - 0.01f && f.gameArea.y >= kDesign.y - 0.01f);
            float coveredX = f.gameArea.x + 2 * f.barsLeftRight, coveredY = f.gameArea.y + 2 * f.barsTopBottom;
            EXPECT_GE(coveredX, f.canvas.x - 0.01f);
            // Each of the two bars is rounded up by less than one unit, so together they may
            // overlap the edge by up to 2. Less than the canvas would leave a gap.
            EXPECT_LE(coveredX, f.canvas.x + 2.01f);
            EXPECT_GE(coveredY, f.canvas.y - 0.01f);
            EXPECT_LE(coveredY, f.canvas.y + 2.01f);
        }
}

class LiveFit : public ::testing::Test {
protected:
    // The component is registered before any test instantiates the root that carries it. The sink
    // copies each line, because the view it receives need not outlive the call.
    LiveFit() {
        RegisterScreenFit();
        sink = Log::SetSink([this](Log::Level level, std::string_view line) { lines.emplace_back(line); });
    }
    // The sink set above captures this fixture, so the former one must be back before the fixture
    // is destroyed.
    ~LiveFit() override { Log::SetSink(sink); }

    // Returns nullptr when the template does not load, so callers assert on the result before
    // using it. The step lets the first fit happen, which is why the log already holds one fit
    // afterwards.
    ScreenFit* Build() {
        Result<Node*> root = Instantiate(d.GetEngine(), "UI/ScreenRoot");
        EXPECT_TRUE(root) << root.Error();
        d.Step();
        return root ? (*root)->GetComponent<ScreenFit>() : nullptr;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        // Matches only at the start of a line, so "ScreenFit: " counts every message of the fitter
        // and a longer prefix picks out one size.
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    bool Shown(const char* bar) const { return d.IsShown(std::string("ScreenRoot/") + bar); }
    // The screen as a phone reports it after a rotation or a cut-out change.
    void Reshape(const ScreenInfo& s) {
        // The new screen has to be in place before the event is handled, since the refit reads it
        // from the backend.
        d.Backend().SetScreen(s);
        InputEvent e;
        e.type = InputEventType::Resize;
        d.Backend().Push(e);
        d.Step();
    }
    // In canvas units, not pixels: on a 1920 x 1080 window the width is 1440, which covers 810
    // pixels.
    Vector2 GameArea() const { return d.Find("ScreenRoot/GameArea")->Size(); }

    HeadlessDriver d{1080, 1920};
    Log::Sink sink;
    std::vector<std::string> lines;
};

TEST_F(LiveFit, AResizedWindowRefitsAtOnce) {
    ScreenFit* fit = Build();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(ScreenFit::Ins(), fit);
    EXPECT_EQ(Count("ScreenFit: 1080 x 1920"), 1);
    // The window has the design's own shape, so nothing is left over for bars to cover.
    EXPECT_FALSE(Shown("TopEdge") || Shown("LeftEdge") || Shown("RightEdge") || Shown("BottomEdge"));

    d.Resize(1920, 1080);  // landscape
    EXPECT_EQ(Count("ScreenFit: 1920 x 1080"), 1);
    EXPECT_TRUE(Shown("LeftEdge") && Shown("RightEdge"));
    EXPECT_FALSE(Shown("TopEdge") || Shown("BottomEdge"));
    EXPECT_NEAR(GameArea().x, 1440, 0.05);
    EXPECT_NEAR(d.Find("ScreenRoot/LeftEdge")->Size().x, 987, 0.05);
    // The side bars end where the game area begins, on screen.
    auto left = d.ScreenPointOf("ScreenRoot/LeftEdge"), area = d.ScreenPointOf("ScreenRoot/GameArea");
    ASSERT_TRUE(left && area);
    EXPECT_NEAR(area->x, 960, 0.5);
    // The bar's centre in pixels: 987 units divided by the scale of 1.778 are about 555 pixels,
    // and half of that is about 278.
    EXPECT_NEAR(left->x, 987 / (1920.0f / 1080) / 2, 0.5);

    d.Resize(500, 3000);  // very tall
    EXPECT_TRUE(Shown("TopEdge") && Shown("BottomEdge"));
    EXPECT_FALSE(Shown("LeftEdge") || Shown("RightEdge"));
    EXPECT_NEAR(GameArea().y / GameArea().x, 2436.0f / 1125, 1e-3);

    d.Resize(500, 3000);  // the same size again: nothing to do
    // One line each for the build, the landscape window and the tall one; the repeated size adds
    // none.
    EXPECT_EQ(Count("ScreenFit: "), 3);
}

TEST_F(LiveFit, ANotchMovesTheSafeAreaInsideTheGameArea) {
    ScreenFit* fit = Build();
    ASSERT_NE(fit, nullptr);
    // Starts from the current screen so that fields not set here keep their values.
    ScreenInfo s = d.Backend().GetScreen();
    s.width = 1080;
    s.height = 2400;
    s.safeArea = {0, 50, 1080, 2250};  // 100 px notch at the top, 50 px home bar
    Reshape(s);
    EXPECT_EQ(Count("SafeArea: (0, 50, 1080, 2250)"), 1);
    Node* safe = d.Find("ScreenRoot/GameArea/SafeArea");
    // The safe area runs from pixel 50 to 2300, so its middle at 1175 lies 25 below the screen's
    // middle at 1200.
    EXPECT_NEAR(safe->AnchoredPosition().y, -25, 0.05);
    EXPECT_NEAR(safe->Size().y, 2250, 0.05);
    EXPECT_FLOAT_EQ(safe->LocalScale().x, 1);

    s.safeArea = {0, 0, 1080, 2300};  // the notch alone, same size: still refits
    Reshape(s);
    // The bottom edge is now the screen's, at -1200, but is held to the game area's at -1169.28.
    // With the top at 2300 - 1200 = 1100 the centre is -34.64.
    EXPECT_NEAR(safe->AnchoredPosition().y, (-1080 * kTall / 2 + 1100) / 2, 0.05);
}

TEST_F(LiveFit, ABadConfigurationChangesNothing) {
    ScreenFit* fit = Build();
    ASSERT_NE(fit, nullptr);
    // Swapping the two limits makes the tallest shape wider than the widest, a range that no
    // window can satisfy.
    fit->Tall = {3, 4};
    fit->Wide = {1125, 2436};
    d.Resize(1920, 1080);
    EXPECT_EQ(Count("ScreenFit: Tall rate < Wide rate!"), 1);
    EXPECT_FALSE(Shown("LeftEdge"));
    // The layout of the first fit stays: a valid configuration would give 1440 and side bars at
    // this size.
    EXPECT_NEAR(GameArea().x, 1080, 0.05);
}

}  // namespace
}  // namespace ludo
