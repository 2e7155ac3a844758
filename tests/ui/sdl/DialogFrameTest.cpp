// The exit question over the board in Chinese, drawn by the software renderer and read back from the
// captured PNG: the glyphs are drawn (two different captions give two different pictures, where
// missing glyphs would give the same boxes) and the backdrop darkens the board around the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlTestSupport.h"
#include "foundation/core/TempDir.h"
#include "foundation/host/Client.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "foundation/time/TimeSource.h"
#include "game/GameServices.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/start/StartScreen.h"
#include "ui/start/UiBehaviours.h"

namespace ludo {
namespace {

using sdltest::Frame;
using sdltest::Rgba;

// Every tick of this fixture moves the manual clock by this many seconds, so the scene plays at 60
// frames a second however slowly the software renderer draws.
constexpr double kFrame = 1.0 / 60;

// The right and bottom edges are exclusive: InkMask loops with x < x1, so Width() is exactly the
// number of pixel columns.
struct Box {
    int x0, y0, x1, y1;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

class DialogFrame : public ::testing::Test {
protected:
    // The order matters. The headless drivers are chosen before the backend is created, the data
    // directory is moved into the temporary one before the language is written there, and the
    // language is stored before the Menu scene loads, so that the captions come up in Chinese.
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        pngs_ = sdltest::TempDir("dialogframe");
        PlayerPrefs::SetDataDir(data_ / "data");
        PlayerPrefsAES::SetString("lang", "zh");
        SdlOptions o;
        o.width = 540;
        o.height = 960;
        o.software = true;
        o.hidden = true;
        backend_ = std::make_unique<SdlBackend>(o);
        ASSERT_TRUE(backend_->Ok());
        engine_ = std::make_unique<Engine>(*backend_);
        RegisterUiBehaviours();
        engine_->LoadScene("Menu");
        Step(3);
        ASSERT_NE(ModMenu::Ins, nullptr);
    }
    // The engine was built on a reference to the backend, so it has to go first. The client, the
    // two screen groups and the game services are static and would otherwise carry over into the
    // next test of the same process.
    void TearDown() override {
        engine_.reset();
        backend_.reset();
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        StartScreen::Group.reset();
        GameBoard::Group.reset();
        GameServices::Set(nullptr);
        PlayerPrefs::SetDataDir("");
        if (HasFailure()) {
            std::cout << "the captured frames are kept in " << pngs_.string() << "\n";
            return;
        }
        // The error code overloads keep a failed cleanup from throwing out of TearDown. The second
        // call removes the parent directory only when it is empty, so frames kept by another
        // failed test stay there.
        std::error_code ec;
        std::filesystem::remove_all(pngs_, ec);
        std::filesystem::remove(pngs_.parent_path(), ec);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.Advance(kFrame);
            engine_->Tick();
        }
    }
    // The picture is opened only after one more tick, so each capture also moves the game on by a
    // frame.
    std::unique_ptr<Frame> Capture(const std::string& name) {
        std::string png = (pngs_ / name).string();
        EXPECT_TRUE(engine_->CaptureScreenshot(png));
        Step();
        return std::make_unique<Frame>(png);
    }
    // The screen pixels of a node's rectangle.
    Box BoxOf(const Node& n) const {
        Vector2 c[4];
        n.WorldCorners(c);
        // Starting from opposite extremes, every corner can only widen the box. This gives x0 <=
        // x1 and y0 <= y1 even if the conversion to screen space flips the vertical axis.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vector2 w : c) {
            Vector2 p = engine_->WorldToScreen(w);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    }
    // Walks the active nodes with an explicit stack and skips the whole subtree of an inactive
    // one. The slash before the suffix makes the first name match in full. The walk doesn't stop
    // at a match: the last one visited wins, which between siblings is the earlier child, because
    // children are popped in reverse order.
    Node* Find(const std::string& suffix) const {
        Node* found = nullptr;
        std::vector<Node*> todo{&engine_->Root()};
        while (!todo.empty()) {
            Node* n = todo.back();
            todo.pop_back();
            if (!n->ActiveInHierarchy()) continue;
            if (n->Path().ends_with("/" + suffix)) found = n;
            for (size_t i = 0; i < n->ChildCount(); ++i) todo.push_back(n->Child(i));
        }
        return found;
    }

