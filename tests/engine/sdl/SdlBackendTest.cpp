// Drawing, text, input and sound of the SDL layer, checked on real frames of the software renderer.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/Resources.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlTestSupport.h"
#include "engine/sdl/SdlText.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

using sdltest::Frame;
using sdltest::Rgba;

// Drives the SDL backend through its interface and judges it by pixels read back from PNG
// captures. The fixture writes a small two-colour picture, parses an atlas for it and opens a
// hidden software-rendered window; Sprite builds a command from that atlas, and Shoot requests a
// capture, renders one list and loads the file. Pictures, scaled copies and text textures stay in
// the backend between frames, so shooting the same command again can take another drawing path.
// Later tests push SDL events and collect the translated ones with PollEvents, and the last one
// plays sounds without a backend.
constexpr int kSize = 200;

// Compares the three colour channels one by one and ignores alpha. With the default tolerance a
// channel expected at 255 passes from 243 up, which absorbs rounding from scaling and blending.
bool Near(Rgba p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
// Lists that leave clearColor alone are expected to come out black, so black stands for "nothing
// drawn here". A probe for it therefore says nothing if the thing drawn could itself be black.
bool IsBackground(Rgba p) { return Near(p, 0, 0, 0, 4); }
bool IsRed(Rgba p) { return Near(p, 255, 0, 0, 20); }
bool IsBlue(Rgba p) { return Near(p, 0, 0, 255, 20); }

// A 64 x 32 picture, red on the left half and blue on the right, with sprites for each half and the whole.
class SdlBackendTest : public ::testing::Test {
protected:
    // The steps build on each other: the drivers are chosen before SDL starts, the picture is on
    // disk before anything can draw it, and the atlas is parsed before a test asks Sprite for a
    // command.
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        // Named after the running test, so tests of this fixture do not share picture files or
        // captures.
        dir_ = sdltest::TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect left{0, 0, 32, 32}, right{32, 0, 32, 32};
        // The format is ARGB8888, so the top byte is alpha: 0xffff0000 is opaque red and
        // 0xff0000ff opaque blue.
        SDL_FillRect(s, &left, 0xffff0000u);
        SDL_FillRect(s, &right, 0xff0000ffu);
        std::string png = (dir_ / "halves.png").string();
        ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
        SDL_FreeSurface(s);
        auto parsed = Atlas::Parse(R"({"image":"halves.png","width":64,"height":32,"ppu":1,"sprites":{
            "both":{"x":0,"y":0,"w":64,"h":32},"red":{"x":0,"y":0,"w":32,"h":32},"blue":{"x":32,"y":0,"w":32,"h":32}}})",
                                   "Halves", png);
        ASSERT_TRUE(parsed) << parsed.Error();
        atlas_ = *parsed;

        SdlOptions o;
        o.width = kSize;
        o.height = kSize;
        o.software = true;
        o.hidden = true;
        o.audio = false;
        backend_ = std::make_unique<SdlBackend>(o);
        ASSERT_TRUE(backend_->Ok());
        // The tests on scaled copies and drawing paths hold for software drawing only, so another
        // renderer must stop the test here.
        ASSERT_TRUE(backend_->SoftwareRenderer());
    }

    // The backend goes first, while the files it draws from still exist. The error_code overloads
    // do not throw, so a failed cleanup does not fail the test.
    void TearDown() override {
        backend_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::remove(dir_.parent_path(), ec);  // only once it is empty
    }

    // The command borrows the atlas by raw pointer, so atlas_ has to outlive every render of it.
    // The name must be "both", "red" or "blue", because the lookup result is used at once.
    DrawCommand Sprite(const char* name, Vector2 center, Vector2 size) {
        DrawCommand c;
        c.kind = DrawKind::Sprite;
        c.atlas = atlas_.get();
        c.spriteRect = atlas_->Find(name)->rect;
        c.center = center;
        c.size = size;
        return c;
    }

    // Renders the list with a capture and reads the captured frame back.
    std::unique_ptr<Frame> Shoot(const DrawList& list) {
        // The counter gives each shot its own file. Without it a capture that failed could go
        // unnoticed, because the frame of an earlier shot would be read instead.
        std::string png = (dir_ / ("frame" + std::to_string(shots_++) + ".png")).string();
        // Requested before Render, because the capture is taken from the frame rendered next.
        EXPECT_TRUE(backend_->CaptureScreen(png));
        backend_->Render(list);
        auto frame = std::make_unique<Frame>(png);
        EXPECT_TRUE(frame->Ok()) << "no capture at " << png;
        return frame;
    }
    std::unique_ptr<Frame> Shoot(const DrawCommand& c) {
        DrawList list;
        list.commands.push_back(c);
        return Shoot(list);
    }

    std::filesystem::path dir_;
    std::shared_ptr<Atlas> atlas_;
    std::unique_ptr<SdlBackend> backend_;
    int shots_ = 0;
};

// A green of 0.5 is 127.5 on the 255 scale, so 128 with a tolerance of 2 accepts rounding either
// way.
TEST_F(SdlBackendTest, CaptureHasTheWindowSizeAndTheClearColour) {
    DrawList list;
    list.clearColor = Color(0, 0.5f, 0, 1);
    auto f = Shoot(list);
    ASSERT_TRUE(f->Ok());
    EXPECT_EQ(f->Width(), kSize);
    EXPECT_EQ(f->Height(), kSize);
    EXPECT_TRUE(Near(f->At(5, 5), 0, 128, 0, 2));
    EXPECT_EQ(f->At(5, 5).a, 255);
}

