// The desktop's network reachability: the game server's host checked off the frame loop, and what the
// platform layer answers from it.
#include "platform/desktop/ServerProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/core/TempDir.h"
#include "platform/desktop/DesktopPlatform.h"

namespace ludo {
namespace {

using namespace std::chrono_literals;
using State = ServerProbe::State;

// A loopback port; listening or not, as the test says.
class Port {
public:
    // Binds to port 0, so the system picks a free one, and reads the number back. Until Listen is
    // called the port is reserved but refuses connections, which gives tests a dead port that no
    // other program can take over.
    Port() {
        Open();
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Port() { Close(); }
    uint16_t Number() const { return port_; }
    void Listen(int backlog = 4) {
        // After Close a new socket is bound to the remembered number, so a server can go away and
        // come back on the same port.
        if (fd_ < 0) Open();
        ASSERT_EQ(listen(fd_, backlog), 0);
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    void Open() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        // Lets the same port be bound again while connections of the earlier socket are still
        // winding down.
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Polls until done() holds or the limit has passed. The condition is tested first, so one that
// already holds returns without sleeping.
bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Timing for tests: an unreachable host is retried after 10 ms, and with a maximum age of 0 an
// answer is old as soon as it is asked for again.
ServerProbe::Timing Quick() {
    ServerProbe::Timing t;
    t.connectTimeout = 2000ms;
    t.retryUnreachable = 10ms;
    t.maxAge = 0ms;
    return t;
}

// A port with a server on it and one without.
class ServerProbeTest : public ::testing::Test {
protected:
    // Both ports are bound by their own constructors; just this one gets a server, the other goes
    // on refusing.
    ServerProbeTest() { listening.Listen(); }
    Port listening, closed;
};

TEST_F(ServerProbeTest, AHostIsReachableWhenItResolvesAndAcceptsAConnection) {
    struct Case {
        const char* name;
        std::string host;
        uint16_t port;
        bool accepts;
    };
    // The listener is IPv4 only, so "localhost" works if its IPv4 address gets tried. Names under
    // .invalid are reserved and do not resolve, so the last case fails before any connect,
    // although its port is live.
    const Case cases[] = {
        {"listening, by address", "127.0.0.1", listening.Number(), true},
        {"listening, by name", "localhost", listening.Number(), true},
        {"nothing listens", "127.0.0.1", closed.Number(), false},
        {"the name does not resolve", "no-such-host.invalid", listening.Number(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerProbe::Accepts(c.host, c.port, 2000ms), c.accepts);
        ServerProbe probe(c.host, c.port, Quick());
        // A new probe says Unknown until its first background check is through, so the test waits
        // before it compares.
        ASSERT_TRUE(Until([&] { return probe.Last() != State::Unknown; }));
        EXPECT_EQ(probe.Last(), c.accepts ? State::Reachable : State::Unreachable);
    }
}

TEST(ServerProbe, TheAnswerFollowsTheServerComingAndGoing) {
    Port port;
    ServerProbe probe("127.0.0.1", port.Number(), Quick());
    ASSERT_TRUE(Until([&] { return probe.Last() == State::Unreachable; }));
    // Checked again on its own while unreachable.
    port.Listen();
    ASSERT_TRUE(Until([&] { return probe.Last() == State::Reachable; }));
    // An old "reachable" is checked again when asked.
    port.Close();
    // The polling itself matters here: a reachable server is checked again because Last is called,
    // so these repeated calls bring about the change they wait for.
    EXPECT_TRUE(Until([&] { return probe.Last() == State::Unreachable; }));
}

// A listener whose queue of connections is full never answers a new one: like a host that drops them.
class Silent {
public:
    Silent() {
        // A backlog of 0 leaves room for next to nothing, and nobody accepts, so the few
        // connections below are enough to fill the queue.
        port_.Listen(0);
        for (int& fd : waiting_) {
            // Non-blocking, because a connect that finds the queue full would otherwise hold up
            // this constructor. Its result does not matter.
            fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_.Number());
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        // Gives the connections time to settle in the queue before a test relies on it being full.
        std::this_thread::sleep_for(50ms);
    }
    ~Silent() {
        for (int fd : waiting_) close(fd);
    }
    uint16_t Number() const { return port_.Number(); }

private:
    Port port_;
    int waiting_[4] = {};
};

TEST(ServerProbe, AHostThatNeverAnswersIsUnreachableAndNeverHoldsUpTheProgram) {
    Silent silent;
    EXPECT_FALSE(ServerProbe::Accepts("127.0.0.1", silent.Number(), 100ms)) << "the check's own time limit";
    ServerProbe::Timing slow;
    slow.connectTimeout = 60s;
    // The check could last 60 s. Leaving the inner block destroys the probe in the middle of it,
    // and staying under 30 s in total shows that the destructor did not wait for the check to end.
    auto start = std::chrono::steady_clock::now();
    {
        ServerProbe probe("127.0.0.1", silent.Number(), slow);
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(probe.Last(), State::Unknown) << "still checking";
    }
    // Going away does not wait out the check under way.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST_F(ServerProbeTest, TheDesktopLayerAnswersReachabilityFromTheGameServer) {
    testing::TempDir dir;
    struct Case {
        const char* name;
        std::string host;
        uint16_t port;
        bool inProcess;
        bool reachable;
    };
    // Reachable is the answer whenever there is no reason for doubt: with no host named, and with
    // a server inside the program, even though its port refuses connections.
    const Case cases[] = {
        {"no game server named: cannot tell", "", 0, false, true},
        {"the server answers", "127.0.0.1", listening.Number(), false, true},
        {"nothing answers", "127.0.0.1", closed.Number(), false, false},
        {"the program serves it itself", "127.0.0.1", closed.Number(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopPlatform::Settings s;
        s.dataDir = dir / "data";
        s.gameServerHost = c.host;
        s.gameServerPort = c.port;
        s.gameServerInProcess = c.inProcess;
        DesktopPlatform desktop(s, {});
        if (!c.reachable) {
            // The check runs in the background, so the negative answer may come a little late and
            // has to be waited for.
            EXPECT_TRUE(Until([&] { return !desktop.IsNetworkReachable(); }));
        } else {
            // Give a wrong "unreachable" its time to show.
            std::this_thread::sleep_for(50ms);
            EXPECT_TRUE(desktop.IsNetworkReachable());
        }
    }
}

}  // namespace
}  // namespace ludo