    testing::TempDir data_;
    std::filesystem::path pngs_;
    ManualClock clock_{0};
    ManualUnixClock unix_{1700000000000};
    SeededRandom random_{3};
    // Holds pointers to the three sources above, so it must be declared after them to be destroyed
    // before them.
    ScopedTimeSources sources_{&clock_, &unix_, &random_};
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Engine> engine_;
};

bool Ink(Rgba p) { return p.r > 225 && p.g > 225 && p.b > 225; }

// Where the caption's white glyphs are, row by row, in the middle of its box (clear of the button's
// white rim, which both buttons share).
std::vector<bool> InkMask(const Frame& f, Box b) {
    std::vector<bool> mask;
    // A quarter of the height and a tenth of the width are cut from each side: a box of 100 by 40
    // leaves 80 by 20 pixels, a mask of 1600 entries.
    int dy = b.Height() / 4, dx = b.Width() / 10;
    for (int y = b.y0 + dy; y < b.y1 - dy; ++y)
        for (int x = b.x0 + dx; x < b.x1 - dx; ++x) mask.push_back(Ink(f.At(x, y)));
    return mask;
}

TEST_F(DialogFrame, TheChineseExitQuestionIsDrawnOverTheDarkenedBoard) {
    StartScreen::StartComputerGame();
    ASSERT_NE(GameBoard::Ins, nullptr);
    Step(2);
    Node* board = Find("GameBoard/Board");
    ASSERT_NE(board, nullptr);
    Box b = BoxOf(*board);
    auto before = Capture("board.png");
    ASSERT_TRUE(before->Ok());

    ModMenu::Ins->HandleBackKey();  // what Escape does over the board
    Step(2);
    Node* confirm = Find("CommonDialog/Frame/Buttons/BtnConfirm/Text");
    Node* cancel = Find("CommonDialog/Frame/Buttons/BtnCancel/Text");
    Node* title = Find("CommonDialog/Frame/Title/Text");
    ASSERT_TRUE(confirm && cancel && title);
    EXPECT_EQ(confirm->GetComponent<Text>()->GetText(), "确定");
    EXPECT_EQ(cancel->GetComponent<Text>()->GetText(), "取消");
    auto frame = Capture("question.png");
    ASSERT_TRUE(frame->Ok());

    Box ok = BoxOf(*confirm), no = BoxOf(*cancel);
    // The masks are compared index by index, so both boxes need the same size; otherwise noInk[i]
    // could run past its end.
    ASSERT_EQ(ok.Width(), no.Width());
    ASSERT_EQ(ok.Height(), no.Height());
    std::vector<bool> okInk = InkMask(*frame, ok), noInk = InkMask(*frame, no);
    long okCount = std::count(okInk.begin(), okInk.end(), true), noCount = std::count(noInk.begin(), noInk.end(), true);
    long differ = 0;
    for (size_t i = 0; i < okInk.size(); ++i) differ += okInk[i] != noInk[i];
    EXPECT_GT(okCount, 60) << "the confirm caption is drawn";
    EXPECT_GT(noCount, 60) << "the cancel caption is drawn";
    // Identical pictures differ in 0 pixels, and pictures without a shared pixel in okCount +
    // noCount. With 200 and 180 ink pixels, more than 190 have to differ.
    EXPECT_GT(differ, (okCount + noCount) / 2) << "two captions drawn alike: boxes instead of glyphs";
    EXPECT_GT(frame->Count(BoxOf(*title).x0, BoxOf(*title).y0, BoxOf(*title).x1, BoxOf(*title).y1, Ink), 200)
        << "the title is drawn";

    // The board's corner, outside the box, is seen through the backdrop: darker than before.
    auto light = [](Rgba p) { return p.r + p.g + p.b; };
    // Sums a square of 36 by 36 pixels, starting 4 pixels inside the corner. A sum of 100000
    // before the question has to fall below 60000, yet not to zero, which an opaque black backdrop
    // would give.
    long was = 0, now = 0;
    for (int y = b.y0 + 4; y < b.y0 + 40; ++y)
        for (int x = b.x0 + 4; x < b.x0 + 40; ++x) {
            was += light(before->At(x, y));
            now += light(frame->At(x, y));
        }
    EXPECT_LT(now, was * 6 / 10) << "the board under the question is darkened";
    EXPECT_GT(now, 0) << "and still seen";
}

}  // namespace
}  // namespace ludo
