/*
 * Prepares the platform services that the client's modules rely on, runs them each frame and takes
 * them down again. The service address comes from the command line or the packaged settings, and
 * may be replaced by that of a service platform started in this process. The constructor passes
 * the address on to ArdoCenter and the desktop layer, then registers the module factories.
 * TakeArgs has to run before the constructor, because the two share the address through a function
 * static.
 */
#include "app/platform/PlatformHost.h"

#include "economy/player/PlayerModule.h"
#include "platform/ads/AdsModule.h"

#include "server/services/grant/RewardGrant.h"
#include "app/platform/DesktopOverlay.h"
#include "engine/Engine.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "platform/analytics/AnalytcsModule.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/http/HttpManager.h"
#include "platform/native/NativeModule.h"
#include "platform/service/ArdoCenter.h"
#include "server/services/core/ServiceApi.h"
#include "server/services/core/ServiceStore.h"
#include "server/services/http/ServiceHttpServer.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace ludo {

namespace {

// Compared as exact text, so another spelling such as "localhost" does not lead to embedding. The
// constructor repeats the port in its call to Answers; change both together.
constexpr const char* kLocalDefault = "http://127.0.0.1:10030";

// Carries the address from the static TakeArgs to the constructor. Empty means the option was not
// given, and the packaged address is used.
std::optional<std::string>& ServicesArg() {
    static std::optional<std::string> url;
    return url;
}

// "http://HOST:PORT" with a numeric port and nothing after it but an optional "/".
bool IsServiceUrl(std::string url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    if (!url.empty() && url.back() == '/') url.pop_back();
    size_t hostStart = url.find("//") + 2;
    size_t colon = url.rfind(':');
    if (colon == std::string::npos || colon < hostStart || colon == hostStart) return false;
    std::string port = url.substr(colon + 1);
    // The limit of five digits keeps std::stoi from throwing on overflow; the range check below
    // then refuses values such as 70000.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    int p = std::stoi(port);
    return p > 0 && p < 65536 && url.find('/', hostStart) == std::string::npos;
}

// Whether something accepts connections on the loopback port within a short time.
bool Answers(uint16_t port) {
    // Non-blocking, so that connect returns at once and the poll below limits the wait to 300 ms.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        // Becoming writable means only that the attempt has ended; SO_ERROR tells a connection
        // from a refusal.
        ok = poll(&p, 1, 300) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    close(fd);
    return ok;
}

}  // namespace

// Each member is built from the one above it. Members are destroyed in reverse, so the server goes
// first and the store last; keep this order.
struct PlatformHost::Embedded {
    std::unique_ptr<services::ServiceStore> store;
    std::unique_ptr<services::ServiceApi> api;
    std::unique_ptr<services::ServiceHttpServer> server;
};

// Leaves args untouched on failure, since the kept options are gathered in rest first. When the
// option is repeated, the last address wins.
Result<> PlatformHost::TakeArgs(std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--services") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || !IsServiceUrl(args[i + 1])) {
            return Fail("--services needs an address like http://127.0.0.1:10030");
        }
        std::string url = args[++i];
        if (url.back() == '/') url.pop_back();
        ServicesArg() = url;
    }
    args = std::move(rest);
    return {};
}

const char* PlatformHost::Usage() {
    return "  --services URL     the service platform (default: the packaged address; when that is the local\n"
           "                     default and nothing answers, the platform runs inside the program)\n";
}