// Unturned, the sprite covers x 68 to 132 and y 84 to 116, so 84 and 116 are the middles of its
// halves. A clockwise quarter turn carries the left, red half to the top. The last case fixes the
// order of the two operations: mirroring first puts red on the right, and turning by -90 then
// lifts it to the top. Turning first would leave red at the bottom.
TEST_F(SdlBackendTest, SpritesArePlacedTurnedMirroredAndTinted) {
    struct Case {
        const char* what;
        float rotation;
        bool flipX;
        Color tint;
        // probe points and whether they are red (1), blue (2) or background (0)
        int probes[4][3];
    };
    // Sprite "both" (64 x 32) centred at (100, 100): red on its left, blue on its right.
    const Case cases[] = {
        {"plain", 0, false, Color::White(), {{84, 100, 1}, {116, 100, 2}, {100, 80, 0}, {60, 100, 0}}},
        {"turned clockwise", 90, false, Color::White(), {{100, 84, 1}, {100, 116, 2}, {76, 100, 0}, {124, 100, 0}}},
        {"mirrored", 0, true, Color::White(), {{84, 100, 2}, {116, 100, 1}, {100, 80, 0}, {140, 100, 0}}},
        {"turned and mirrored", -90, true, Color::White(), {{100, 84, 1}, {100, 116, 2}, {76, 100, 0}, {124, 100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawCommand cmd = Sprite("both", {100, 100}, {64, 32});
        cmd.rotation = c.rotation;
        cmd.flipX = c.flipX;
        cmd.color = c.tint;
        auto f = Shoot(cmd);
        for (const auto& p : c.probes) {
            Rgba px = f->At(p[0], p[1]);
            bool ok = p[2] == 1 ? IsRed(px) : p[2] == 2 ? IsBlue(px) : IsBackground(px);
            EXPECT_TRUE(ok) << "at " << p[0] << "," << p[1] << ": " << px.r << " " << px.g << " " << px.b;
        }
    }
}

TEST_F(SdlBackendTest, LargeTurnedSpritesOnPhoneSizedFramesShowEveryQuarterWhereItBelongs) {
    // A 1024 x 1024 picture in four colours, turned and drawn across most of a tall frame: large
    // turned pictures once read outside their texture in software and crashed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 1024, 32, SDL_PIXELFORMAT_ARGB8888);
    const Uint32 colours[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u};  // TL, TR, BL, BR
    // The remainder picks the column and the quotient the row: q = 2 starts at (0, 512), the lower
    // left quarter.
    for (int q = 0; q < 4; ++q) {
        SDL_Rect r{(q % 2) * 512, (q / 2) * 512, 512, 512};
        SDL_FillRect(s, &r, colours[q]);
    }
    std::string png = (dir_ / "quarters.png").string();
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    auto parsed = Atlas::Parse(R"({"image":"quarters.png","width":1024,"height":1024,"ppu":1,"sprites":{
        "all":{"x":0,"y":0,"w":1024,"h":1024}}})", "Quarters", png);
    ASSERT_TRUE(parsed) << parsed.Error();
    std::shared_ptr<Atlas> atlas = *parsed;
    // Returns the index of the matching quarter, or -1 for a colour that belongs to none. The -1
    // is what exposes gaps and stray pixels in the count further down.
    auto quarter = [&](Rgba p) {
        for (int q = 0; q < 4; ++q) {
            Uint32 c = colours[q];
            if (Near(p, (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff, 20)) return q;
        }
        return -1;
    };

    struct Case {
        int width, height;
        float side, rotation;
        int quarterAtTopLeft;  // which quarter of the picture lands in the frame's upper left part
    };
    // A half turn brings the lower right quarter (3) to the upper left. A clockwise quarter turn
    // brings the lower left one (2) there, and a counter-clockwise turn the upper right one (1).
    const Case cases[] = {
        {1080, 1920, 1000, 180, 3}, {742, 1320, 720, 180, 3}, {1080, 1920, 1000, 90, 2},
        {1080, 1920, 1000, -90, 1}, {2160, 3840, 2100, 180, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " turned " + std::to_string(c.rotation));
        backend_->SetWindowSize(c.width, c.height);
        std::vector<InputEvent> events;
        // Takes the resize notices out of the queue. The new height is then confirmed, since the
        // probes below are computed for it and would mean nothing on a frame of the old size.
        backend_->PollEvents(events);
        ASSERT_EQ(backend_->GetScreen().height, c.height);
        DrawCommand cmd;
        cmd.kind = DrawKind::Sprite;
        cmd.atlas = atlas.get();
        cmd.spriteRect = atlas->Find("all")->rect;
        Vector2 mid{c.width / 2.f, c.height / 2.f};
        cmd.center = mid;
        cmd.size = {c.side, c.side};
        cmd.rotation = c.rotation;
        auto f = Shoot(cmd);
        ASSERT_EQ(f->Height(), c.height);
        // Half the side. In the first case the middle is (540, 960) and h is 500, so the quad
        // spans x 40 to 1040 and y 460 to 1460, and the upper left quarter is probed at its
        // middle, (290, 710).
        float h = c.side / 2;
        // Each quarter's middle, and no gap anywhere inside the quad.
        EXPECT_EQ(quarter(f->At(static_cast<int>(mid.x - h / 2), static_cast<int>(mid.y - h / 2))), c.quarterAtTopLeft);
        // The box is two pixels smaller on each side, which keeps blended edge pixels out of the
        // count. Seams between the quarters stay inside it and must still show one of the four
        // colours.
        int x0 = static_cast<int>(mid.x - h) + 2, y0 = static_cast<int>(mid.y - h) + 2;
        int x1 = static_cast<int>(mid.x + h) - 2, y1 = static_cast<int>(mid.y + h) - 2;
        EXPECT_EQ(f->Count(x0, y0, x1, y1, [&](Rgba p) { return quarter(p) < 0; }), 0) << "pixels of no quarter inside the quad";
        // Four pixels above the quad's top edge nothing may be drawn, which catches a quad that is
        // too large or shifted upwards.
        EXPECT_TRUE(IsBackground(f->At(static_cast<int>(mid.x), static_cast<int>(mid.y - h) - 4)));
    }
}

TEST_F(SdlBackendTest, ASpriteKeptAtOneSizeLooksTheSameOnLaterFrames) {
    // From the second frame on, software drawing uses a copy scaled once: it must match the first frame.
    DrawCommand cmd = Sprite("both", {100, 100}, {40, 20});
    // Over the black background an opacity of 0.8 turns 255 into 204, the value expected of the
    // third frame below. It also shows that the kept copy still has the opacity applied.
    cmd.color = Color(1, 1, 1, 0.8f);
    auto first = Shoot(cmd);
    auto second = Shoot(cmd);
    auto third = Shoot(cmd);
    // Three frames at one size must share a single scaled copy. A higher count would mean that a
    // new one is made for each frame.
    EXPECT_EQ(backend_->ScaledCacheCount(), 1u);
    // The sprite covers x 80 to 120 and y 90 to 110, so the grid reaches two pixels past each edge
    // and compares borders as well as the inside. The wide tolerance of 40 allows the two paths to
    // scale the edges slightly differently.
    for (int x = 78; x <= 122; x += 4) {
        for (int y = 88; y <= 112; y += 4) {
            Rgba a = first->At(x, y), c = third->At(x, y);
            EXPECT_TRUE(Near(a, c.r, c.g, c.b, 40)) << x << "," << y;
        }
    }
    EXPECT_TRUE(Near(third->At(90, 100), 204, 0, 0, 20));
    EXPECT_TRUE(Near(third->At(110, 100), 0, 0, 204, 20));
    EXPECT_TRUE(IsBackground(third->At(100, 85)));
}

// In both lists a small sprite lies on a larger one and one of the two is turned, so each drawing
// path is once below and once on top.
TEST_F(SdlBackendTest, DrawOrderHoldsAcrossFramesWhateverPathEachSpriteTakes) {
    // Turned sprites go through the renderer, kept ones straight to the surface: later ones stay on top.
    DrawCommand turned = Sprite("blue", {100, 100}, {60, 60});
    turned.rotation = 30;
    DrawCommand plain = Sprite("red", {100, 100}, {20, 20});
    DrawList redOnTop, blueOnTop;
    redOnTop.commands = {turned, plain};
    DrawCommand big = Sprite("red", {100, 100}, {80, 80});
    DrawCommand small = Sprite("blue", {100, 100}, {20, 20});
    small.rotation = 45;
    blueOnTop.commands = {big, small};
    // One frame would not do: the kept copy comes into use from the second frame, and the order
    // has to survive that change of path.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        auto a = Shoot(redOnTop);
        EXPECT_TRUE(IsRed(a->At(100, 100)));
        // The red square ends at y 110, and the turned blue one reaches at least 30 pixels from
        // the centre in every direction, so y 120 shows blue alone.
        EXPECT_TRUE(IsBlue(a->At(100, 120)));
        auto b = Shoot(blueOnTop);
        EXPECT_TRUE(IsBlue(b->At(100, 100)));
        // Turned by 45 degrees, the small blue square reaches about 14 pixels from the centre. At
        // 25 pixels only the red one below it can show.
        EXPECT_TRUE(IsRed(b->At(100, 125)));
    }
}

TEST_F(SdlBackendTest, PicturesAreDecodedOffTheFrameAndAFrameWaitingForOneIsNotShown) {
    DrawList list;
    list.commands.push_back(Sprite("red", {50, 50}, {64, 64}));
    // A frame before: the clear colour only.
    DrawList empty;
    // Taken while no picture has been asked for, so it proves that the red found later comes from
    // the picture and was not on the frame already.
    auto before = Shoot(empty);
    // The atlas's picture is decoded on a worker: this frame is not drawn and nothing is uploaded yet.
    backend_->Render(list);
    EXPECT_EQ(backend_->TextureCount(), 0u);
    // A frame to be captured waits for the decode and shows the picture.
    auto shown = Shoot(list);
    EXPECT_EQ(backend_->TextureCount(), 1u);
    EXPECT_TRUE(IsRed(shown->At(50, 50)));
    EXPECT_FALSE(IsRed(before->At(50, 50)));
    // Asked for ahead, a picture is not read on the frame loop either; it is ready by its first draw.
    std::string other = (dir_ / "copy.png").string();
    std::filesystem::copy_file(dir_ / "halves.png", other);
    backend_->PreloadPicture(other);
    // Preloading must not create a texture by itself. The count goes up to 2 only once the copy
    // has been drawn.
    EXPECT_EQ(backend_->TextureCount(), 1u);
    DrawCommand c;
    c.kind = DrawKind::Sprite;
    c.pictureFile = other;
    c.center = {100, 100};
    c.size = {64, 32};
    EXPECT_TRUE(IsRed(Shoot(c)->At(84, 100)));
    EXPECT_EQ(backend_->TextureCount(), 2u);
}

TEST_F(SdlBackendTest, AWholePictureFileIsDrawnWithoutAnAtlas) {
    std::string file = (dir_ / "halves.png").string();
    DrawCommand c;
    c.kind = DrawKind::Sprite;
    c.pictureFile = file;
    c.center = {100, 100};
    c.size = {64, 32};
    // Repeated so that the later frames, which may use a kept copy, are checked as well as the
    // first.
    for (int frame = 0; frame < 3; ++frame) {
        auto f = Shoot(c);
        EXPECT_TRUE(IsRed(f->At(84, 100)));
        EXPECT_TRUE(IsBlue(f->At(116, 100)));
        EXPECT_TRUE(IsBackground(f->At(100, 80)));
    }
    // A half radial fill keeps the right side, which holds the blue half of this picture: (116,
    // 100) stays blue and (84, 100) becomes empty.
    c.fill = FillMethod::Radial360;
    c.fillAmount = 0.5f;
    auto half = Shoot(c);
    EXPECT_TRUE(IsBlue(half->At(116, 100)));
    EXPECT_TRUE(IsBackground(half->At(84, 100)));
}

// The backend may not settle on its first answer for a path: neither "missing" nor the first
// picture found there may stick.
TEST_F(SdlBackendTest, APictureFileWrittenLaterOrRewrittenIsShownAnew) {
    // A download lands after its image asked for it, then is replaced by a newer one at the same path.
    std::string file = (dir_ / "avatar.png").string();
    DrawCommand c;
    c.kind = DrawKind::Sprite;
    c.pictureFile = file;
    c.center = {100, 100};
    c.size = {40, 40};
    LogCapture log;
    // The file does not exist yet, so this draw must show nothing and still leave the path open
    // for a later attempt.
    EXPECT_TRUE(IsBackground(Shoot(c)->At(100, 100)));
    // The second call changes the side from 20 to 24 along with the colour, so the two files
    // differ in their dimensions too. The sprite is drawn at 40 x 40 either way, and the probe
    // point stays valid.
    auto write = [&](Uint32 argb, int side) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
    };
    write(0xff00ff00u, 20);
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Near(Shoot(c)->At(100, 100), 0, 255, 0)) << frame;
    write(0xffff00ffu, 24);
    EXPECT_TRUE(Near(Shoot(c)->At(100, 100), 255, 0, 255));
}

