// The exit question opened and closed over the game board as the desktop program draws it: the
// SDL layer's software renderer on the offscreen driver, the packaged start scene with a game
// against the computer open. One iteration: CommonDialog::Confirm (an Overlay of the backdrop and the
// message box), a frame, the stack's Back, a frame. Arg 1: closed with destroy, so each opening
// builds the templates anew; arg 0: kept, so openings take them from the pool. BoardTwoFramesDrawn
// is the same two frames without the dialog: the difference is what the dialog adds to them,
// drawing included (bench/ui measures the same on the headless engine, without drawing).
// Target: under 1 ms of frame time after the first time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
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

constexpr double kFrame = 1.0 / 60;

// The start scene in English with a game against the computer on the stack, on frames of 1/60 s of
// a clock of its own.
class DrawnBoard {
public:
    DrawnBoard() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Log::SetSink([](Log::Level, std::string_view) {});
        std::filesystem::create_directories(dir_);
        PlayerPrefs::SetDataDir(dir_.string());
        PlayerPrefsAES::SetString("lang", "en");
        RegisterUiBehaviours();
        SdlOptions o;
        o.width = 540;
        o.height = 960;
        o.software = true;
        o.hidden = true;
        backend_ = std::make_unique<SdlBackend>(o);
        engine_ = std::make_unique<Engine>(*backend_);
        engine_->LoadScene("Menu");
        Step(30);
        if (ModMenu::Ins) StartScreen::StartComputerGame();
        Step(60);
    }
    ~DrawnBoard() {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        Client::ResetModuleFactories();
        GameServices::Set(nullptr);
        StartScreen::Group.reset();
        GameBoard::Group.reset();
        engine_.reset();
        backend_.reset();
        PlayerPrefs::SetDataDir("");
        Log::SetSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool Ok() const { return backend_->Ok() && ModMenu::Ins && GameBoard::Group && ModMenu::Ins->TopGroup() == GameBoard::Group; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.Advance(kFrame);
            engine_->Tick();
        }
    }
    bool Open() { return CommonDialog::Confirm("Leave Game", "Are you sure you want to leave this game?", nullptr, nullptr) != nullptr; }
    void Close(bool destroy) { ModMenu::Ins->Back(destroy); }

private:
    ManualClock clock_{0};
    ManualUnixClock unix_{1'700'000'000'000LL};
    SeededRandom random_{1};
    ScopedTimeSources sources_{&clock_, &unix_, &random_};
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("ludo_dialog_bench_" + std::to_string(getpid()));
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Engine> engine_;
};

void BM_ConfirmOverBoardDrawn(benchmark::State& state) {
    const bool destroy = state.range(0) != 0;
    DrawnBoard board;
    // The first opening loads the templates and their pictures; the figure is for the ones after it.
    if (!board.Ok() || !board.Open()) return state.SkipWithError("the board or the dialog could not be shown");
    board.Step();
    board.Close(destroy);
    board.Step();
    for (auto _ : state) {
        board.Open();
        board.Step();
        board.Close(destroy);
        board.Step();
    }
}
BENCHMARK(BM_ConfirmOverBoardDrawn)->ArgName("destroy")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BoardTwoFramesDrawn(benchmark::State& state) {
    DrawnBoard board;
    if (!board.Ok()) return state.SkipWithError("the board could not be shown");
    for (auto _ : state) board.Step(2);
}
BENCHMARK(BM_BoardTwoFramesDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ludo
