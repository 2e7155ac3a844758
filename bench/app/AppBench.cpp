// The `ludo` program started the way a player starts it, with no display (SDL's offscreen driver):
//
// - Startup: from the moment the process is made to the end of the first frame in which the first
//   screen takes a tap. The program runs `ludo --script` with a script whose first command writes
//   the shown tree to a file straight after that frame and whose second taps the first screen (so
//   the run fails if that frame did not take taps); the time is the file's modification time less
//   the time before fork. Target: under 250 ms (Release). Two starts: the usual one onto the main
//   menu (a data folder whose tutorial was skipped once before timing), and the very first one,
//   which opens the tutorial game at once. The scripts wait for English captions (pass-and-play on
//   the menu, the tutorial's skip button): change them here when those texts change.
// - rss_MB: the process's peak resident memory over that run (start, first screen, one tap, quit).
//   Target: under 80 MB.
//
// LUDO_EXE names the program under test; set LUDO_BENCH_EXE to measure another build of it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each waits for its first screen (checked before each frame), writes the tree straight after the
// frame that showed it, then taps it: the tap first checks that this same frame's screen takes it.
constexpr const char* kMenuScript =
    "until \"Pass & Play\"\n"
    "dump first.json\n"
    "tap BtnAI\n"
    "quit\n";
constexpr const char* kFirstStartScript =
    "until \"Skip\"\n"
    "dump first.json\n"
    "tap SkipGuide\n"
    "quit\n";
// Run once, untimed, so later starts of the same data folder go to the menu.
constexpr const char* kSkipTutorial =
    "wait 0.2\n"
    "tap SkipGuide\n"
    "wait 0.5\n"
    "quit\n";

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

// Runs the program on `script` (a file in dir) with dir/data as its data folder; its exit status,
// or -1 when it did not end normally.
int RunLudo(const std::filesystem::path& dir, const char* script, rusage* usage) {
    const char* exe = std::getenv("LUDO_BENCH_EXE") ? std::getenv("LUDO_BENCH_EXE") : LUDO_EXE;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string data = (dir / "data").string();
        execl(exe, exe, "--data", data.c_str(), "--lang", "en", "--script", script, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ignored{};
    wait4(pid, &status, 0, usage ? usage : &ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// firstStart: every run starts from an empty data folder; else from one past the tutorial.
void StartupToFirstTap(benchmark::State& state, bool firstStart) {
    auto dir = std::filesystem::temp_directory_path() / ("ludo_app_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << (firstStart ? kFirstStartScript : kMenuScript);
    std::ofstream(dir / "skip.txt") << kSkipTutorial;
    if (!firstStart && RunLudo(dir, "skip.txt", nullptr) != 0) state.SkipWithError("the tutorial could not be skipped");
    double peakKb = 0;
    for (auto _ : state) {
        std::filesystem::remove(dir / "first.json");
        if (firstStart) {
            std::error_code ec;
            std::filesystem::remove_all(dir / "data", ec);
        }
        timespec start{};
        clock_gettime(CLOCK_REALTIME, &start);
        rusage usage{};
        int status = RunLudo(dir, "script.txt", &usage);
        struct stat st {};
        if (status != 0 || stat((dir / "first.json").c_str(), &st) != 0) {
            state.SkipWithError("the program did not reach its first screen or the tap failed (run the script by hand)");
            break;
        }
        state.SetIterationTime(Seconds(st.st_mtim) - Seconds(start));
        peakKb = std::max(peakKb, static_cast<double>(usage.ru_maxrss));
    }
    state.counters["rss_MB"] = peakKb / 1024;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_StartupToFirstTap(benchmark::State& state) { StartupToFirstTap(state, false); }
void BM_FirstStartToFirstTap(benchmark::State& state) { StartupToFirstTap(state, true); }
BENCHMARK(BM_StartupToFirstTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstStartToFirstTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
