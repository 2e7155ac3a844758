// A short game against the computer on the desktop layer: the die and a piece are tapped through
// SDL's own mouse events, the frame is captured to PNG and read back where the piece must stand.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlTestSupport.h"
#include "foundation/time/TimeSource.h"
#include "game/Board.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/QuickStart.h"
#include "game/rules/Defines.h"

namespace ludo {
namespace {

using sdltest::Frame;
using sdltest::Rgba;

constexpr double kFrame = 1.0 / 60;
// Every roll of the local player is a 6, so the first roll frees a piece of the player's choice.
constexpr std::array<int, 1> kSix = {6};

using Pixels = std::vector<std::pair<int, int>>;  // screen pixels (x, y)

struct Match {
    int pixels = 0;
    int matched = 0;  // drawn in the picture's colour
    double Share() const { return pixels ? static_cast<double>(matched) / pixels : 0; }
    friend std::ostream& operator<<(std::ostream& os, const Match& m) { return os << m.matched << " of " << m.pixels << " pixels"; }
};

// An untinted image's picture as its file holds it, mapped onto screen pixels through the node's
// transform, so a captured frame can be compared with what the node should show wherever the layout
// puts it.
class Picture {
public:
    Picture(Engine& engine, Image& image) : engine_(engine), node_(*image.GetNode()), sprite_(image.GetSprite()) {
        if (auto atlas = engine.GetResources().LoadAtlas(image.AtlasName())) file_ = std::make_unique<Frame>(atlas->ImagePath());
    }
    bool Ok() const { return sprite_ && file_ && file_->Ok(); }

    // The screen pixels the picture covers fully where the node stands now; its blended edges and
    // see-through parts are left out, so they depend on nothing below.
    Pixels Covered() const {
        Vector2 corners[4];
        node_.WorldCorners(corners);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vector2 c : corners) {
            Vector2 p = engine_.WorldToScreen(c);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        Pixels out;
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
                if (Texel(x, y).a == 255) out.emplace_back(x, y);
        return out;
    }

    // How many of `pixels` the frame draws in the picture's colour, each channel within tolerance.
    // The renderer puts pictures on whole pixels, so the picture one pixel to any side counts too.
    Match Compare(const Frame& frame, const Pixels& pixels, int tolerance) const {
        Match m;
        for (auto [x, y] : pixels) {
            Rgba p = frame.At(x, y);
            ++m.pixels;
            bool same = false;
            for (int dy = -1; dy <= 1 && !same; ++dy)
                for (int dx = -1; dx <= 1 && !same; ++dx) {
                    Rgba t = Texel(x + dx, y + dy);
                    same = t.a == 255 && std::abs(p.r - t.r) <= tolerance && std::abs(p.g - t.g) <= tolerance &&
                           std::abs(p.b - t.b) <= tolerance;
                }
            m.matched += same;
        }
        return m;
    }

private:
    // The picture under a screen pixel: the mean of four samples across it, as a picture drawn
    // smaller is filtered; alpha 255 only when all four are fully covered.
    Rgba Texel(int x, int y) const {
        Rect r = node_.LocalRect();
        Rgba sum;
        int a = 255;
        for (float dy : {0.25f, 0.75f})
            for (float dx : {0.25f, 0.75f}) {
                Vector2 local = node_.WorldToLocal(engine_.ScreenToWorld({static_cast<float>(x) + dx, static_cast<float>(y) + dy}));
                float u = (local.x - r.x) / r.width, v = 1 - (local.y - r.y) / r.height;  // sprites run top down
                if (u < 0 || u >= 1 || v < 0 || v >= 1) return {};
                Rgba t = file_->At(static_cast<int>(sprite_->rect.x + u * sprite_->rect.width),
                                   static_cast<int>(sprite_->rect.y + v * sprite_->rect.height));
                sum.r += t.r, sum.g += t.g, sum.b += t.b;
                a = std::min(a, t.a);
            }
        return {sum.r / 4, sum.g / 4, sum.b / 4, a};
    }

