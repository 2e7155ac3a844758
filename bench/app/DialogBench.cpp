// A common dialog opened and closed over the game board: CommonDialog::Confirm (an Overlay of the
// backdrop and the dialog, taken from the stack's pool after the first time) and the stack's
// Back(true), on the packaged start scene with a game against the computer open.
//
// - DialogOverlayBack: the two calls alone.
// - DialogOverlayBackFrames: the calls and a frame after each (the dialog's first layout and
//   drawing, the board's frame after it closes); BoardTwoFrames is the same two frames without the
//   dialog, so the difference is what the dialog adds to them.
// Each runs on the headless engine (logic, layout and the stack) and on the SDL layer's software
// renderer with the offscreen driver (the same plus drawing). Target: under 1 ms of frame time after
// the first time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/host/Client.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "foundation/time/TimeSource.h"
#include "game/GameServices.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/start/StartScreen.h"
#include "ui/start/UiBehaviours.h"

namespace ludo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

class HeadlessHost {
public:
    Engine& GetEngine() { return d_.GetEngine(); }
    void Step(int frames = 1) { d_.Step(frames); }

private:
    HeadlessDriver d_{540, 960};
};

class SdlHost {
public:
    SdlHost() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SdlOptions o;
        o.width = 540;
        o.height = 960;
        o.software = true;
        o.hidden = true;
        backend_ = std::make_unique<SdlBackend>(o);
        engine_ = std::make_unique<Engine>(*backend_);
    }
    Engine& GetEngine() { return *engine_; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.Advance(kFrame);
            engine_->Tick();
        }
    }

private:
    ManualClock clock_{0};
    ManualUnixClock unix_{1'700'000'000'000LL};
    SeededRandom random_{1};
    ScopedTimeSources sources_{&clock_, &unix_, &random_};
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Engine> engine_;
};

// The start scene in English with a game against the computer on the stack.
template <class Host>
class BoardShown {
public:
    BoardShown() {
        std::filesystem::create_directories(dir_);
        PlayerPrefs::SetDataDir(dir_.string());
        PlayerPrefsAES::SetString("lang", "en");
        RegisterUiBehaviours();
        host_ = std::make_unique<Host>();
        host_->GetEngine().LoadScene("Menu");
        host_->Step(30);
        if (ModMenu::Ins) StartScreen::StartComputerGame();
        host_->Step(60);
    }
    ~BoardShown() {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        Client::ResetModuleFactories();
        GameServices::Set(nullptr);
        StartScreen::Group.reset();
        GameBoard::Group.reset();
        host_.reset();
        PlayerPrefs::SetDataDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool Ok() const { return ModMenu::Ins && GameBoard::Group && ModMenu::Ins->TopGroup() == GameBoard::Group; }
    void Step(int frames = 1) { host_->Step(frames); }
    bool Open() { return CommonDialog::Confirm("Leave Game", "Are you sure you want to leave this game?", nullptr, nullptr) != nullptr; }
    void Close() { ModMenu::Ins->Back(true); }

private:
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("ludo_dialog_bench_" + std::to_string(getpid()));
    std::unique_ptr<Host> host_;
};

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

template <class Host>
void BM_DialogOverlayBack(benchmark::State& state) {
    BoardShown<Host> board;
    if (!board.Ok() || !board.Open()) return state.SkipWithError("the board or the dialog could not be shown");
    board.Close();  // the first time builds the templates; later ones come from the pool
    board.Step();
    for (auto _ : state) {
        auto t = Clock::now();
        board.Open();
        board.Close();
        state.SetIterationTime(Since(t));
        board.Step();  // the closed instances go back to the pool at the frame's end
    }
}

template <class Host>
void BM_DialogOverlayBackFrames(benchmark::State& state) {
    BoardShown<Host> board;
    if (!board.Ok() || !board.Open()) return state.SkipWithError("the board or the dialog could not be shown");
    board.Step();
    board.Close();
    board.Step();
    for (auto _ : state) {
        auto t = Clock::now();
        board.Open();
        board.Step();
        board.Close();
        board.Step();
        state.SetIterationTime(Since(t));
    }
}

template <class Host>
void BM_BoardTwoFrames(benchmark::State& state) {
    BoardShown<Host> board;
    if (!board.Ok()) return state.SkipWithError("the board could not be shown");
    for (auto _ : state) board.Step(2);
}

BENCHMARK_TEMPLATE(BM_DialogOverlayBack, HeadlessHost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DialogOverlayBackFrames, HeadlessHost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BoardTwoFrames, HeadlessHost)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DialogOverlayBackFrames, SdlHost)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BoardTwoFrames, SdlHost)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ludo
