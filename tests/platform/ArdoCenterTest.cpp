/*
 * Checks how ArdoCenter decides between resuming and starting a session, keeps its log entries
 * until they are uploaded, and reacts to the service's answers. Entries are visible in two places,
 * the stored PREF_SE_LOG text and the logList and sendingList members, and the tests compare both.
 * Nothing moves on its own: Update advances the centre's timers and HttpManager's Update delivers
 * answers, so waiting means pumping both. The centre, the preferences and the unix time source are
 * process-wide, so they are set up before Init and undone after every test. The service tests run
 * a real HTTP service on the loopback address.
 */
#include "platform/service/ArdoCenter.h"

#include "foundation/core/TempDir.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"
#include "platform/TestHttpServer.h"
#include "platform/http/HttpManager.h"
#include "server/services/core/ServiceApi.h"
#include "server/services/http/ServiceHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace ludo {
namespace {

// Fixed identity for Init. appId is a plain field so that a test can empty it before Init and
// exercise the path without an application id.
struct TestAppConfig : ArdoConfig {
    std::string appId = "0123456789ABCDEF0123456789ABCDEF";
    std::string AppID() const override { return appId; }
    JObjectPtr DeviceInfo() const override { return JObject::Parse(R"({"os":"test"})"); }
    std::string PkgType() const override { return "desktop"; }
    std::string PkgVersion() const override { return "12.3"; }
    std::string UDID() const override { return "device-1"; }
};

// Gives every test an empty preference folder, a fresh centre and a unix clock that moves only
// when told.
class ArdoCenterTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // In milliseconds, while the stored stamps are in seconds: NowSeconds() starts at
    // 1,700,000,000.
    ManualUnixClock unix{1'700'000'000'000};
    std::shared_ptr<TestAppConfig> app = std::make_shared<TestAppConfig>();

