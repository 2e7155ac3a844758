// From the main menu to a running game against the computer, as a player goes: a tap on the mode,
// a tap on the set-up dialog's start, the frames until the board plays. Reported: the frame time of
// the whole way ("total_ms") and of its slowest frame ("max_frame_ms"), wall clock per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/headless/HeadlessDriver.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/Ludo.h"
#include "ui/menu/MainBoard.h"
#include "ui/menu/MenuReturn.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/start/UiBehaviours.h"

namespace ludo {
namespace {

void BM_MenuToComputerGame(benchmark::State& state) {
    Log::SetSink([](Log::Level, std::string_view) {});
    std::string dir = (std::filesystem::temp_directory_path() / "ludo-menu-bench").string();
    std::filesystem::create_directories(dir);
    PlayerPrefs::SetDataDir(dir);
    PlayerPrefsAES::SetString("lang", "en");
    RegisterUiBehaviours();
    {
        HeadlessDriver d{540, 960};
        d.GetEngine().LoadScene("Menu");
        d.Step(3);
        using Clock = std::chrono::steady_clock;
        double total = 0, worst = 0;
        int64_t ways = 0;
        auto frame = [&](auto&& step) {
            auto t0 = Clock::now();
            step();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            worst = std::max(worst, ms);
        };
        for (auto _ : state) {
            MainBoard* menu = MainBoard::Ins;
            if (!menu) {
                state.SkipWithError("no menu");
                break;
            }
            frame([&] { d.Tap(menu->GetNode()->Find("Modes/BtnAI")); });
            UIGroupPtr top = ModMenu::Ins->TopGroup();
            Node* btn = nullptr;
            for (auto& item : top->Items)
                if (Node* n = item.Instance.Get())
                    if (Node* b = n->Find("Frame/BtnStart")) btn = b;
            frame([&] { d.Tap(btn); });
            frame([&] { d.Step(); });
            if (!Ludo::Ins() || !Ludo::Ins()->IsGamePlaying) {
                state.SkipWithError("no game");
                break;
            }
            state.PauseTiming();
            ReturnToMenu();
            d.Step();
            state.ResumeTiming();
            ++ways;
        }
        state.counters["total_ms"] = ways ? total / static_cast<double>(ways) : 0;
        state.counters["max_frame_ms"] = worst;
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        MainBoard::Group.reset();
        GameBoard::Group.reset();
    }
    PlayerPrefs::SetDataDir("");
    Log::SetSink(nullptr);
}

BENCHMARK(BM_MenuToComputerGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludo
