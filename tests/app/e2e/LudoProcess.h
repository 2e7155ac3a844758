#pragma once
// Runs the `ludo` program on a script, with no display and no sound device, and collects what it said.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/json/JToken.h"

namespace ludo::testing {

struct LudoRun {
    int status = -1;     // the exit status; negative: killed by that signal
    std::string errors;  // what it wrote to standard error
};

// A file a run wrote (a dump) or a packaged table, parsed.
inline JTokenPtr ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return JToken::Parse(text.str());
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of the first node of a `dump` whose path ends with "/" + pathEnd, or "" when none shows one.
inline std::string DumpedText(const std::filesystem::path& file, const std::string& pathEnd) {
    JTokenPtr nodes = ReadJson(file)["nodes"];
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        const std::string path = nodes[i]["path"]->OptString("");
        const std::string end = "/" + pathEnd;
        if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0 &&
            nodes[i]["text"]->IsString())
            return nodes[i]["text"]->AsString();
    }
    return "";
}

// Where this test program's runs keep their files; removed at the end when every test passed, kept
// to look at otherwise.
inline std::filesystem::path RunRoot() {
    return std::filesystem::temp_directory_path() / ("ludo_app_e2e_" + std::to_string(getpid()));
}

// Removes RunRoot() at the end of a test program that included this, unless a test failed or
// LUDO_E2E_KEEP is set (to look at the shots and dumps of runs that passed).
class RemoveRunRoot : public ::testing::Environment {
public:
    void TearDown() override {
        if (::testing::UnitTest::GetInstance()->Failed() || std::getenv("LUDO_E2E_KEEP")) return;
        std::error_code ec;
        std::filesystem::remove_all(RunRoot(), ec);
    }
};
[[maybe_unused]] inline ::testing::Environment* const kRemoveRunRoot = ::testing::AddGlobalTestEnvironment(new RemoveRunRoot);

// A folder of its own for each test: the script, its files and the program's data folder.
inline std::filesystem::path RunDir(const std::string& name) {
    auto dir = RunRoot() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The X server for tests with a display (xvfb-run), or "" when it is not installed.
inline std::string XvfbRun() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string path = std::string(dir) + "/xvfb-run";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

enum class Screen { Offscreen, Display };

// Writes `script` to dir/script.txt and runs `ludo --script` on it in dir; extra arguments follow.
// Offscreen uses SDL's offscreen driver; Display a virtual X display of its own (XvfbRun()).
// A run that takes longer than `limit` is killed (reported as -SIGKILL), so a hang fails the test.
inline LudoRun RunLudoScript(const std::filesystem::path& dir, const std::string& script,
                             const std::vector<std::string>& extra = {}, Screen screen = Screen::Offscreen,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
    std::ofstream(dir / "script.txt") << script;
    std::filesystem::path errPath = dir / "stderr.txt";
    std::vector<std::string> args = {LUDO_EXE, "--data", (dir / "data").string(), "--script", "script.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (screen == Screen::Display) args.insert(args.begin(), {XvfbRun(), "-a"});
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (screen == Screen::Offscreen) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
            // A real window brings the system's display libraries along; their own leaks and threads
            // (which the leak checker sometimes cannot stop) are not this program's to check.
            std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
            setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* err = fopen(errPath.c_str(), "w");
        if (err) dup2(fileno(err), 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    LudoRun run;
    int st = 0;
    auto end = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &st, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

}  // namespace ludo::testing
