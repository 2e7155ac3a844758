#pragma once
// The desktop program's platform services for one run:
//
//     if (!PlatformHost::TakeArgs(args)) ...               // "--services http://HOST:PORT"
//     PlatformHost platform(&engine);                     // host, modules, service platform, overlay
//     while (running) { ...; platform.Frame(seconds); }
//
// When the service address is the local default and nothing answers there, the service platform
// runs inside this process on a free loopback port, its database in the user data folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/Result.h"

namespace ludo {

class DesktopOverlay;
class DesktopPlatform;
class Engine;

// Where the game server is, for the desktop layer's network reachability.
struct GameServerPlace {
    std::string host;        // none: reachability cannot be told and counts as given
    uint16_t port = 0;
    bool inProcess = false;  // this program serves it
};

class PlatformHost {
public:
    // Removes the options this host reads from args; a failure for a bad value.
    static Result<> TakeArgs(std::vector<std::string>& args);
    static const char* Usage();

    // With an engine, what the desktop layer shows (ads, test payments, notices) is drawn over the game.
    explicit PlatformHost(Engine* engine = nullptr, GameServerPlace gameServer = {});
    ~PlatformHost();
    PlatformHost(const PlatformHost&) = delete;
    PlatformHost& operator=(const PlatformHost&) = delete;

    // Once a frame with the frame's real seconds.
    void Frame(double seconds);
    // The base address in use ("" when the services could not start).
    const std::string& ServiceURL() const { return serviceUrl_; }
    DesktopPlatform* Desktop() const { return desktop_; }

    struct Embedded;

private:
    std::string serviceUrl_;
    DesktopPlatform* desktop_ = nullptr;
    std::unique_ptr<Embedded> embedded_;
    std::unique_ptr<DesktopOverlay> overlay_;
    void* controller_ = nullptr;  // the first game controller, for rumble
};

}  // namespace ludo