// Tint and opacity each halve the red: 255 x 0.5 x 0.5 is about 64 over black. Green and blue stay
// 0 because the picture has none to multiply.
TEST_F(SdlBackendTest, TintAndOpacityMultiplyThePicture) {
    DrawCommand cmd = Sprite("red", {100, 100}, {40, 40});
    cmd.color = Color(0.5f, 1, 1, 0.5f);
    auto f = Shoot(cmd);
    EXPECT_TRUE(Near(f->At(100, 100), 64, 0, 0, 6)) << f->At(100, 100).r;
}

TEST_F(SdlBackendTest, GreyDrawsTheSpriteDesaturated) {
    DrawCommand cmd = Sprite("red", {100, 100}, {40, 40});
    cmd.grey = true;
    auto f = Shoot(cmd);
    Rgba p = f->At(100, 100);
    // Equal channels alone would also hold for black, so the grey has to be visibly lighter than
    // the background.
    EXPECT_GT(p.r, 40);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    // The plain texture is untouched by the grey copy.
    cmd.grey = false;
    EXPECT_TRUE(IsRed(Shoot(cmd)->At(100, 100)));
}

TEST_F(SdlBackendTest, GreySpritesLookTheSameOnEveryDrawingPath) {
    // Software drawing greys a sprite's own rectangle, a kept copy, or the whole picture (turned
    // sprites, radial fills): each shows the same grey on every frame.
    struct Case {
        const char* what;
        float rotation;
        FillMethod fill;
        float amount;
    };
    const Case cases[] = {
        {"plain", 0, FillMethod::None, 1},
        {"turned", 90, FillMethod::None, 1},
        {"half filled from the left", 0, FillMethod::Horizontal, 0.5f},
        {"three quarters round", 0, FillMethod::Radial360, 0.75f},
    };
    // The grey expected for pure red: 255 x 77 is 19635, and shifting right by 8 leaves 76.
    const int redGrey = (255 * 77) >> 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawCommand cmd = Sprite("red", {100, 100}, {40, 40});
        cmd.grey = true;
        cmd.rotation = c.rotation;
        cmd.fill = c.fill;
        cmd.fillAmount = c.amount;
        // Empty on the first frame, which has nothing to be compared with. Later frames must equal
        // the one before exactly, with a tolerance of 0, even when the drawing path changes
        // between them.
        std::optional<Rgba> before;
        for (int frame = 0; frame < 3; ++frame) {
            // The point lies in the lower left quarter of the sprite, which is visible in every
            // case: the half fill shows x 80 to 100, and the three-quarter fill leaves out only
            // the upper left.
            Rgba p = Shoot(cmd)->At(90, 108);
            EXPECT_TRUE(Near(p, redGrey, redGrey, redGrey, 2)) << "frame " << frame << ": " << p.r << "," << p.g << "," << p.b;
            if (before) {
                EXPECT_TRUE(Near(p, before->r, before->g, before->b, 0)) << "frame " << frame;
            }
            before = p;
        }
    }
}