PlatformHost::PlatformHost(Engine* engine, GameServerPlace gameServer) {
    // The client host is the start screen's; this only prepares what its modules will find, so it
    // comes first. The packaged settings give the addresses.
    std::unique_ptr<ClientConfig> loaded;
    try {
        loaded = ClientConfig::Load();
    } catch (const std::exception& e) {
        Log::Error(std::string("[Platform] no configuration, platform services are off: ") + e.what());
        // Startup goes on without platform services: ServiceURL() is empty and Desktop() is null,
        // so callers must allow for both.
        return;
    }
    const ClientConfig& config = *loaded;
    serviceUrl_ = ServicesArg().value_or(config.ServiceURL);
    // The probe runs for the local default alone, so another address costs no waiting here.
    if (serviceUrl_ == kLocalDefault && !Answers(10030)) {
        try {
            // Held locally until the server has started. If a step before that throws, the parts
            // built so far are destroyed and serviceUrl_ keeps the local default.
            auto e = std::make_unique<Embedded>();
            e->store = std::make_unique<services::ServiceStore>(PlayerPrefs::DataDir() + "/services.db");
            services::ServiceApi::Settings s;
            // The game server this program brings along holds the same secret, so what the platform
            // grants is credited there.
            s.grantSecret = RewardGrant::ProcessSecret();
            std::string products = std::string(LUDO_ASSETS_DIR) + "/services/products.json";
            if (std::filesystem::exists(products)) s.products = services::ServiceApi::LoadProducts(products);
            e->api = std::make_unique<services::ServiceApi>(*e->store, s);
            // Port 0 lets the system choose a free port, so the address can be put together only
            // after Start, from Port().
            e->server = std::make_unique<services::ServiceHttpServer>(*e->api, "127.0.0.1", 0);
            e->server->Start();
            serviceUrl_ = "http://127.0.0.1:" + std::to_string(e->server->Port());
            Log::Info("[Platform] service platform embedded at " + serviceUrl_);
            embedded_ = std::move(e);
        } catch (const std::exception& ex) {
            Log::Error(std::string("[Platform] cannot embed the service platform: ") + ex.what());
        }
    }
    ArdoCenter::BASE_URL = serviceUrl_;
    ArdoCenter::Ins().PlugIntoConfig();

    DesktopPlatform::Settings ds;
    ds.dataDir = PlayerPrefs::DataDir();
    ds.version = config.Version;
    ds.servicesUrl = serviceUrl_;
    ds.serviceAppId = config.ServiceAppID;
    ds.gameServerHost = gameServer.host;
    ds.gameServerPort = gameServer.port;
    ds.gameServerInProcess = gameServer.inProcess;
    DesktopPlatform::Hooks hooks;
    hooks.SetClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    // The controller is opened at the first rumble that finds one; until then each call looks
    // again. The factor 257 maps 255 to exactly 65535 and 128 to 32896, and clamping first keeps
    // the product within Uint16.
    hooks.Rumble = [this](int32_t ms, int32_t amplitude) {
        if (!controller_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
                if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
        }
        // Amplitude runs 1..255 on the phone; the controller's motors take 0..65535.
        auto strength = static_cast<Uint16>(std::clamp(amplitude, 0, 255) * 257);
        if (controller_) SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), strength, strength,
                                                  static_cast<Uint32>(std::max(0, ms)));
    };
    hooks.Quit = [] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    };
    auto desktop = std::make_unique<DesktopPlatform>(ds, hooks);
    // Borrowed: Install below takes ownership, while desktop_ and the overlay go on using the
    // object.
    desktop_ = desktop.get();
    if (engine) {
        overlay_ = std::make_unique<DesktopOverlay>(*engine, *desktop_);
    }
    NativePluginBase::Install(std::move(desktop));

    Client::SetModuleFactory(ModuleSlot::Native, [] { return std::make_unique<NativeModule>(); });
    Client::SetModuleFactory(ModuleSlot::Analytcs, [] { return std::make_unique<AnalytcsModule>(); });
    Client::SetModuleFactory(ModuleSlot::Ads, [] {
        return std::make_unique<AdsModule>([] {
            // Looked up when the module asks, as the client may not exist yet or may have been
            // replaced. Without a client or player module the answer is "not VIP".
            PlayerModule* player = Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr;
            return player && player->Me().IsVIP;
        });
    });
}

// The order matters. The overlay refers to the desktop layer, so it goes before Install(nullptr).
// The client is destroyed and released before its factories, requests and plugin go, and the
// embedded platform stays up until the end because the others may use its address.
PlatformHost::~PlatformHost() {
    overlay_.reset();
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    if (Client::Ins) Client::Ins->Destroy();
    Client::ReleaseDestroyed();
    Client::ResetModuleFactories();
    HttpManager::Ins().CancelAll();
    NativePluginBase::Install(nullptr);
    ArdoCenter::Reset();
    embedded_.reset();
}

// The overlay follows the native layer's Update, as DesktopOverlay requires. Destroyed clients are
// released last, after the steps that may still touch them.
void PlatformHost::Frame(double seconds) {
    HttpManager::Ins().Update();
    NativePluginBase::Ins().Update();
    if (overlay_) overlay_->Update(seconds);
    if (Client::Ins)
        if (auto* analytics = Client::Ins->Get<AnalytcsModule>(ModuleSlot::Analytcs)) analytics->Update(seconds);
    Client::ReleaseDestroyed();
}

}  // namespace ludo