    Engine& engine_;
    Node& node_;
    const Sprite* sprite_;
    std::unique_ptr<Frame> file_;
};

struct FrameSize {
    int width, height;
};

class QuickGameFrame : public ::testing::Test {
protected:
    virtual FrameSize Size() const { return {540, 960}; }
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        dir_ = sdltest::TempDir("quickgame");
        options_.width = Size().width;
        options_.height = Size().height;
        options_.software = true;
        options_.hidden = true;
        backend_ = std::make_unique<SdlBackend>(options_);
        ASSERT_TRUE(backend_->Ok());
        engine_ = std::make_unique<Engine>(*backend_);
        QuickStartOptions quick;
        quick.requested = true;  // two players, the local one against the computer
        ludo_ = StartQuickGame(*engine_, quick);
        ASSERT_NE(ludo_, nullptr);
        ludo_->Dices = kSix;
        Step();  // the layout places everything on the first frame
    }
    void TearDown() override {
        engine_.reset();
        backend_.reset();
        GameServices::Set(nullptr);
        Ludo::Info = nullptr;
        if (HasFailure()) {
            std::cout << "the captured frames are kept in " << dir_.string() << "\n";
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::remove(dir_.parent_path(), ec);  // only once it is empty
    }

    void Step() {
        clock_.Advance(kFrame);
        engine_->Tick();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Where a point of a node's own space is drawn, in screen pixels.
    Vector2 ScreenOf(const Node& n, Vector2 local) const { return engine_->WorldToScreen(n.WorldMatrix().Apply(local)); }
    Vector2 CentreOf(const Node& n) const { return ScreenOf(n, n.LocalRect().Center()); }

    // Whether a tap at a screen pixel reaches `node` (nothing drawn over it takes the tap).
    bool Reaches(Vector2 px, Node& node) {
        Node* hit = engine_->HitTest(px);
        return hit && hit->IsChildOf(&node);
    }

    // A left click at a screen pixel, sent as SDL reports a real mouse: in window points, which the
    // backend scales to pixels itself.
    void Click(Vector2 px) {
        const ScreenInfo& s = engine_->Screen();
        int x = static_cast<int>(std::lround(px.x * static_cast<float>(options_.width) / static_cast<float>(s.width)));
        int y = static_cast<int>(std::lround(px.y * static_cast<float>(options_.height) / static_cast<float>(s.height)));
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.button.type = type;
            e.button.which = 0;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        Step();
    }

    std::unique_ptr<Frame> Capture(const std::string& name) {
        std::string png = (dir_ / name).string();
        EXPECT_TRUE(engine_->CaptureScreenshot(png));
        Step();
        return std::make_unique<Frame>(png);
    }

    void TapASixAndThePiece() {
        LudoPlayer& me = ludo_->MyPlayer();
        ASSERT_EQ(ludo_->CurPlayerIndex, me.MyIndex);
        ASSERT_EQ(me.State, GameState::Start);
        PlayerUI* panel = ludo_->Res->PlayerUIs.at(static_cast<size_t>(me.MyIndex));
        ASSERT_TRUE(panel && panel->goContent && panel->goDiceRoll);
        Node* die = panel->goContent->Find("Dice");
        ASSERT_NE(die, nullptr);
        Piece& piece = *me.MyPieces().at(0);
        ASSERT_TRUE(piece.imgBack && piece.empty4Raycast && piece.goWait);
        Image* boardImage = ludo_->LudoBoard->imgBoard ? ludo_->LudoBoard->imgBoard->GetComponent<Image>() : nullptr;
        ASSERT_NE(boardImage, nullptr);
        Picture pawn(*engine_, *piece.imgBack);
        Picture board(*engine_, *boardImage);
        ASSERT_TRUE(pawn.Ok());
        ASSERT_TRUE(board.Ok());

        auto before = Capture("before.png");
        ASSERT_TRUE(before->Ok());
        const Pixels inBase = pawn.Covered();

        Vector2 diePx = CentreOf(*die);
        ASSERT_TRUE(Reaches(diePx, *die)) << "something covers the die at " << diePx.x << ", " << diePx.y;
        Click(diePx);
        ASSERT_EQ(me.State, GameState::MyTurn) << "the click at " << diePx.x << ", " << diePx.y << " did not roll";
        EXPECT_EQ(me.CurDice(), 6);
        EXPECT_TRUE(panel->goDiceRoll->ActiveInHierarchy()) << "the die rolls";
        // Every piece is in the base: a 6 offers them all, so nothing moves until the player chooses.
        ASSERT_TRUE(RunUntil([&] { return !panel->goDiceRoll->ActiveInHierarchy() && piece.goWait->ActiveInHierarchy(); }, 2));
        for (Piece* p : me.MyPieces()) EXPECT_EQ(p->State, PieceState::Wait) << "piece " << p->Index;
        EXPECT_EQ(piece.Step, 0);

        int moved = 0;
        ludo_->EvtPieceMoved.Add([&](const Piece& p) { moved += &p == &piece; });
        Vector2 piecePx = CentreOf(*piece.empty4Raycast);
        ASSERT_TRUE(Reaches(piecePx, *piece.GetNode())) << "the offered piece takes no tap at " << piecePx.x << ", " << piecePx.y;
        Click(piecePx);
        ASSERT_TRUE(RunUntil([&] { return moved > 0; }, 3)) << "the click on the offered piece did not move it";
        // The move is reported as its last hop starts; it is over once the piece has stood still a while.
        Vector3 last = piece.GetNode()->Position();
        int still = 0;
        ASSERT_TRUE(RunUntil([&] {
            Vector3 now = piece.GetNode()->Position();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 10;
        }, 3));

        // The game: the piece left the base for its start square, the others stayed, and the 6 gives
        // the player another roll.
        const int startSq = Board::GetPlayerPoint(Defines::RoadsSq[1], me.MyPosIndex);
        EXPECT_EQ(piece.Step, 1);
        EXPECT_EQ(piece.Pos, startSq);
        EXPECT_NE(piece.State, PieceState::Home);
        EXPECT_EQ(ludo_->BoardPos.at(static_cast<size_t>(piece.BoardIndex())), startSq);
        for (Piece* p : me.MyPieces()) {
            EXPECT_FALSE(p->goWait->ActiveInHierarchy()) << "piece " << p->Index << " is still offered";
            if (p != &piece) {
                EXPECT_EQ(p->State, PieceState::Home) << "piece " << p->Index;
            }
        }
        EXPECT_EQ(me.State, GameState::Start);
        EXPECT_EQ(ludo_->CurPlayerIndex, me.MyIndex);
        Vector2 squarePx = ScreenOf(*ludo_->LudoBoard->Rect, ludo_->LudoBoard->Sq2LocPos(startSq));
        EXPECT_TRUE(piece.imgBack->GetNode()->ContainsWorldPoint(engine_->ScreenToWorld(squarePx))) << "the pawn stands on its square";

        // The frame: the pawn's picture on the start square, the board's own picture where it stood.
        auto after = Capture("after.png");
        ASSERT_TRUE(after->Ok());
        ASSERT_EQ(after->Width(), engine_->Screen().width);
        constexpr int kTolerance = 40;
        const Pixels onSquare = pawn.Covered();
        ASSERT_GT(onSquare.size(), 200u) << "the pawn covers a fair area";
        Match pawnNow = pawn.Compare(*after, onSquare, kTolerance);
        Match pawnBefore = pawn.Compare(*before, onSquare, kTolerance);
        Match baseNow = board.Compare(*after, inBase, kTolerance);
        Match baseBefore = board.Compare(*before, inBase, kTolerance);
        EXPECT_GT(pawnNow.Share(), 0.95) << "the pawn is drawn on its start square: " << pawnNow;
        EXPECT_GT(baseNow.Share(), 0.95) << "the empty base spot shows the board: " << baseNow;
        // The same checks on the frame before the move must fail, or they could not tell the pawn from
        // the start square (drawn in the pawn's red) or the base circle from the pawn standing in it.
        EXPECT_LT(pawnBefore.Share(), 0.6) << "the start square alone passes for the pawn: " << pawnBefore;
        EXPECT_LT(baseBefore.Share(), 0.6) << "the pawn in the base passes for the board: " << baseBefore;
    }

    ManualClock clock_{0};
    ManualUnixClock unix_{1700000000000};
    SeededRandom random_{11};
    ScopedTimeSources sources_{&clock_, &unix_, &random_};
    std::filesystem::path dir_;
    SdlOptions options_;
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Engine> engine_;
    Ludo* ludo_ = nullptr;
};

TEST_F(QuickGameFrame, ASixRolledByTappingTheDieFreesTheTappedPieceOntoItsStartSquare) { TapASixAndThePiece(); }

// Phone screens of today and a 4K phone: frames taller than about 1,300 pixels once crashed the
// software renderer on the turned board.
class QuickGameFrameAtSize : public QuickGameFrame, public ::testing::WithParamInterface<FrameSize> {
protected:
    FrameSize Size() const override { return GetParam(); }
};

TEST_P(QuickGameFrameAtSize, ASixRolledByTappingTheDieFreesTheTappedPieceOntoItsStartSquare) { TapASixAndThePiece(); }

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktopSizes, QuickGameFrameAtSize,
                         ::testing::Values(FrameSize{1080, 1920}, FrameSize{742, 1320}, FrameSize{1920, 1080},
                                           FrameSize{2560, 1440}, FrameSize{2160, 3840}),
                         [](const ::testing::TestParamInfo<FrameSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace ludo