// The radial fill starts at the top and goes round the centre: a clockwise quarter covers the
// upper right, and the counter-clockwise one the upper left. The amounts 0 and 1 are the ends of
// the range, where nothing and the whole square must show.
TEST_F(SdlBackendTest, FillsShowTheRightPartOfTheSprite) {
    struct Case {
        const char* what;
        FillMethod method;
        float amount;
        bool clockwise;
        // drawn in the four quadrants: upper-left, upper-right, lower-left, lower-right (screen)
        bool quadrant[4];
    };
    const Case cases[] = {
        {"radial half, clockwise from the top", FillMethod::Radial360, 0.5f, true, {false, true, false, true}},
        {"radial quarter", FillMethod::Radial360, 0.25f, true, {false, true, false, false}},
        {"radial quarter, counter-clockwise", FillMethod::Radial360, 0.25f, false, {true, false, false, false}},
        {"radial three quarters", FillMethod::Radial360, 0.75f, true, {false, true, true, true}},
        {"radial empty", FillMethod::Radial360, 0, true, {false, false, false, false}},
        {"radial full", FillMethod::Radial360, 1, true, {true, true, true, true}},
        {"horizontal half from the left", FillMethod::Horizontal, 0.5f, true, {true, false, true, false}},
        {"vertical half from the bottom", FillMethod::Vertical, 0.5f, true, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawCommand cmd = Sprite("red", {100, 100}, {80, 80});
        cmd.fill = c.method;
        cmd.fillAmount = c.amount;
        cmd.fillClockwise = c.clockwise;
        auto f = Shoot(cmd);
        // The sprite covers 60 to 140 both ways, so each probe is the middle of its quadrant, well
        // away from the edges of a fill.
        const int probes[4][2] = {{80, 80}, {120, 80}, {80, 120}, {120, 120}};
        for (int q = 0; q < 4; ++q) {
            Rgba px = f->At(probes[q][0], probes[q][1]);
            // Compared for equality, so a quadrant that is filled but should be empty fails just
            // as a missing one does.
            EXPECT_EQ(IsRed(px), c.quadrant[q]) << "quadrant " << q;
        }
    }
}

// The filled part belongs to the sprite and turns with it. Were the fill worked out on the screen
// instead, the upper right quadrant would be red and the lower right empty.
TEST_F(SdlBackendTest, RadialFillFollowsTheTurnOfTheQuad) {
    DrawCommand cmd = Sprite("red", {100, 100}, {80, 80});
    cmd.fill = FillMethod::Radial360;
    cmd.fillAmount = 0.25f;
    cmd.rotation = 90;  // the quad's top now points right: its first quarter lies lower right
    auto f = Shoot(cmd);
    EXPECT_TRUE(IsRed(f->At(120, 120)));
    EXPECT_TRUE(IsBackground(f->At(120, 80)));
    EXPECT_TRUE(IsBackground(f->At(80, 80)));
}

#if defined(__SANITIZE_ADDRESS__)
// Some compilers announce the address sanitizer with a macro, and Clang answers through
// __has_feature. The second check stays nested inside the first because a compiler without
// __has_feature could not parse both in a single condition.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(SdlBackendTest, TheAcceleratedRendererDrawsTheSameShapes) {
    // The system's GL drivers are unloaded with their allocations still held, which the leak checker
    // cannot even attribute; the sanitizer build checks the software path only.
    if (kAddressSanitizer) GTEST_SKIP() << "GL drivers are not ours to leak-check";
    // The software option is left unset here, unlike in SetUp, so that SDL may choose an
    // accelerated renderer.
    SdlOptions o;
    o.width = kSize;
    o.height = kSize;
    o.hidden = true;
    o.audio = false;
    // The new backend is complete before the assignment destroys the old one, so two of them exist
    // for a moment.
    backend_ = std::make_unique<SdlBackend>(o);
    ASSERT_TRUE(backend_->Ok());
    // Without an accelerated renderer the backend draws in software, which the other tests already
    // cover.
    if (backend_->SoftwareRenderer()) GTEST_SKIP() << "no accelerated renderer here";
    DrawList list;
    DrawCommand quarter = Sprite("red", {60, 60}, {80, 80});
    quarter.fill = FillMethod::Radial360;
    quarter.fillAmount = 0.25f;
    list.commands.push_back(quarter);
    DrawCommand turned = Sprite("both", {140, 140}, {64, 32});
    turned.rotation = 90;
    list.commands.push_back(turned);
    auto f = Shoot(list);
    // The quarter fill shows only the upper right of a square spanning 20 to 100, so (80, 40) is
    // red while (40, 40) and (80, 80) stay empty. The turned sprite has its red half on top, at y
    // 124, and its blue half below, at y 156.
    EXPECT_TRUE(IsRed(f->At(80, 40)));
    EXPECT_TRUE(IsBackground(f->At(40, 40)));
    EXPECT_TRUE(IsBackground(f->At(80, 80)));
    EXPECT_TRUE(IsRed(f->At(140, 124)));
    EXPECT_TRUE(IsBlue(f->At(140, 156)));
}

