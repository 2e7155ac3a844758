// A real frame of the desktop program's first screen: the engine with the SDL layer, offscreen and in
// software, captured to PNG and checked where the board, a text and the pictures must be.
#include <gtest/gtest.h>

#include <memory>

#include "app/shell/SampleScreen.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlTestSupport.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

using sdltest::Frame;
using sdltest::Rgba;

struct FrameSize {
    int width, height;
};

class SampleScreenFrame : public ::testing::Test {
protected:
    virtual FrameSize Size() const { return {540, 960}; }
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        dir_ = sdltest::TempDir("sample");
        SdlOptions o;
        o.width = Size().width;
        o.height = Size().height;
        o.software = true;
        o.hidden = true;
        o.audio = true;  // the dummy driver: sounds play into nothing
        backend_ = std::make_unique<SdlBackend>(o);
        ASSERT_TRUE(backend_->Ok());
        engine_ = std::make_unique<Engine>(*backend_);
        screen_ = SampleScreen::Create(*engine_);
        ASSERT_TRUE(screen_);
    }
    void TearDown() override {
        screen_.reset();
        engine_.reset();
        backend_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::remove(dir_.parent_path(), ec);  // only once it is empty
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            clock_.Advance(1.0 / 60);
            engine_->Tick();
        }
    }
    std::unique_ptr<Frame> Capture(const std::string& name) {
        std::string png = (dir_ / name).string();
        EXPECT_TRUE(engine_->CaptureScreenshot(png));
        Run(1.0 / 60);
        return std::make_unique<Frame>(png);
    }
    // Screen pixels per pixel of the 540 x 960 frame the layout was drawn for.
    float Scale() {
        Vector2 a = engine_->WorldToScreen({0, 0}), b = engine_->WorldToScreen({100, 0});
        return (b.x - a.x) / 100 / kPixelsPerUnitAt540;
    }
    static constexpr float kPixelsPerUnitAt540 = 0.5f;
    // Screen pixel of a node's centre.
    Vector2 ScreenOf(const char* path, Vector2 offset = {}) {
        Node* n = screen_->Root()->Find(path);
        EXPECT_TRUE(n) << path;
        if (!n) return {};
        Vector3 p = n->Position();
        return engine_->WorldToScreen(Vector2(p.x + offset.x, p.y + offset.y));
    }

    void CheckBoardTextAndPictures() {
        Run(1);
        auto f = Capture("sample.png");
        ASSERT_TRUE(f->Ok());
        ASSERT_EQ(f->Width(), Size().width);
        ASSERT_EQ(f->Height(), Size().height);
        // Boxes and counts below were measured on the 540 x 960 frame and grow with the layout.
        const float k = Scale();
        auto px = [k](float v) { return static_cast<int>(v * k); };
        auto area = [k](int n) { return static_cast<int>(static_cast<float>(n) * k * k); };

        // The board: the red base in its upper left corner, the blue one upper right, cream track in between.
        Vector2 red = ScreenOf("Board", {-495, 300});
        Vector2 blue = ScreenOf("Board", {495, 300});
        Rgba r = f->At(static_cast<int>(red.x), static_cast<int>(red.y));
        Rgba b = f->At(static_cast<int>(blue.x), static_cast<int>(blue.y));
        EXPECT_GT(r.r, 180);
        EXPECT_LT(r.g, 120);
        EXPECT_GT(b.b, 180);
        EXPECT_LT(b.r, 120);
        Vector2 centre = ScreenOf("Board");
        int boardInk = f->Count(static_cast<int>(centre.x) - px(100), static_cast<int>(centre.y) - px(100), static_cast<int>(centre.x) + px(100),
                                static_cast<int>(centre.y) + px(100), [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 180; });
        EXPECT_GT(boardInk, area(1000)) << "the light track squares";

        // The title: golden letters over the purple background, and nothing golden right beside it.
        Vector2 title = ScreenOf("Title");
        auto gold = [](Rgba p) { return p.r > 200 && p.g > 150 && p.b < 120; };
        EXPECT_GT(f->Count(static_cast<int>(title.x) - px(120), static_cast<int>(title.y) - px(25), static_cast<int>(title.x) + px(120),
                           static_cast<int>(title.y) + px(25), gold),
                  area(200));
        Rgba beside = f->At(static_cast<int>(title.x) + px(240), static_cast<int>(title.y));
        EXPECT_FALSE(gold(beside));

        // Pictures: the die (white face), the avatars and a flag on the panels, a piece on the board.
        Vector2 die = ScreenOf("Die");
        EXPECT_GT(f->Count(static_cast<int>(die.x) - px(20), static_cast<int>(die.y) - px(20), static_cast<int>(die.x) + px(20),
                           static_cast<int>(die.y) + px(20), [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 190; }),
                  area(300));
        Vector2 flag = ScreenOf("Panel1/Flag");
        // The second player's flag is red with yellow stars.
        EXPECT_GT(f->Count(static_cast<int>(flag.x) - px(15), static_cast<int>(flag.y) - px(10), static_cast<int>(flag.x) + px(15),
                           static_cast<int>(flag.y) + px(10), [](Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }),
                  area(100));
        Vector2 piece = ScreenOf("Board/Piece5", {0, 20});
        Rgba g = f->At(static_cast<int>(piece.x), static_cast<int>(piece.y));
        // A green piece: shaded darker where the frame is small, green well above the other channels.
        EXPECT_GT(g.g, 100);
        EXPECT_GT(g.g, g.r + 50);
        EXPECT_GT(g.g, g.b + 40);
    }

    ManualClock clock_{0};
    ManualUnixClock unix_{1700000000000};
    SeededRandom random_{7};
    ScopedTimeSources sources_{&clock_, &unix_, &random_};
    std::filesystem::path dir_;
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SampleScreen> screen_;
};

