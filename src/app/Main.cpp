// The desktop program: the engine on an SDL2 window, opening the first screen.
#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/online/EmbeddedServer.h"
#include "app/online/OnlineModules.h"
#include "app/platform/PlatformHost.h"
#include "app/script/SdlScript.h"
#include "app/shell/AppOptions.h"
#include "app/shell/SampleScreen.h"
#include "app/shell/DataFolderLock.h"
#include "app/shell/StartUp.h"
#include "app/shell/WindowMemory.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/host/Client.h"
#include "foundation/json/JToken.h"
#include "foundation/json/JsonException.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogFile.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"
#include "game/QuickStart.h"
#include "online/ws/WsTransport.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::string Usage() { return ludo::AppOptions::Usage(ludo::PlayerPrefs::DataDir()) + ludo::PlatformHost::Usage(); }

// The game's own start options ("--ai N", "--local N", "--color C", "--autoplay") are read by the game;
// what is left is ours.
std::vector<std::string> WithoutQuickStart(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--ai" || a == "--local" || a == "--color") {
            ++i;
        } else if (a != "--autoplay") {
            rest.push_back(a);
        }
    }
    return rest;
}

int Run(const ludo::AppOptions& options, const ludo::QuickStartOptions& quick) {
    using namespace ludo;
    const std::string dataDir = options.dataDir.empty() ? PlayerPrefs::DataDir() : options.dataDir;
    Result<DataFolderLock> dataLock = DataFolderLock::Claim(dataDir);
    if (!dataLock) {
        std::cerr << "ludo: cannot use data folder " << dataDir << ": " << dataLock.Error() << "\n";
        return 1;
    }
    if (dataLock->Folder() != dataDir)
        std::cerr << "ludo: another ludo is running on " << dataDir << "; this one is another player, with its data in "
                  << dataLock->Folder() << "\n";
    Engine::SetPersistentDataPath(dataLock->Folder());
    PlayerPrefs::SetDataDir(dataLock->Folder());
    // The whole log goes to a file in the data folder; the terminal shows error lines only, unless
    // --verbose asks for every line.
    auto logFile = std::make_shared<LogFile>(LogFile::PathIn(Engine::PersistentDataPath()));
    if (!logFile->Ok()) std::cerr << "ludo: cannot write the log file " << logFile->Path() << ": " << logFile->Error() << "\n";
    Log::SetSink(LogFile::Tee(logFile, options.verbose ? Log::Level::Info : Log::Level::Error));
    struct LogBack {
        ~LogBack() { Log::SetSink(nullptr); }
    } logBack;
    if (!options.lang.empty()) {
        if (Result<> stored = StoreLanguage(options.lang); !stored) {
            std::cerr << "ludo: " << stored.Error() << "\n";
            return 1;
        }
    }
    bool capture = !options.screenshot.empty();
    std::optional<Script> script;
    if (!options.script.empty()) {
        Result<Script> loaded = Script::Load(options.script);
        if (!loaded) {
            std::cerr << "ludo: " << loaded.Error() << "\n";
            return 1;
        }
        script = std::move(*loaded);
    }
    // A capture, and a script nobody watches, run on a clock of their own that moves one frame per
    // tick, so "--after 1" shows the same moment on a fast machine and a slow one, and never waits
    // for real time to pass.
    bool offscreen = capture || (script && ScriptRunsOffscreen());
    ManualClock captureClock(0);
    if (offscreen) TimeSources::SetClock(&captureClock);

    // Without a display SDL draws offscreen: fine for a capture, but a game nobody can see would just
    // run forever.
    bool displayChosen = SDL_getenv("SDL_VIDEODRIVER") && *SDL_getenv("SDL_VIDEODRIVER");
    if (!offscreen && !displayChosen && SdlBackend::PrepareVideoDriver() == "offscreen") {
        std::cerr << "ludo: no display (DISPLAY / WAYLAND_DISPLAY are not set); use --screenshot FILE to render a frame\n";
        return 1;
    }
    // Online play uses the chosen game server; on a fresh machine that is one inside this program.
    std::string serverUrl = OnlineModules::ServerURL(options.server);
    OnlineModules::Install(serverUrl);
    auto embedded = capture ? nullptr : EmbeddedServer::StartIfNeeded(serverUrl, Engine::PersistentDataPath(), options.lan);
    SdlOptions so;
    so.safeInsets = options.safeArea;
    // --size wins; else the place the window was left at, else a size fitted to the display. A capture
    // is always the asked (or the phone's) size, so it looks the same on every machine.
    so.width = options.width;
    so.height = options.height;
    bool fixedSize = capture || script;  // taps at points land where the script's author saw them
    std::optional<WindowPlace> remembered = options.width > 0 || fixedSize ? std::nullopt : WindowMemory::Load();
    if (remembered) {
        so.positioned = true;
        so.x = remembered->x;
        so.y = remembered->y;
        so.width = remembered->width;
        so.height = remembered->height;
    } else if (fixedSize && options.width <= 0) {
        so.width = 540;
        so.height = 960;
    }
    so.hidden = offscreen;
    so.software = offscreen;  // the same pixels everywhere, and no GPU needed
    so.framesWaitForPictures = offscreen;  // and the same frames
    int status = 0;
    {
        SdlBackend backend(so);
        if (!backend.Ok()) {
            std::cerr << "ludo: cannot open a window (see the log above)\n";
            TimeSources::SetClock(nullptr);
            return 1;
        }
        Engine engine(backend);
        if (auto app = engine.GetResources().LoadTextAsset("UI/App")) {
            try {
                JTokenPtr settings = JToken::Parse(*app);
                backend.SetTitle(settings["title"]->OptString());
                std::string iconAtlas = settings["iconAtlas"]->OptString();
                std::shared_ptr<const Atlas> atlas;
                const Sprite* icon = iconAtlas.empty() ? nullptr
                                                       : engine.GetResources().FindSprite(iconAtlas, settings["icon"]->OptString(), &atlas);
                if (icon) backend.SetIcon(atlas->ImagePath(), icon->rect);
            } catch (const JsonException& e) {
                Log::Error(std::string("[App] UI/App is not valid: ") + e.what());
            }
        }
        // Platform services before the start scene: its client host's modules find their layer there.
        // A screenshot run draws the screen alone.
        GameServerPlace gameServer;
        if (auto place = ParseWsUrl(serverUrl)) {
            gameServer.host = place->Host;
            gameServer.port = place->Port;
        }
        gameServer.inProcess = embedded != nullptr;
        std::unique_ptr<PlatformHost> platform = capture ? nullptr : std::make_unique<PlatformHost>(&engine, gameServer);
        // The start scene (with a game opened on it when the command line asks), or the sample screen.
        std::unique_ptr<SampleScreen> screen;
        if (!options.sample) {
            bool menuFailed = false;
            int menuLoaded = engine.SceneLoaded().Add([&](const std::string&, bool ok) { menuFailed = !ok; });
            StartMenu(engine, quick);
            engine.Tick();
            engine.SceneLoaded().Remove(menuLoaded);
            if (menuFailed) {
                std::cerr << "ludo: the start screen could not be built; are the packaged files there? (LUDO_ASSETS)\n";
                TimeSources::SetClock(nullptr);
                return 1;
            }
        } else if (!(screen = SampleScreen::Create(engine))) {
            std::cerr << "ludo: the first screen could not be built; are the packaged files there? (LUDO_ASSETS)\n";
            TimeSources::SetClock(nullptr);
            return 1;
        }
        if (capture) {
            long frames = std::max(1L, std::lround(options.after / kFrame));
            for (long i = 0; i < frames && !engine.ShouldQuit(); ++i) {
                captureClock.Advance(kFrame);
                engine.Tick();
            }
            std::error_code ec;
            std::filesystem::remove(options.screenshot, ec);
            engine.CaptureScreenshot(options.screenshot);
            captureClock.Advance(kFrame);
            engine.Tick();
            if (!std::filesystem::exists(options.screenshot, ec)) {
                std::cerr << "ludo: no screenshot was written to " << options.screenshot << "\n";
                status = 1;
            }
        } else {
            MonotonicClock& clock = TimeSources::Clock();
            double last = clock.Now();
            auto frame = [&] {
                double start = clock.Now();
                engine.Tick();
                platform->Frame(start - last);
                if (Client::Ins) Client::Ins->Update();  // the modules' frame: the game server session
                last = start;
            };
            if (script) {
                status = RunScriptOnSdl(*script, engine, offscreen ? &captureClock : nullptr, frame, std::cerr);
            } else {
                while (!engine.ShouldQuit()) {
                    double start = clock.Now();
                    frame();
                    // Keep to about 60 frames a second when the renderer does not wait for the display.
                    double spent = clock.Now() - start;
                    if (spent < kFrame) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000));
                }
                if (auto place = backend.Place()) WindowMemory::Save(*place);
            }
        }
        screen.reset();
        platform.reset();
    }
    TimeSources::SetClock(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    ludo::Result<ludo::QuickStartOptions> quickParsed = ludo::ParseQuickStartArgs(argc, argv);
    if (!quickParsed) {
        std::cerr << "ludo: " << quickParsed.Error() << "\n" << Usage();
        return 2;
    }
    ludo::QuickStartOptions quick = *quickParsed;
    std::vector<std::string> args = WithoutQuickStart(std::vector<std::string>(argv + 1, argv + argc));
    if (ludo::Result<> taken = ludo::PlatformHost::TakeArgs(args); !taken) {
        std::cerr << "ludo: " << taken.Error() << "\n" << Usage();
        return 2;
    }
    auto options = ludo::AppOptions::Parse(args);
    if (!options) {
        std::cerr << "ludo: " << options.Error() << "\n" << Usage();
        return 2;
    }
    if (options->help) {
        std::cout << Usage();
        return 0;
    }
    return Run(*options, quick);
}