// Half the diagonal of a 60-pixel square is about 42. Turned by 45 degrees it therefore reaches up
// to about y 18, which makes (60, 22) green. The corner at (33, 33), inside the unturned square,
// is left free.
TEST_F(SdlBackendTest, RectsAndClipping) {
    DrawList list;
    DrawCommand turned;
    turned.kind = DrawKind::Rect;
    turned.center = {60, 60};
    turned.size = {60, 60};
    turned.rotation = 45;
    turned.color = Color(0, 1, 0, 1);
    list.commands.push_back(turned);
    DrawCommand clipped;
    clipped.kind = DrawKind::Rect;
    clipped.center = {150, 150};
    clipped.size = {80, 80};
    clipped.color = Color(1, 1, 1, 1);
    clipped.clip = true;
    // The rectangle spans x 110 to 190 but the clip ends at 150. The point at x 170 therefore lies
    // inside the shape and can be empty only because of the clip.
    clipped.clipRect = Rect{110, 110, 40, 80};
    list.commands.push_back(clipped);
    auto f = Shoot(list);
    EXPECT_TRUE(Near(f->At(60, 60), 0, 255, 0));
    EXPECT_TRUE(IsBackground(f->At(33, 33))) << "corner of the unturned square is empty once turned";
    EXPECT_TRUE(Near(f->At(60, 22), 0, 255, 0)) << "the turned square reaches above the unturned one";
    EXPECT_TRUE(Near(f->At(130, 150), 255, 255, 255));
    EXPECT_TRUE(IsBackground(f->At(170, 150))) << "outside the clip";
}

