// The start scene with a game on the board; one iteration opens the exit question over the board
// (Overlay of the backdrop and the message box) and closes it again (Back), then draws a frame.
// BM_ConfirmOverBoard: the box destroyed on close, as its buttons do, so each opening builds the
// templates anew. BM_ConfirmOverBoardPooled: closed without destroying, so openings reuse the pool.
// BM_StartScene: from loading "Menu" to the first frame in which the start screen takes a tap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/headless/HeadlessDriver.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/start/ModMenu.h"
#include "ui/start/StartScreen.h"
#include "ui/start/UiBehaviours.h"

namespace ludo {
namespace {

struct Quiet {
    Quiet() { Log::SetSink([](Log::Level, std::string_view) {}); }
    ~Quiet() { Log::SetSink(nullptr); }
};

std::string DataDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "ludo-ui-bench").string();
    std::filesystem::create_directories(dir);
    return dir;
}

struct Shell {
    Quiet quiet;
    HeadlessDriver d{540, 960};
    Shell() {
        PlayerPrefs::SetDataDir(DataDir());
        PlayerPrefsAES::SetString("lang", "zh");
        RegisterUiBehaviours();
        d.GetEngine().LoadScene("Menu");
        d.Step(2);
    }
    ~Shell() {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        StartScreen::Group.reset();
        PlayerPrefs::SetDataDir("");
    }
};

void OpenAndClose(benchmark::State& state, bool destroy) {
    Shell s;
    StartScreen::StartComputerGame();
    s.d.Step();
    // The first opening loads and parses the templates; the figure is for the ones after it.
    CommonDialog::Confirm("退出游戏", "确定要退出本局游戏吗？", nullptr, nullptr);
    ModMenu::Ins->Back(destroy);
    s.d.Step();
    for (auto _ : state) {
        CommonDialog::Confirm("退出游戏", "确定要退出本局游戏吗？", nullptr, nullptr);
        s.d.Step();
        ModMenu::Ins->Back(destroy);
        s.d.Step();
    }
}

void BM_ConfirmOverBoard(benchmark::State& state) { OpenAndClose(state, true); }
void BM_ConfirmOverBoardPooled(benchmark::State& state) { OpenAndClose(state, false); }

// A frame of the board with nothing opened, for comparison with the two above (each has two frames).
void BM_BoardFrame(benchmark::State& state) {
    Shell s;
    StartScreen::StartComputerGame();
    s.d.Step();
    for (auto _ : state) s.d.Step();
}

void BM_StartScene(benchmark::State& state) {
    for (auto _ : state) {
        Shell s;
        benchmark::DoNotOptimize(ModMenu::Ins);
    }
}

BENCHMARK(BM_ConfirmOverBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfirmOverBoardPooled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
