#include "platform/desktop/ServerProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ludo {

// What the probing thread and the owner share; the thread keeps it alive when the owner goes first.
// The checks run on real time: they wait for the network, not for the game's clock.
struct ServerProbe::Shared {
    std::string host;
    uint16_t port;
    Timing timing;
    std::mutex mutex;
    std::condition_variable wake;
    State state = State::Unknown;
    std::chrono::steady_clock::time_point checkedAt;
    bool busy = true;  // a check is under way (the first starts with the thread)
    bool refresh = false;
    bool stop = false;

    void Run() {
        std::unique_lock lock(mutex);
        while (!stop) {
            busy = true;
            lock.unlock();
            bool ok = Accepts(host, port, timing.connectTimeout);
            lock.lock();
            busy = false;
            refresh = false;
            state = ok ? State::Reachable : State::Unreachable;
            checkedAt = std::chrono::steady_clock::now();
            auto asked = [this] { return stop || refresh; };
            if (state == State::Unreachable)
                wake.wait_for(lock, timing.retryUnreachable, asked);
            else
                wake.wait(lock, asked);
        }
    }
};

ServerProbe::ServerProbe(std::string host, uint16_t port, Timing timing) : shared_(std::make_shared<Shared>()) {
    shared_->host = std::move(host);
    shared_->port = port;
    shared_->timing = timing;
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

ServerProbe::~ServerProbe() {
    bool busy;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        busy = shared_->busy;
    }
    shared_->wake.notify_all();
    // A check under way may sit in a name lookup for seconds; quitting the program does not wait for it.
    if (busy)
        thread_.detach();
    else
        thread_.join();
}

ServerProbe::State ServerProbe::Last() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->state != State::Unknown && !shared_->busy &&
        std::chrono::steady_clock::now() - shared_->checkedAt > shared_->timing.maxAge) {
        shared_->refresh = true;
        shared_->wake.notify_all();
    }
    return shared_->state;
}

bool ServerProbe::Accepts(const std::string& host, uint16_t port, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
    bool accepted = false;
    for (addrinfo* a = found; a && !accepted; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            accepted = true;
        } else if (errno == EINPROGRESS) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            accepted = left > 0 && poll(&p, 1, int(left)) == 1 &&
                       getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return accepted;
}

}  // namespace ludo