TEST_F(SampleScreenFrame, BoardTextAndPicturesAreOnTheCapturedFrame) { CheckBoardTextAndPictures(); }

// Phone screens of today, a landscape desktop and a 4K phone: frames taller than about 1,300 pixels
// once crashed the software renderer.
class SampleScreenFrameAtSize : public SampleScreenFrame, public ::testing::WithParamInterface<FrameSize> {
protected:
    FrameSize Size() const override { return GetParam(); }
};

TEST_P(SampleScreenFrameAtSize, BoardTextAndPicturesAreOnTheCapturedFrame) { CheckBoardTextAndPictures(); }

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktopSizes, SampleScreenFrameAtSize,
                         ::testing::Values(FrameSize{1080, 1920}, FrameSize{742, 1320}, FrameSize{1920, 1080},
                                           FrameSize{2560, 1440}, FrameSize{2160, 3840}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(SampleScreenFrame, TappingTheDieRollsItAndMovesThePiece) {
    Run(0.5);
    Node* walker = screen_->Root()->Find("Board/Walker");
    ASSERT_TRUE(walker);
    Vector3 before = walker->LocalPosition();
    Vector2 die = ScreenOf("Die");
    InputEvent down;
    down.type = InputEventType::PointerDown;
    down.position = die;
    InputEvent up = down;
    up.type = InputEventType::PointerUp;
    engine_->InjectEvent(down);
    engine_->InjectEvent(up);
    Run(0.1);
    EXPECT_TRUE(screen_->Rolling());
    EXPECT_TRUE(screen_->Root()->Find("DieRoll")->ActiveSelf()) << "the rolling die shows while it rolls";
    Run(0.7);
    EXPECT_GE(screen_->LastRoll(), 1);
    EXPECT_LE(screen_->LastRoll(), 6);
    Run(2.5);
    EXPECT_FALSE(screen_->Rolling());
    EXPECT_FALSE(walker->LocalPosition() == before) << "the piece hopped forward";
}

TEST_F(SampleScreenFrame, ShakingRollsTheDieOncePerShake) {
    Run(0.2);
    InputEvent shake;
    shake.type = InputEventType::Acceleration;
    shake.acceleration = Vector3(0, 0.5f, 0);  // too small a change
    engine_->InjectEvent(shake);
    Run(0.1);
    EXPECT_FALSE(screen_->Rolling());
    shake.acceleration = Vector3(0, 1.4f, 0);
    engine_->InjectEvent(shake);
    Run(0.1);
    EXPECT_TRUE(screen_->Rolling());
}

TEST_F(SampleScreenFrame, AMissingLayoutGivesNoScreenAndSaysWhy) {
    screen_.reset();
    std::filesystem::create_directories(dir_ / "empty");
    engine_->GetResources().SetRoot((dir_ / "empty").string());
    LogCapture log;
    EXPECT_FALSE(SampleScreen::Create(*engine_));
    EXPECT_TRUE(log.ContainsError("UI/SampleScreen"));
}

}  // namespace
}  // namespace ludo