// The rectangle runs from x 10 to 190, and ink is looked for in the outer 30 pixels on each side.
// Centred text must leave both strips empty, which tells it from the other two alignments.
TEST_F(SdlBackendTest, TextIsDrawnWhereItsAlignmentPutsIt) {
    struct Case {
        TextAlign align;
        bool left, right;  // ink expected in the left / right third of the rectangle
    };
    const Case cases[] = {{TextAlign::MiddleLeft, true, false}, {TextAlign::MiddleRight, false, true}, {TextAlign::MiddleCenter, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        DrawCommand t;
        t.kind = DrawKind::Text;
        t.text = "Ludo";
        t.fontSize = 24;
        t.center = {100, 100};
        t.size = {180, 40};
        t.align = c.align;
        auto f = Shoot(t);
        auto ink = [](Rgba p) { return p.r > 128; };
        EXPECT_GT(f->Count(10, 80, 190, 120, ink), 20) << "no text drawn";
        EXPECT_EQ(f->Count(10, 80, 40, 120, ink) > 0, c.left);
        EXPECT_EQ(f->Count(160, 80, 190, 120, ink) > 0, c.right);
        // The rectangle starts at y 80, so ink above y 60 could only come from text placed
        // wrongly.
        EXPECT_EQ(f->Count(0, 0, 200, 60, ink), 0) << "text outside its rectangle";
    }
}

TEST_F(SdlBackendTest, ChineseTextUsesTheCjkFaceAndDraws) {
    SdlText* text = backend_->TextRenderer();
    ASSERT_TRUE(text && text->Ok());
    // An accented Latin letter does not call for the Chinese face, while a single Chinese
    // character in a Latin line is enough.
    EXPECT_FALSE(text->UsesCjkFace("Ludo café"));
    EXPECT_TRUE(text->UsesCjkFace("掷骰子"));
    EXPECT_TRUE(text->UsesCjkFace("Roll 掷"));
    DrawCommand t;
    t.kind = DrawKind::Text;
    t.text = "掷骰子";
    t.fontSize = 40;
    t.center = {100, 100};
    t.size = {190, 60};
    t.color = Color(1, 1, 0, 1);
    auto f = Shoot(t);
    // The text is yellow, so counting pixels with high red and green but little blue checks the
    // colour along with the presence of glyphs.
    EXPECT_GT(f->Count(0, 70, 200, 130, [](Rgba p) { return p.r > 128 && p.g > 128 && p.b < 60; }), 100);
}

TEST_F(SdlBackendTest, MixedScriptsKeepLatinLettersInTheLatinFace) {
    auto draw = [&](const char* text) {
        DrawCommand t;
        t.kind = DrawKind::Text;
        t.text = text;
        t.fontSize = 30;
        t.center = {100, 100};
        t.size = {190, 50};
        // Left alignment keeps the first letter at the same x however long the line is. Centred,
        // the longer line would start further left and the comparison below would fail.
        t.align = TextAlign::MiddleLeft;
        return Shoot(t);
    };
    auto latin = draw("Ludo");
    auto mixed = draw("Ludo掷骰");
    // The letters are the same pixels whether Chinese follows them or not.
    int differing = 0, ink = 0;
    // The window takes in the Latin letters only; the Chinese part is looked for from x 70 on.
    for (int y = 75; y < 125; ++y) {
        for (int x = 5; x < 60; ++x) {
            Rgba a = latin->At(x, y), b = mixed->At(x, y);
            if (a.r > 100) ++ink;
            if (std::abs(a.r - b.r) > 40) ++differing;
        }
    }
    // The first check makes sure there are letters to compare, as two empty areas would also be
    // equal. The second lets up to a tenth as many pixels differ as there are inked ones.
    EXPECT_GT(ink, 50);
    EXPECT_LT(differing, ink / 10);
    EXPECT_GT(mixed->Count(70, 75, 195, 125, [](Rgba p) { return p.r > 100; }), 100) << "the Chinese part is drawn";
}

TEST_F(SdlBackendTest, MixedLinesDrawEachCharactersOwnGlyphNotABox) {
    // A face that lacks a glyph draws the same empty box for every such character: two lines that
    // differ in one character only would then look alike where it stands.
    struct Case {
        const char* what;
        const char* one;
        const char* other;
    };
    const Case cases[] = {
        {"Chinese after Latin", "Roll 掷", "Roll 骰"},
        {"Latin after Chinese", "掷 Ludo", "骰 Ludo"},
        {"Japanese kana", "Go ロ", "Go ド"},
        {"Korean hangul", "Go 루", "Go 도"},
        {"fullwidth punctuation", "OK！", "OK？"},
    };
    auto draw = [&](const char* text) {
        DrawCommand t;
        t.kind = DrawKind::Text;
        t.text = text;
        t.fontSize = 36;
        t.center = {100, 100};
        t.size = {190, 60};
        t.align = TextAlign::MiddleCenter;
        return Shoot(t);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = draw(c.one), b = draw(c.other);
        int ink = 0, differing = 0;
        for (int y = 70; y < 130; ++y) {
            for (int x = 5; x < 195; ++x) {
                Rgba p = a->At(x, y), q = b->At(x, y);
                // Each comparison adds 0 or 1. A pixel counts as different only above 100 levels,
                // so slight variations in edge smoothing do not pass for another glyph.
                ink += p.r > 100;
                differing += std::abs(p.r - q.r) > 100;
            }
        }
        EXPECT_GT(ink, 150);
        EXPECT_GT(differing, 40) << "the differing characters look alike: boxes?";
    }
}

// The arguments are the text, the font size, the width to wrap at and the line spacing. A width of
// 0 means no wrapping, which the first two calls rely on for their single-line sizes.
TEST_F(SdlBackendTest, MeasuringWrapsAndScalesWithTheFontSize) {
    Vector2 one = backend_->MeasureText("Roll the die", 30, 0, 1);
    Vector2 two = backend_->MeasureText("Roll the die", 60, 0, 1);
    EXPECT_GT(one.x, 60);
    // The ratio is not exactly 2, because glyph sizes are rounded to the pixel grid at each font
    // size.
    EXPECT_NEAR(two.x / one.x, 2.0, 0.15);
    EXPECT_NEAR(two.y / one.y, 2.0, 0.15);
    Vector2 wrapped = backend_->MeasureText("Roll the die and move a piece", 30, 150, 1);
    EXPECT_LE(wrapped.x, 150);
    // More than 1.8 single-line heights can only be reached with a second line. The Chinese text
    // below has to exceed 2.5, which takes a third one.
    EXPECT_GT(wrapped.y, one.y * 1.8f);
    // Chinese has no spaces: it still wraps, between characters.
    Vector2 cjk = backend_->MeasureText("掷骰子走棋子掷骰子走棋子", 30, 100, 1);
    EXPECT_LE(cjk.x, 100);
    EXPECT_GT(cjk.y, one.y * 2.5f);
    Vector2 lines = backend_->MeasureText("a\nb", 30, 0, 1.5f);
    // Two lines at a spacing of 1.5 must come out taller than two lines set at the normal spacing.
    EXPECT_GT(lines.y, one.y * 2.2f);
    EXPECT_EQ(backend_->MeasureText("", 30, 0, 1).x, 0);
    // Broken UTF-8 (a cut multi-byte character, stray bytes) is measured and drawn, not a fault.
    Vector2 broken = backend_->MeasureText("ab\xe6\x8e \xff\xfe cd \xe6", 30, 60, 1);
    EXPECT_GT(broken.x, 0);
    EXPECT_LE(broken.x, 60);
}

TEST_F(SdlBackendTest, TextTexturesAreReusedAndDroppedWhenUnused) {
    DrawCommand t;
    t.kind = DrawKind::Text;
    t.text = "cached";
    t.fontSize = 20;
    t.center = {100, 100};
    t.size = {180, 40};
    DrawList list;
    list.commands.push_back(t);
    // Five frames with the same text must share one cached texture.
    for (int i = 0; i < 5; ++i) backend_->Render(list);
    EXPECT_EQ(backend_->TextCacheCount(), 1u);
    t.color = Color(1, 0, 0, 1);  // a tint needs no texture of its own
    list.commands[0] = t;
    backend_->Render(list);
    EXPECT_EQ(backend_->TextCacheCount(), 1u);
    DrawList empty;
    // Text that no frame draws any more has to leave the cache within 400 frames. If the backend
    // is changed to keep it longer, this loop has to grow with it.
    for (int i = 0; i < 400; ++i) backend_->Render(empty);
    EXPECT_EQ(backend_->TextCacheCount(), 0u);
}

TEST_F(SdlBackendTest, AMissingPictureIsReportedOnceAndDrawsNothing) {
    auto parsed = Atlas::Parse(R"({"image":"none.png","width":8,"height":8,"sprites":{"a":{"x":0,"y":0,"w":8,"h":8}}})",
                               "Missing", (dir_ / "none.png").string());
    // Parsing succeeds although the picture does not exist: its absence shows only when a frame
    // needs it.
    ASSERT_TRUE(parsed) << parsed.Error();
    std::shared_ptr<Atlas> missing = *parsed;
    // Built from the fixture's atlas and then redirected. Atlas and rectangle have to be replaced
    // together, because a rectangle has meaning only within its own atlas.
    DrawCommand c = Sprite("red", {100, 100}, {40, 40});
    c.atlas = missing.get();
    c.spriteRect = missing->Find("a")->rect;
    LogCapture log;
    auto f = Shoot(c);
    Shoot(c);
    EXPECT_TRUE(IsBackground(f->At(100, 100)));
    int errors = 0;
    // Only errors that name the file are counted, so other log lines cannot disturb the result.
    // Two frames asked for the picture, and one report is expected.
    for (const auto& line : log.Lines())
        if (line.level == Log::Level::Error && line.text.find("none.png") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(SdlBackendTest, PicturesDeclaringHugeSizesAreRefusedAndJpegLoads) {
    // A downloaded avatar claiming 100000 x 100000 pixels in a few bytes.
    std::string bomb = (dir_ / "bomb.png").string();
    {
        const unsigned char head[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
        FILE* f = fopen(bomb.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(head, 1, sizeof head, f);
        fclose(f);
    }
    std::string jpeg = (dir_ / "photo.jpg").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff00ff00u);
    ASSERT_EQ(IMG_SaveJPG(s, jpeg.c_str(), 90), 0);
    SDL_FreeSurface(s);

    // Both atlases share this description, which names no picture; the path given to Parse decides
    // which file is used. The 16 x 16 declared here is no hint of the size the first file claims.
    const char* json = R"({"width":16,"height":16,"sprites":{"a":{"x":0,"y":0,"w":16,"h":16}}})";
    std::shared_ptr<Atlas> bombAtlas = Atlas::Parse(json, "Bomb", bomb).ValueOr(nullptr);
    std::shared_ptr<Atlas> photoAtlas = Atlas::Parse(json, "Photo", jpeg).ValueOr(nullptr);
    ASSERT_TRUE(bombAtlas && photoAtlas);
    DrawList list;
    // One command serves both sprites: the list stores a copy, so changing c afterwards leaves the
    // first entry alone.
    DrawCommand c = Sprite("red", {50, 100}, {40, 40});
    c.atlas = bombAtlas.get();
    c.spriteRect = bombAtlas->Find("a")->rect;
    list.commands.push_back(c);
    c.center = {150, 100};
    c.atlas = photoAtlas.get();
    list.commands.push_back(c);
    LogCapture log;
    auto f = Shoot(list);
    // The file has no usable pixels and would fail to load anyway. The word in the log shows that
    // it was turned down and did not merely fail to decode.
    EXPECT_TRUE(log.ContainsError("refused"));
    EXPECT_TRUE(IsBackground(f->At(50, 100)));
    // A refused picture must not hold back the others in the same list. JPEG is lossy, hence the
    // wider tolerance.
    EXPECT_TRUE(Near(f->At(150, 100), 0, 255, 0, 30));
}

TEST_F(SdlBackendTest, SdlEventsBecomeEngineEvents) {
    std::vector<InputEvent> drained;
    backend_->PollEvents(drained);  // window creation notices

    // SDL copies the event into its queue, so the address of a local parameter is good enough.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto keyEvent = [](Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    };
    auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 30;
    click.button.y = 40;
    push(click);
    // This event must not appear in the result. If it did, every touch would press twice, once as
    // a finger and once as a mouse.
    SDL_Event fromTouch = click;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;  // the same tap again as SDL's mouse copy of a touch
    push(fromTouch);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.5 and 0.25 of 200 pixels become
    // (100, 50) in the check below.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    push(finger);
    push(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    push(keyEvent(SDL_KEYDOWN, SDLK_F2));
    push(keyEvent(SDL_KEYDOWN, SDLK_F2));
    // Losing the focus and being minimised are pushed one after the other but must give a single
    // FocusLost, and restoring the window gives one FocusGained.
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    std::vector<InputEvent> events;
    backend_->PollEvents(events);
    std::vector<InputEventType> types;
    for (const auto& e : events) types.push_back(e.type);
    // Ten events went in and eight come out, in the same order: the mouse copy of the touch and
    // the second loss of focus are dropped. Each F2 press becomes one Acceleration event.
    const std::vector<InputEventType> expected = {
        InputEventType::PointerDown, InputEventType::PointerDown, InputEventType::KeyDown, InputEventType::Acceleration,
        InputEventType::Acceleration, InputEventType::FocusLost, InputEventType::FocusGained, InputEventType::Quit};
    ASSERT_EQ(types, expected);
    EXPECT_EQ(events[0].position, Vector2(30, 40));
    EXPECT_EQ(events[1].position, Vector2(100, 50));
    EXPECT_EQ(events[2].key, Key::Back);
    // Each simulated shake moves the reading by more than a shake needs, there and back.
    EXPECT_GT(std::fabs(events[3].acceleration.y - 0), 0.8f);
    EXPECT_GT(std::fabs(events[4].acceleration.y - events[3].acceleration.y), 0.8f);
}

TEST_F(SdlBackendTest, TextEntryTakesTypingCompositionsAndPastes) {
    std::vector<InputEvent> drained;
    backend_->PollEvents(drained);
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto key = [&](SDL_Keycode k, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        push(e);
    };
    auto text = [&](Uint32 type, const char* utf8) {
        SDL_Event e{};
        e.type = type;
        // SDL keeps the text in fixed arrays inside the event. snprintf cuts a longer string to
        // fit and always ends it with a zero.
        if (type == SDL_TEXTINPUT) std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        else std::snprintf(e.edit.text, sizeof e.edit.text, "%s", utf8);
        push(e);
    };
    auto poll = [&] {
        std::vector<InputEvent> out;
        backend_->PollEvents(out);
        return out;
    };
    ASSERT_EQ(SDL_SetClipboardText("粘贴 text"), 0);

    // Without a field that takes text, typed text, compositions and pastes are dropped.
    text(SDL_TEXTINPUT, "a");
    key(SDLK_v, KMOD_LCTRL);
    // The paste shortcut has to vanish completely, leaving neither text nor a key event for V.
    EXPECT_TRUE(poll().empty());

    backend_->SetTextInput(true);
    backend_->SetTextInputArea({10, 20, 300, 60});
    text(SDL_TEXTEDITING, "ni");
    text(SDL_TEXTINPUT, "你");
    key(SDLK_v, KMOD_LCTRL);
    // A second shortcut for pasting, which must give the same text as Ctrl+V.
    key(SDLK_INSERT, KMOD_LSHIFT);
    key(SDLK_TAB, KMOD_LSHIFT);
    key(SDLK_SPACE, KMOD_NONE);
    std::vector<InputEvent> events = poll();
    backend_->SetTextInput(false);
    struct Want {
        InputEventType type;
        std::string text;
        Key key;
        bool shift;
    };
    // Six inputs give six events, so the two paste shortcuts arrive as text and not as keys as
    // well. Space shows up only as a key because a pushed key event makes SDL produce no typed
    // text.
    const std::vector<Want> want = {
        {InputEventType::Composition, "ni", Key::None, false}, {InputEventType::Text, "你", Key::None, false},
        {InputEventType::Text, "粘贴 text", Key::None, false},  {InputEventType::Text, "粘贴 text", Key::None, false},
        {InputEventType::KeyDown, "", Key::Tab, true},          {InputEventType::KeyDown, "", Key::Space, false},
    };
    // Stops on a different count, since the loop indexes both lists by the expected length.
    ASSERT_EQ(events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, want[i].type);
        EXPECT_EQ(events[i].text, want[i].text);
        EXPECT_EQ(events[i].key, want[i].key);
        EXPECT_EQ(events[i].shift, want[i].shift);
    }
}

TEST_F(SdlBackendTest, ScreenReportsPixelsAndAResizeNotice) {
    ScreenInfo s = backend_->GetScreen();
    EXPECT_EQ(s.width, kSize);
    EXPECT_EQ(s.height, kSize);
    EXPECT_EQ(s.safeArea, (Rect{0, 0, kSize, kSize}));
    backend_->SetWindowSize(300, 240);
    std::vector<InputEvent> events;
    backend_->PollEvents(events);
    bool resized = false;
    // Other window notices may arrive with it, so only the presence of a Resize event is required,
    // not its place or number.
    for (const auto& e : events) resized |= e.type == InputEventType::Resize;
    EXPECT_TRUE(resized);
    s = backend_->GetScreen();
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 240);
}

TEST(SdlAudio, PlaysStopsAndSurvivesBadInput) {
    sdltest::UseHeadlessDrivers();
    SdlAudio audio;
    if (!audio.Ok()) GTEST_SKIP() << "no audio driver at all here";
    Resources resources;
    auto clip = resources.LoadClip("Audio/music_menu");
    ASSERT_TRUE(clip);
    int a = audio.Play(clip->file, 0.5f, true);
    int b = audio.Play(clip->file, 0.5f, false);
    // Voices are numbered from 1 up, which leaves 0 to mean that nothing was started, as the
    // failing calls below expect.
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // The same clip played twice gives two separate voices, so stopping the first must leave the
    // second running.
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio.IsPlaying(a));
    audio.SetVolume(a, 0);
    audio.Stop(a);
    EXPECT_FALSE(audio.IsPlaying(a));
    EXPECT_TRUE(audio.IsPlaying(b));
    // Held while the window is minimised, a voice still counts as playing (nobody restarts it).
    audio.PauseAll();
    EXPECT_TRUE(audio.IsPlaying(b));
    audio.ResumeAll();
    EXPECT_TRUE(audio.IsPlaying(b));
    LogCapture log;
    EXPECT_EQ(audio.Play("/nonexistent/clip.wav", 1, false), 0);
    EXPECT_EQ(audio.Play("", 1, false), 0);
    // A number that was never handed out has to be ignored, since a caller may stop a sound that
    // has already ended.
    audio.Stop(12345);
    EXPECT_FALSE(audio.IsPlaying(0));
}

}  // namespace
}  // namespace ludo
