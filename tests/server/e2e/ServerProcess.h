#pragma once
// A server program (ludo-server, ludo-services) run as a process of its own, started and stopped by
// a test.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ludo::testing {

using namespace std::chrono_literals;

class ServerProcess {
public:
    // Runs args (the program first) and waits up to 10 s for its first line, "listening port=N";
    // Port() is 0 when none came. inChild runs in the forked child just before the program replaces
    // it (limits, inherited files).
    ServerProcess(std::vector<std::string> args, const std::string& logPath, const std::function<void()>& inChild = {}) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            FILE* log = fopen(logPath.c_str(), "a");
            if (log) dup2(fileno(log), 2);
            close(fds[0]);
            if (inChild) inChild();
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
        std::string line = ReadLine(10s);
        const std::string prefix = "listening port=";
        if (line.rfind(prefix, 0) == 0) port_ = std::stoi(line.substr(prefix.size()));
    }
#ifdef LUDO_SERVER_EXE
    // ludo-server on a free port with the database db.
    ServerProcess(const std::string& db, std::vector<std::string> extra, const std::string& logPath,
                  const std::function<void()>& inChild = {})
        : ServerProcess(Concat({LUDO_SERVER_EXE, "--port", "0", "--db", db}, extra), logPath, inChild) {}
#endif
    ~ServerProcess() { Stop(); }

    int Port() const { return port_; }

    // Asks the server to stop and waits; returns its exit status.
    int Stop(int sig = SIGTERM) {
        if (pid_ <= 0) return status_;
        kill(pid_, sig);
        int st = 0;
        for (int i = 0; i < 500; ++i) {
            if (waitpid(pid_, &st, WNOHANG) == pid_) break;
            if (i == 499) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &st, 0);
            }
            std::this_thread::sleep_for(10ms);
        }
        close(out_);
        pid_ = -1;
        // Exit code 3 gives 3, death by signal 9 gives -9.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        return status_;
    }

protected:
    static std::vector<std::string> Concat(std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }

private:
    std::string ReadLine(std::chrono::milliseconds timeout) {
        std::string line;
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            // Short waits let the loop recheck its deadline.
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line.push_back(c);
        }
        return line;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int status_ = 0;
};

}  // namespace ludo::testing
