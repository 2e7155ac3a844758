// The menu's ways on the real start scene, drawn every frame by the SDL layer:
//   BM_MenuToComputerGameDrawn: tap on the mode, the set-up dialog's start, the first game frame.
//     Target: under 100 ms of frame time in all, no frame over 16 ms (counters total_ms, max_frame_ms;
//     the first way apart: first_total_ms, first_max_frame_ms; the menu's first half second before
//     it, while it builds ahead: idle_max_frame_ms).
//   BM_CountryListScroll: one frame of the flag list with all 247 flags while the wheel turns.
//     Target: under 4 ms a frame on the accelerated path (software shown beside it).
// Run with the offscreen driver (set by default here). Frames are paced at 60 a second of real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/ui/ScrollList.h"
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "foundation/time/TimeSource.h"
#include "game/Ludo.h"
#include "ui/menu/MainBoard.h"
#include "ui/menu/MenuReturn.h"
#include "ui/profile/SelectCountryDialog.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/start/UiBehaviours.h"

namespace ludo {
namespace {

using Clock = std::chrono::steady_clock;

// The start scene on an SDL window of its own, a settings folder of its own, a manual clock.
class DrawnMenu {
public:
    explicit DrawnMenu(bool software) : sources_(&clock_, nullptr, nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Log::SetSink([](Log::Level, std::string_view) {});
        std::string dir = (std::filesystem::temp_directory_path() / "ludo-ui-sdl-bench").string();
        std::filesystem::create_directories(dir);
        PlayerPrefs::SetDataDir(dir);
        PlayerPrefsAES::SetString("lang", "en");
        RegisterUiBehaviours();
        SdlOptions o;
        o.width = 540;
        o.height = 960;
        o.software = software;
        o.hidden = true;
        o.audio = false;
        backend_ = std::make_unique<SdlBackend>(o);
        if (!backend_->Ok()) return;
        engine_ = std::make_unique<Engine>(*backend_);
        engine_->LoadScene("Menu");
        // Half a second on the menu before the first tap, as a player takes at least: the menu
        // builds what its ways open while it waits.
        for (int i = 0; i < 30; ++i) idleWorst_ = std::max(idleWorst_, Frame());
    }
    ~DrawnMenu() {
        if (engine_) {
            Node& root = engine_->Root();
            for (size_t i = 0; i < root.ChildCount(); ++i) root.Child(i)->Destroy();
            Frame();
        }
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        MainBoard::Group.reset();
        GameBoard::Group.reset();
        engine_.reset();
        backend_.reset();
        PlayerPrefs::SetDataDir("");
        Log::SetSink(nullptr);
    }
    bool Ok() const { return engine_ && MainBoard::Ins; }
    std::string Renderer() const { return backend_->RendererName(); }
    Engine& GetEngine() { return *engine_; }
    // The slowest frame of the menu's first half second (its own first frames included).
    double IdleWorst() const { return idleWorst_; }

    // One frame at 60 per second; its wall time in milliseconds. Frames keep to 60 a second of real
    // time too, as the program's loop does, so work done off the frame loop has the time it has there.
    double Frame() {
        clock_.Advance(1.0 / 60);
        auto t0 = Clock::now();
        engine_->Tick();
        Client::ReleaseDestroyed();
        auto spent = Clock::now() - t0;
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        return std::chrono::duration<double, std::milli>(spent).count();
    }
    void Tap(Node* n) {
        if (!n) return;
        InputEvent e;
        e.position = engine_->WorldToScreen(n->Position().XY());
        e.type = InputEventType::PointerDown;
        engine_->InjectEvent(e);
        e.type = InputEventType::PointerUp;
        engine_->InjectEvent(e);
    }
    Node* InTop(std::string_view path) {
        UIGroupPtr top = ModMenu::Ins->TopGroup();
        if (!top) return nullptr;
        for (auto& item : top->Items)
            if (Node* n = item.Instance.Get())
                if (Node* found = n->Find(path)) return found;
        return nullptr;
    }

private:
    ManualClock clock_{0};
    ScopedTimeSources sources_;
    std::unique_ptr<SdlBackend> backend_;
    std::unique_ptr<Engine> engine_;
    double idleWorst_ = 0;
};

void MenuToComputerGame(benchmark::State& state, bool software) {
    DrawnMenu m(software);
    if (!m.Ok()) {
        state.SkipWithError("no renderer or no menu");
        return;
    }
    // The first way loads the board's pictures: reported apart from the later ones.
    double total = 0, worst = 0, first = 0, firstWorst = 0;
    int64_t ways = 0;
    auto frame = [&] {
        double ms = m.Frame();
        if (ways == 0) {
            first += ms;
            firstWorst = std::max(firstWorst, ms);
            return;
        }
        total += ms;
        worst = std::max(worst, ms);
    };
    for (auto _ : state) {
        m.Tap(MainBoard::Ins->GetNode()->Find("Modes/BtnAI"));
        frame();  // the tap opens the set-up dialog
        frame();  // the dialog drawn
        m.Tap(m.InTop("Frame/BtnStart"));
        frame();  // the start
        frame();  // the first frame of the game
        if (!Ludo::Ins() || !Ludo::Ins()->IsGamePlaying) {
            state.SkipWithError("no game");
            break;
        }
        state.PauseTiming();
        ReturnToMenu();
        for (int i = 0; i < 3; ++i) m.Frame();
        state.ResumeTiming();
        ++ways;
    }
    state.counters["total_ms"] = ways > 1 ? total / double(ways - 1) : 0;
    state.counters["max_frame_ms"] = worst;
    state.counters["first_total_ms"] = first;
    state.counters["first_max_frame_ms"] = firstWorst;
    state.counters["idle_max_frame_ms"] = m.IdleWorst();
    state.SetLabel(m.Renderer());
}

void CountryListScroll(benchmark::State& state, bool software) {
    DrawnMenu m(software);
    if (!m.Ok()) {
        state.SkipWithError("no renderer or no menu");
        return;
    }
    PlayerInfo me;
    SelectCountryDialog::Show(me, nullptr);
    for (int i = 0; i < 260; ++i) m.Frame();
    SelectCountryDialog* list = SelectCountryDialog::Ins;
    if (!list || list->items.size() != 247) {
        state.SkipWithError("the flag list did not fill");
        return;
    }
    double worst = 0, total = 0;
    int64_t frames = 0;
    float direction = -1;
    for (auto _ : state) {
        // Down to the end and back up, a notch a frame.
        float at = list->scroll->VerticalPosition();
        if (at >= 1) direction = 1;
        if (at <= 0) direction = -1;
        InputEvent wheel;
        wheel.type = InputEventType::Wheel;
        wheel.wheel = direction;
        m.GetEngine().InjectEvent(wheel);
        double ms = m.Frame();
        worst = std::max(worst, ms);
        total += ms;
        ++frames;
    }
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
    state.counters["max_frame_ms"] = worst;
    state.counters["cells"] = double(list->items.size());
    state.SetLabel(m.Renderer());
}

void BM_MenuToComputerGameDrawn(benchmark::State& state) { MenuToComputerGame(state, true); }
void BM_MenuToComputerGameAccelerated(benchmark::State& state) { MenuToComputerGame(state, false); }
void BM_CountryListScrollSoftware(benchmark::State& state) { CountryListScroll(state, true); }
void BM_CountryListScrollAccelerated(benchmark::State& state) { CountryListScroll(state, false); }

BENCHMARK(BM_MenuToComputerGameDrawn)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MenuToComputerGameAccelerated)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CountryListScrollSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountryListScrollAccelerated)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
