#pragma once
// Whether the game server can be reached from this machine, without ever making the frame loop wait.
// A name lookup or a connection to a host that does not answer can take seconds, so a thread of its
// own resolves the host and opens (and at once closes) a TCP connection to it; the frame loop only
// reads the last answer:
//
//     ServerProbe probe("play.example.org", 10020);   // the first check starts at once
//     if (probe.Last() == ServerProbe::State::Unreachable) ShowNoNetwork();
//
// The answer is checked again while it is "unreachable" (so a server that comes up is seen within
// seconds) and, once it is "reachable", only when someone asks after it has grown old: a reachable
// server is not knocked on for nothing.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ludo {

class ServerProbe {
public:
    enum class State { Unknown, Reachable, Unreachable };
    struct Timing {
        std::chrono::milliseconds connectTimeout{3000};  // one attempt's wait for the connection
        std::chrono::milliseconds retryUnreachable{3000};  // next check after an "unreachable"
        std::chrono::milliseconds maxAge{5000};            // an older answer is checked again when asked
    };

    ServerProbe(std::string host, uint16_t port) : ServerProbe(std::move(host), port, Timing{}) {}
    ServerProbe(std::string host, uint16_t port, Timing timing);
    // Never waits for a check under way: its thread then finishes on its own.
    ~ServerProbe();
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    // The last answer (Unknown before the first check ends); asks for a new check when it is old.
    State Last();

    // One check, blocking: the host resolves and one of its addresses accepts a TCP connection
    // within `timeout`.
    static bool Accepts(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace ludo
