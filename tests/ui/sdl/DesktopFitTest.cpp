// A resized desktop window refits the packaged root at once; --safe-area simulates a notch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/AppOptions.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlTestSupport.h"
#include "ui/fit/ScreenFit.h"

namespace ludo {
namespace {

TEST(SafeAreaOption, ReadsFourEdgesAndRefusesNonsense) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        ScreenInsets insets;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"--safe-area", "0,44,0,34"}, true, {0, 44, 0, 34}},
        {{"--safe-area", "10,20,30,40", "--size", "400x800"}, true, {10, 20, 30, 40}},
        {{"--safe-area", "0,0,0,0"}, true, {}},
        {{"--safe-area"}, false, {}},
        {{"--safe-area", "0,44,0"}, false, {}},
        {{"--safe-area", "0,44,0,34,1"}, false, {}},
        {{"--safe-area", "0,-44,0,34"}, false, {}},
        {{"--safe-area", "0,4.5,0,34"}, false, {}},
        {{"--safe-area", "0,,0,34"}, false, {}},
        {{"--safe-area", "a,b,c,d"}, false, {}},
        {{"--size", "400x800", "--safe-area", "200,0,200,0"}, false, {}},  // nothing left between
        {{"--size", "400x800", "--safe-area", "0,400,0,399"}, true, {0, 400, 0, 399}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Result<AppOptions> o = AppOptions::Parse(c.args);
        ASSERT_EQ(o.Ok(), c.ok) << o.Error();
        if (!c.ok) {
            EXPECT_NE(o.Error().find("--safe-area"), std::string::npos);
            continue;
        }
        EXPECT_EQ(o->safeArea, c.insets);
    }
}

class DesktopFit : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        RegisterScreenFit();
    }
    static SdlOptions Window(int w, int h, ScreenInsets insets = {}) {
        SdlOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.software = true;
        o.audio = false;
        o.safeInsets = insets;
        return o;
    }
};

TEST_F(DesktopFit, TheSafeAreaLeavesOutTheInsets) {
    SdlBackend backend(Window(400, 800, {10, 40, 20, 30}));
    ASSERT_TRUE(backend.Ok());
    ScreenInfo s = backend.GetScreen();
    // Pixels from the bottom left: the bottom inset lifts it, the top one shortens it.
    EXPECT_EQ(s.safeArea, (Rect{10, 30, 370, 730}));
    backend.SetWindowSize(20, 50);  // smaller than the insets: empty, never negative
    std::vector<InputEvent> events;
    backend.PollEvents(events);
    s = backend.GetScreen();
    EXPECT_GE(s.safeArea.width, 0);
    EXPECT_GE(s.safeArea.height, 0);
}

TEST_F(DesktopFit, AResizedWindowRefitsLive) {
    SdlBackend backend(Window(540, 960, {0, 50, 0, 20}));
    ASSERT_TRUE(backend.Ok());
    Engine engine(backend);
    Result<Node*> root = Instantiate(engine, "UI/ScreenRoot");
    ASSERT_TRUE(root) << root.Error();
    engine.Tick();
    Node* area = engine.Find("ScreenRoot/GameArea");
    Node* safe = engine.Find("ScreenRoot/GameArea/SafeArea");
    // 540 x 960 is the design's shape: no bars; the notch pushes the safe area down.
    EXPECT_FALSE(engine.Find("ScreenRoot/TopEdge")->ActiveSelf());
    EXPECT_NEAR(area->Size().x, 1080, 0.05);
    EXPECT_LT(safe->AnchoredPosition().y, 0);

    struct Case {
        int w, h;
        bool sideBars, topBars;
    };
    const Case cases[] = {{960, 540, true, false}, {300, 1200, false, true}, {1600, 300, true, false}, {540, 960, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        backend.SetWindowSize(c.w, c.h);
        engine.Tick();  // the resize notice arrives with this frame's events
        EXPECT_EQ(engine.Find("ScreenRoot/LeftEdge")->ActiveSelf(), c.sideBars);
        EXPECT_EQ(engine.Find("ScreenRoot/TopEdge")->ActiveSelf(), c.topBars);
        // The game area lies on the screen whole, in an allowed shape.
        Vector2 lo = engine.WorldToScreen({-area->Size().x / 2, -area->Size().y / 2});
        Vector2 hi = engine.WorldToScreen({area->Size().x / 2, area->Size().y / 2});
        EXPECT_GE(lo.x, -0.5f);
        EXPECT_LE(hi.x, c.w + 0.5f);
        EXPECT_GE(hi.y, -0.5f);
        EXPECT_LE(lo.y, c.h + 0.5f);
        float aspect = area->Size().y / area->Size().x;
        EXPECT_GE(aspect, 4.0f / 3 - 1e-3f);
        EXPECT_LE(aspect, 2436.0f / 1125 + 1e-3f);
    }
}

// What the player sees: the content fills the game area, the bars the rest, in a landscape and a very
// tall window.
TEST_F(DesktopFit, FramesShowTheContentWholeBetweenTheBars) {
    SdlBackend backend(Window(960, 540));
    ASSERT_TRUE(backend.Ok());
    Engine engine(backend);
    Result<Node*> root = Instantiate(engine, "UI/ScreenRoot");
    ASSERT_TRUE(root) << root.Error();
    Result<Node*> content = InstantiateText(engine, R"({"name": "Content", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "size": [0, 0], "components": [{"type": "Image", "color": "#FF0000"}]})", "Content",
                                            engine.Find("ScreenRoot/GameArea/SafeArea"));
    ASSERT_TRUE(content) << content.Error();
    std::string png = (sdltest::TempDir("fit") / "frame.png").string();
    auto capture = [&] {
        engine.Tick();
        ASSERT_TRUE(engine.CaptureScreenshot(png));
        engine.Tick();
    };
    auto red = [](sdltest::Rgba p) { return p.r > 240 && p.g < 20 && p.b < 20; };
    auto bar = [](sdltest::Rgba p) { return p.r == 0x10 && p.g == 0x30 && p.b == 0x3A; };

    // 960 x 540: the game area is 3:4, 405 pixels wide in the middle.
    capture();
    {
        sdltest::Frame f(png);
        ASSERT_TRUE(f.Ok());
        EXPECT_TRUE(bar(f.At(10, 270)));
        EXPECT_TRUE(bar(f.At(950, 270)));
        for (int x : {480 - 195, 480, 480 + 195}) EXPECT_TRUE(red(f.At(x, 270))) << x;
        for (int y : {2, 537}) EXPECT_TRUE(red(f.At(480, y))) << y;
        EXPECT_TRUE(bar(f.At(480 - 210, 270)));
        EXPECT_TRUE(bar(f.At(480 + 210, 270)));
    }
    // 400 x 1000: taller than the tallest aspect, bars of about 67 pixels above and below.
    backend.SetWindowSize(400, 1000);
    capture();
    {
        sdltest::Frame f(png);
        ASSERT_TRUE(f.Ok());
        ASSERT_EQ(f.Width(), 400);
        EXPECT_TRUE(bar(f.At(200, 10)));
        EXPECT_TRUE(bar(f.At(200, 990)));
        for (int y : {75, 500, 925}) EXPECT_TRUE(red(f.At(200, y))) << y;
        for (int x : {2, 397}) EXPECT_TRUE(red(f.At(x, 500))) << x;
    }
}

}  // namespace
}  // namespace ludo