    // The folder and clock come first, so that whatever the reset centre reads afterwards belongs
    // to this test.
    void SetUp() override {
        PlayerPrefs::SetDataDir(dir / "data");
        TimeSources::SetUnix(&unix);
        ArdoCenter::Reset();
    }
    // Pending requests go first because their callbacks may refer to locals of a finished test.
    // The time source is detached before the fixture, which owns the clock, is destroyed.
    void TearDown() override {
        HttpManager::Ins().CancelAll();
        ArdoCenter::Reset();
        TimeSources::SetUnix(nullptr);
        PlayerPrefs::SetDataDir("");
    }
    ArdoCenter& Centre() { return ArdoCenter::Ins(); }
    // Reads the saved text rather than logList, so it shows what a restart would find. The order
    // of the entries is kept, and the tests rely on it.
    std::vector<std::string> StoredTypes() {
        std::vector<std::string> out;
        JArrayPtr stored = JArray::OptParse(PlayerPrefs::GetString(ArdoCenter::PREF_SE_LOG));
        for (const JTokenPtr& l : *stored)
            out.push_back((*l)["type"]->OptString());
        return out;
    }
    // Frames with the centre and the request queue until done() or a real-time bound.
    template <class Done>
    bool Frames(Done done, double frameSeconds = 0.016) {
        // The limit uses the steady clock because the unix clock stands still here; a wait on it
        // would never end.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Centre().Update(frameSeconds);
            HttpManager::Ins().Update();
            // Yields real time to the network side. The centre is told that frameSeconds passed,
            // which need not match this one millisecond.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Init compares the stored alive stamp with the current time. A recent stamp resumes the stored
// session without logging; an old one closes it and opens another; one in the future opens a new
// session without a close.
TEST_F(ArdoCenterTest, SessionDecisionOnStart) {
    struct Case {
        const char* name;
        int64_t aliveAgo;  // seconds before now; negative: in the future
        std::vector<std::string> logs;
        bool sameSession;
    };
    const Case cases[] = {
        {"back within 30 s", 10, {}, true},
        {"back after 31 s", 31, {"close", "open"}, false},
        {"alive stamp in the future", -5, {"open"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArdoCenter::Reset();
        const int64_t now = unix.NowSeconds();
        // The stored session is its 32-character id, a comma and a start time in seconds, here 100
        // s ago.
        PlayerPrefs::SetString(ArdoCenter::PREF_SE_NOW, "0123456789abcdef0123456789abcdef," + std::to_string(now - 100));
        // Subtracting a negative aliveAgo gives a later time: for -5 the stamp is now + 5.
        PlayerPrefs::SetString(ArdoCenter::PREF_SE_ALIVE, std::to_string(now - c.aliveAgo));
        PlayerPrefs::SetString(ArdoCenter::PREF_SE_LOG, "[]");
        Centre().Init(app);
        EXPECT_EQ(StoredTypes(), c.logs);
        EXPECT_EQ(Centre().sessionID == "0123456789abcdef0123456789abcdef", c.sameSession);
        EXPECT_EQ(Centre().sessionID.size(), 32u);
        // Two entries mean close then open. With a gap of 31 s the close must carry 1,700,000,000
        // - 31 = 1,699,999,969, the last moment the old session was known to be alive, not the
        // time of Init.
        if (c.logs.size() == 2) {
            EXPECT_EQ((*Centre().logList[0])["time"]->OptLong(0), now - c.aliveAgo) << "close carries the alive time";
        }
    }
}

// The text is a valid array, but its element is a number where a log object is expected. The
// exception reaches the caller of Init.
TEST_F(ArdoCenterTest, AStoredLogThatIsNoObjectFailsTheFirstInit) {
    PlayerPrefs::SetString(ArdoCenter::PREF_SE_LOG, "[1]");
    EXPECT_ANY_THROW(Centre().Init(app));
}

// Without an id the report ends before a request is queued, hence the count of 0. The batch still
// occupies sendingList, and the open entry remains in storage.
TEST_F(ArdoCenterTest, ReportWithoutAppIdStaysInFlightAndStored) {
    LogCapture log;
    app->appId = "";
    Centre().Init(app);
    Centre().SendLogs();
    EXPECT_TRUE(log.ContainsError("[ArdoCenter] Report failed: AppID is null"));
    EXPECT_TRUE(Centre().sendingList);
    EXPECT_EQ(StoredTypes(), (std::vector<std::string>{"open"}));
    EXPECT_EQ(HttpManager::Ins().Count(), 0u);
}

// Separates three outcomes: a transport error in the first callback argument, a service error text
// in the second, and a result in the third. An answer without a result member succeeds with a
// token that is none, not with a null pointer.
TEST_F(ArdoCenterTest, RequestApiAnswerShapes) {
    test::TestHttpServer server;
    struct Case {
        const char* name;
        std::string base;
        bool netErr;
        std::optional<std::string> err;
        bool retNone;
    };
    const Case cases[] = {
        {"result", server.Url(""), false, std::nullopt, false},
        {"error text", server.Url("/error"), false, "x", false},
        {"no result member", server.Url("/noP"), false, std::nullopt, true},
        {"not an object", server.Url("/hello"), true, std::nullopt, false},  // 404 there: a transport error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArdoCenter::BASE_URL = c.base;
        bool done = false;
        std::optional<std::string> netErr, err;
        JTokenPtr ret;
        // The callback writes to locals of this iteration, so Frames has to see done before the
        // next case starts.
        Centre().RequestAPI("Feedback.RedPoint", JObject::New(),
                            [&](const std::optional<std::string>& n, const std::optional<std::string>& e, JTokenPtr r) {
                                done = true, netErr = n, err = e, ret = r;
                            });
        ASSERT_TRUE(Frames([&] { return done; }));
        EXPECT_EQ(netErr.has_value(), c.netErr);
        EXPECT_EQ(err, c.err);
        // The result is checked only when neither error is set.
        if (!c.netErr && !c.err) {
            ASSERT_TRUE(ret);
            EXPECT_EQ(ret->IsNone(), c.retNone);
        }
    }
}

// Adds the real service behind the centre. The server refers to the api and the api to the store,
// so they are declared in that order and destroyed in reverse.
class ArdoCenterServiceTest : public ArdoCenterTest {
protected:
    std::unique_ptr<services::ServiceStore> store;
    std::unique_ptr<services::ServiceApi> api;
    std::unique_ptr<services::ServiceHttpServer> server;
    // Zero lets the system choose a port on the first Up. The chosen number is kept, so a later Up
    // listens where BASE_URL already points.
    uint16_t port = 0;
    int touches = 0;

    void SetUp() override {
        ArdoCenterTest::SetUp();
        store = std::make_unique<services::ServiceStore>(dir / "services.db");
        services::ServiceApi::Settings s;
        s.hbTime = 45;
        s.config = JObject::Parse(R"({"SupportCDKey":true})");
        // Counts how often the service asks for the time, which the heartbeat test uses as a sign
        // that a request arrived. The comma expression counts first, then returns the fixed
        // second.
        s.now = [this] { return ++touches, int64_t{1'700'000'000}; };
        api = std::make_unique<services::ServiceApi>(*store, s);
        Up();
        // Has to follow Up, because the port is unknown until the server is bound.
        ArdoCenter::BASE_URL = "http://127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override {
        server.reset();
        ArdoCenterTest::TearDown();
    }
    void Up() {
        server = std::make_unique<services::ServiceHttpServer>(*api, "127.0.0.1", port);
        port = server->Port();
        server->Start();
    }
    // Destroys only the HTTP front. The store and api survive, so records from before an outage
    // are still there after Up.
    void Down() { server.reset(); }
    std::string Report() {
        std::ostringstream out;
        store->Report(out);
        return out.str();
    }
};

TEST_F(ArdoCenterServiceTest, UploadIsAcknowledgedAndAppliesHeartbeatAndConfig) {
    JObjectPtr seen;
    // Subscribed before Init so that the first config answer cannot be missed.
    Centre().OnConfigInited.Add([&](const JObjectPtr& c) { seen = c; });
    Centre().Init(app);
    // An empty logList alone is not enough, since a batch in flight sits in sendingList. The
    // interval shows that the answer has also been applied.
    ASSERT_TRUE(Frames([&] { return !Centre().sendingList && Centre().logList.empty() && Centre().hbInterval; }));
    EXPECT_EQ(StoredTypes(), std::vector<std::string>{});
    EXPECT_EQ(Centre().hbInterval, 45);
    EXPECT_EQ(PlayerPrefs::GetInt(ArdoCenter::PREF_HB_INTERVAL, 0), 45);
    ASSERT_TRUE(seen);
    EXPECT_TRUE((*seen)["SupportCDKey"]->OptBool(false));
    EXPECT_NE(PlayerPrefs::GetString(ArdoCenter::PREF_CONFIG).find("SupportCDKey"), std::string::npos);
    std::string report = Report();
    EXPECT_NE(report.find("session " + Centre().sessionID + " udid=device-1 pkg=desktop 12.3"), std::string::npos)
        << report;
}

// Entries made before, during and after the failed report must each reach the store once: open
// from Init, login from SetAccount, valid from SetTodayValid.
TEST_F(ArdoCenterServiceTest, ServiceDownAndBackLosesNothingAndSendsNothingTwice) {
    LogCapture log;
    Centre().Init(app);
    Down();
    Centre().SetAccount("7", "Ann");
    ASSERT_TRUE(Frames([&] { return log.ContainsError("[ArdoCenter] Report failed: "); }));
    EXPECT_EQ(StoredTypes(), (std::vector<std::string>{"open", "login"})) << "kept in storage";
    Centre().SetTodayValid();
    Up();
    ASSERT_TRUE(Frames([&] { return !Centre().sendingList && Centre().logList.empty(); }));
    EXPECT_EQ(StoredTypes(), std::vector<std::string>{});
    std::string report = Report();
    EXPECT_NE(report.find("open 1"), std::string::npos) << report;
    EXPECT_NE(report.find("login 1"), std::string::npos);
    EXPECT_NE(report.find("valid 1"), std::string::npos);
}

TEST_F(ArdoCenterServiceTest, HeartbeatFollowsTheIntervalOnTheFrameClock) {
    Centre().Init(app);
    // Frames of zero seconds let the answer arrive without advancing the heartbeat timer, which
    // the sums below depend on.
    ASSERT_TRUE(Frames([&] { return Centre().hbInterval == 45; }, 0));
    const int before = touches;
    Centre().Update(44.9);
    // Pumps only the request queue for at least 50 ms, so a heartbeat sent too early would have
    // time to show up in touches.
    for (int i = 0; i < 50; ++i) HttpManager::Ins().Update(), std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(touches, before) << "not due yet";
    // 44.9 + 0.1 reaches the interval of 45, so exactly one more request is expected.
    Centre().Update(0.1);
    ASSERT_TRUE(Frames([&] { return touches == before + 1; }, 0));

    // Zero switches the heartbeat off: even 1000 s in one frame sends nothing.
    Centre().hbInterval = 0;
    Centre().Update(1000);
    for (int i = 0; i < 50; ++i) HttpManager::Ins().Update(), std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(touches, before + 1) << "no heartbeat with interval 0";
}

TEST_F(ArdoCenterServiceTest, AliveStampIsStoredEveryTenSecondsAndOnPause) {
    Centre().Init(app);
    // One frame of 10.5 s passes the ten-second mark, so the stamp is written without a pause.
    Centre().Update(10.5);
    EXPECT_EQ(PlayerPrefs::GetString(ArdoCenter::PREF_SE_ALIVE), std::to_string(unix.NowSeconds()));
    unix.AdvanceMs(5000);
    // Only the unix clock moved, by 5 s, with no Update in between. The new stamp therefore comes
    // from the pause itself.
    Centre().OnApplicationPause(true);
    EXPECT_EQ(PlayerPrefs::GetString(ArdoCenter::PREF_SE_ALIVE), std::to_string(unix.NowSeconds()));
    const std::string sid = Centre().sessionID;
    unix.AdvanceMs(20'000);
    Centre().OnApplicationPause(false);
    EXPECT_EQ(Centre().sessionID, sid) << "20 s away keeps the session";
    // Pausing again renews the stamp, so the next resume measures 31 s from here and not from the
    // first pause. That is past the 30 s limit and starts a new session.
    Centre().OnApplicationPause(true);
    unix.AdvanceMs(31'000);
    Centre().OnApplicationPause(false);
    EXPECT_NE(Centre().sessionID, sid);
}

}  // namespace
}  // namespace ludo
