// The ludo-services program itself: started on a free port, reached by the client's session-log centre
// and analytics queue, stopped and started again, and read back with --report.
#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "platform/analytics/AnalyticsQueue.h"
#include "platform/http/HttpManager.h"
#include "platform/service/ArdoCenter.h"
#include "server/services/grant/RewardGrant.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ludo {
namespace {

// Runs the services executable as a child process and drives the client's singletons against it
// over real HTTP. A ServicesProcess object is the service's uptime: its constructor forks the
// program and reads the chosen port from its first output line, and its destructor ends it. Report
// and RunProgram instead run the program to its end and collect what it prints. The runs of a test
// meet in one database file inside its temporary folder. Client state is process-wide and moves
// only while a test pumps the Update calls, so the tests that use it reset it at their end.
class ServicesProcess {
public:
    ServicesProcess(const std::string& db, int port, const std::string& logPath, std::vector<std::string> extra = {}) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> args = {LUDO_SERVICES_EXE, "--port", std::to_string(port), "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            // Standard output becomes the pipe, which carries the listening line. Errors are
            // appended to the log file, so a restarted service adds to the same log.
            dup2(fds[1], 1);
            if (FILE* log = fopen(logPath.c_str(), "a")) dup2(fileno(log), 2);
            close(fds[0]);
            std::vector<char*> argv;
            // argv borrows the buffers of args, which stay alive until execv replaces the process
            // image. The array must end in a null pointer.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent; the closed pipe then gives the parent an empty line, and it
            // throws.
            _exit(127);
        }
        // While the parent held this write end, a child that died early would give no end of file,
        // and the loop below would sit out its timeout.
        close(fds[1]);
        std::string line;
        // The 10000 ms limit applies to each byte, not to the whole line.
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        // Kept open for the child's lifetime, since a write to a pipe without a reader raises
        // SIGPIPE.
        out_ = fds[0];
        if (line.rfind("listening port=", 0) != 0) throw std::runtime_error("no listening line: " + line);
        // The prefix is 15 characters long, so "listening port=40123" gives 40123.
        port_ = std::stoi(line.substr(15));
    }
    ~ServicesProcess() {
        kill(pid_, SIGTERM);
        // Waiting for the exit means the child's sockets and files are closed before the same port
        // and database are used again.
        waitpid(pid_, nullptr, 0);
        close(out_);
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

std::string Report(const std::string& db) {
    std::string out;
    FILE* p = popen((std::string(LUDO_SERVICES_EXE) + " --db " + db + " --report").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

// The identity given here is what the test looks for in the report: "device-9", "desktop" and
// "1.0".
struct App : ArdoConfig {
    std::string AppID() const override { return "0123456789ABCDEF0123456789ABCDEF"; }
    JObjectPtr DeviceInfo() const override { return JObject::New(); }
    std::string PkgType() const override { return "desktop"; }
    std::string PkgVersion() const override { return "1.0"; }
    std::string UDID() const override { return "device-9"; }
};

TEST(ServicesProcessTest, LogsAndEventsSurviveTheServiceGoingDownAndComingBack) {
    testing::TempDir dir;
    LogCapture log;
    PlayerPrefs::SetDataDir(dir / "data");
    ArdoCenter::Reset();
    const std::string db = dir / "services.db";
    auto service = std::make_unique<ServicesProcess>(db, 0, dir / "services.log");
    // Port 0 let the system choose. The number is kept because the restarted service must listen
    // where BASE_URL already points.
    const int port = service->Port();
    ArdoCenter::BASE_URL = "http://127.0.0.1:" + std::to_string(port);
    AnalyticsQueue::Settings qs;
    qs.file = dir / "data/queue.json";
    qs.flushSeconds = 1;
    qs.retrySeconds = 1;
    AnalyticsQueue queue(qs);
    queue.UDID = "device-9";

    // Each pass advances the clients by 0.1 s but sleeps only 2 ms, so the one-second timers
    // elapse after about ten passes. The 15 s limit is real time, and done() is asked once more
    // after it.
    auto frames = [&](auto done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < until) {
            ArdoCenter::Ins().Update(0.1);
            queue.Update(0.1);
            HttpManager::Ins().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    // Both the waiting entries and the batch in flight must be gone; an empty list alone could
    // still have an upload unanswered.
    auto settled = [&] {
        return !ArdoCenter::Ins().sendingList && ArdoCenter::Ins().logList.empty() && !queue.InFlight() && !queue.Pending();
    };

    ArdoCenter::Ins().Init(std::make_shared<App>());
    queue.Add("单机_入口", nullptr);
    ASSERT_TRUE(frames(settled));

    service.reset();  // down
    ArdoCenter::Ins().SetAccount("7", "Ann");
    queue.Add("单机_胜利", nullptr);
    // Both clients must have met a failure before the service returns, so the later delivery has
    // to come from a retry.
    ASSERT_TRUE(frames([&] { return log.ContainsError("[ArdoCenter] Report failed: ") && log.ContainsError("[Analytics] upload failed"); }));
    service = std::make_unique<ServicesProcess>(db, port, dir / "services.log");  // back, on the same address
    ASSERT_TRUE(frames(settled)) << "in flight " << ArdoCenter::Ins().sendingList.has_value() << " logs "
                                 << ArdoCenter::Ins().logList.size() << " queue " << queue.InFlight() << "/"
                                 << queue.Pending() << "\n" << testing::ReadFile(dir / "services.log");
    service.reset();

    std::string report = Report(db);
    EXPECT_NE(report.find("udid=device-9 pkg=desktop 1.0"), std::string::npos) << report;
    EXPECT_NE(report.find("open 1"), std::string::npos) << report;
    EXPECT_NE(report.find("login 1"), std::string::npos) << report;
    EXPECT_NE(report.find("单机_入口 1"), std::string::npos) << report;
    EXPECT_NE(report.find("单机_胜利 1"), std::string::npos) << report;

    HttpManager::Ins().CancelAll();
    ArdoCenter::Reset();
    PlayerPrefs::SetDataDir("");
}

// Unlike Report, this merges standard error into the result so that refusal messages can be
// matched. It returns only when the program closes its output.
std::string RunProgram(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(LUDO_SERVICES_EXE) + " " + args + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

// The secret file is written the way operators write one (a line with its newline); the grant the
// program signs checks out with the same secret, as the game server reads it from its own setting.
TEST(ServicesProcessTest, RedeemCodesAreSignedWithTheSecretFromTheFile) {
    testing::TempDir dir;
    const std::string db = dir / "services.db", secretFile = dir / "grant.secret";
    // The leading spaces and the newline are not part of the secret: Verify below is given the
    // bare text.
    std::ofstream(secretFile) << "  shared-grant-secret-0123\n";
    std::ofstream(dir / "short.secret") << "short-one\n";
    std::string refused = RunProgram("--db " + db + " --port 0 --grant-secret-file " + (dir / "short.secret"));
    EXPECT_NE(refused.find("at least 16"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("short-one"), std::string::npos) << "the secret is not echoed";
    EXPECT_NE(RunProgram("--db " + db + " --port 0 --grant-secret-file " + (dir / "none")).find("cannot read"),
              std::string::npos);
    // This run stores the code in the database and ends before the service opens the same file.
    EXPECT_NE(RunProgram("--db " + db + " --add-code GIFT --coins 300").find("grants 300 coins"), std::string::npos);

    PlayerPrefs::SetDataDir(dir / "client");
    ServicesProcess services(db, 0, dir / "services.log", {"--grant-secret-file", secretFile});
    ArdoCenter::BASE_URL = "http://127.0.0.1:" + std::to_string(services.Port());
    auto p = JObject::Parse(R"({"appId":"APP","uid":"42","code":"GIFT"})");
    JTokenPtr rewards;
    bool done = false;
    // The callback writes to locals by reference, so the loop below pumps until it has run or 10 s
    // have passed.
    ArdoCenter::Ins().RequestAPI("Client.UseRedeemCode", p, [&](auto&, auto& err, JTokenPtr ret) {
        EXPECT_FALSE(err) << *err;
        rewards = ret;
        done = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
        HttpManager::Ins().Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(rewards && rewards->IsArray());
    auto grant = RewardGrant::FromJson((*rewards)[1][1]);
    ASSERT_TRUE(grant) << rewards->ToString();
    EXPECT_EQ(grant->coins, 300);
    EXPECT_EQ(grant->account, 42);
    // Checking one unit before the grant's own expiry tests the signature without depending on the
    // wall clock.
    EXPECT_EQ(grant->Verify("shared-grant-secret-0123", grant->expiry - 1), RewardGrant::Check::Ok);
    HttpManager::Ins().CancelAll();
    ArdoCenter::Reset();
    PlayerPrefs::SetDataDir("");
}

TEST(ServicesProcessTest, BadOptionsAreRefused) {
    for (const char* args : {"--port 70000", "--port x", "--nonsense", "--db"}) {
        SCOPED_TRACE(args);
        // system() returns a wait status, from which WEXITSTATUS takes the program's exit code.
        // Output is discarded because only the code 2 matters here.
        int status = std::system((std::string(LUDO_SERVICES_EXE) + " " + args + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

}  // namespace
}  // namespace ludo
