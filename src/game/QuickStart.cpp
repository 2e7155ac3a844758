/*
 * Turns command-line flags into options and opens an offline game from them. Parsing only fills a
 * struct; StartQuickGame then creates the game info, installs the services object and sets
 * Ludo::Info before opening the screen, because the wiring reads Ludo::Info. The services object
 * is a static, so it outlives the call and can start the next game from a delayed task.
 */
#include "game/QuickStart.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "engine/Engine.h"
#include "foundation/log/Log.h"
#include "game/GameInfo.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/ScreenBuilder.h"

namespace ludo {

namespace {

// The whole text must be a number within lo..hi: "3x" stops at the x and fails, as does an empty
// or missing text. errno is cleared first because strtol sets it on overflow but never resets it.
Result<int> ReadInt(std::string_view flag, const char* text, int lo, int hi) {
    char* end = nullptr;
    errno = 0;
    long v = text ? std::strtol(text, &end, 10) : 0;
    if (!text || !*text || *end || errno || v < lo || v > hi)
        return Fail(std::string(flag) + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
}

// Until the game-over dialog exists, a win starts the next game after a pause.
class QuickStartServices : public GameServices {
public:
    Engine* engine = nullptr;
    double restartSeconds = 3.0;
    TaskOwner tasks;

    void ShowGameOver(int winIndex) override {
        Log::Info("Player " + std::to_string(winIndex) + " wins");
        if (!engine) return;
        // The controller is looked up when the pause ends, not captured, as it may be gone by
        // then.
        engine->Tasks().After(&tasks, restartSeconds, [] {
            if (Ludo* ludo = Ludo::Ins()) ludo->RestartGame();
        });
    }
};

QuickStartServices& Services() {
    static QuickStartServices services;
    return services;
}

}  // namespace

// Later flags win: "--ai 3 --local 2" ends as pass-and-play for two. The first bad value ends the
// parsing.
Result<QuickStartOptions> ParseQuickStartArgs(int argc, char** argv, QuickStartOptions o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--ai" || a == "--local") {
            Result<int> players = ReadInt(a, next, 2, 4);
            if (!players) return Fail(players.Error());
            o.players = *players;
            o.mode = a == "--ai" ? GameMode::LocalAi : GameMode::LocalPvp;
            o.requested = true;
            // Steps over the value just read, so it is not taken for a flag.
            ++i;
        } else if (a == "--color") {
            Result<int> color = ReadInt(a, next, 0, 3);
            if (!color) return Fail(color.Error());
            o.color = *color;
            o.requested = true;
            ++i;
        } else if (a == "--autoplay") {
            o.autoplay = true;
            o.requested = true;
        }
    }
    return o;
}

Ludo* StartQuickGame(Engine& engine, const QuickStartOptions& options) {
    GameInfoPtr info = options.mode == GameMode::LocalPvp ? GameInfo::LoadLocal(options.players)
                                                          : GameInfo::LoadAI(options.players, options.color);
    if (options.autoplay)
        for (auto& p : info->Players) p->IsRobot = true;
    QuickStartServices& services = Services();
    // A restart still pending from an earlier game would otherwise hit the new one.
    services.tasks.CancelAll();
    services.engine = &engine;
    services.restartSeconds = options.restartSeconds;
    GameServices::Set(&services);
    Ludo::Info = info;
    Result<Ludo*> ludo = ScreenBuilder::OpenGameScreen(engine);
    if (!ludo) Log::Error("the game screen could not be opened: " + ludo.Error());
    return ludo.ValueOr(nullptr);
}

}  // namespace ludo
