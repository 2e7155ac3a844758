/*
 * Follows analytics events from their names and parameters, through a queue kept on disk, to the
 * service platform that counts them. The queue tests replace sending with a list of captured
 * calls, so each answer is given by hand and time moves only by the seconds passed to Update. The
 * module tests use a real host, real HTTP and a platform server on loopback, and read the outcome
 * from the store's report. Client, ArdoCenter, HttpManager and PlayerPrefs are shared by the whole
 * process, so that fixture sets them up and clears them around each test.
 */
#include "platform/analytics/AnalytcsModule.h"
#include "platform/analytics/AnalyticsQueue.h"
#include "platform/analytics/StatEvent.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/core/TempDir.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/time/TimeSource.h"
#include "platform/http/HttpManager.h"
#include "server/services/core/ServiceApi.h"
#include "server/services/http/ServiceHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

namespace ludo {
namespace {

TEST(StatEventTest, FiftySixEventsWithTheirNamesOnTheWire) {
    std::set<std::string> ids;
    for (const StatEvent* e : StatEvent::All()) ids.insert(e->id);
    // The set drops duplicates, so two events sharing one id would bring the count below 56.
    EXPECT_EQ(ids.size(), 56u);
    EXPECT_EQ(StatEvent::联机_胜利.id, "联机_胜利");
    EXPECT_EQ(StatEvent::All().front(), &StatEvent::进入新手引导);
    EXPECT_EQ(StatEvent::All().back(), &StatEvent::本地_踢出玩家);
}

TEST(StatEventTest, ParametersKeepTextsAndNumbersAndSpellTheRest) {
    auto p = JObject::Parse(R"({"开启":false,"on":true,"选择":"zh","bet":500,"rate":0.5,"list":[1,2],"none":null})");
    JObjectPtr c = AnalytcsModule::CopyParams(p);
    // Texts and numbers pass unchanged, while the rest becomes text: false turns into "False" with
    // a capital, the list into its JSON "[1,2]" and null into the word "null".
    auto expected = JObject::Parse(R"({"开启":"False","on":"True","选择":"zh","bet":500,"rate":0.5,"list":"[1,2]","none":"null"})");
    EXPECT_EQ(c->ToString(), expected->ToString());
    EXPECT_TRUE((*c)["bet"]->IsNumber()) << "an integer stays a number";
    EXPECT_FALSE(AnalytcsModule::CopyParams(nullptr));
}

class AnalyticsQueueTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // A batch stays unanswered until its test calls cb, which is how a slow, failed or refused
    // answer is played.
    struct Sent {
        std::string batch;
        int events;
        ArdoCenter::ApiCallback cb;
    };
    std::vector<Sent> sent;

    // Each call reads the same file again, so making a second queue stands for restarting the
    // program.
    std::unique_ptr<AnalyticsQueue> Make() {
        AnalyticsQueue::Settings s;
        s.file = dir / "data/analytics-queue.json";
        s.batchSize = 3;
        s.flushSeconds = 10;
        s.retrySeconds = 15;
        s.send = [this](const std::string& a, const JObjectPtr& p, ArdoCenter::ApiCallback cb) {
            EXPECT_EQ(a, "Stat.Events");
            sent.push_back({(*p)["batch"]->OptString(), (*p)["events"]->OptArray()->Count(), std::move(cb)});
        };
        return std::make_unique<AnalyticsQueue>(s);
    }
    // The callback's first text is a network error, after which the batch is sent again. The
    // second is the platform's refusal, which drops the batch. With neither, the batch counts as
    // delivered.
    static void NetError(Sent& s) { s.cb(std::string("refused"), std::nullopt, nullptr); }
    static void Ok(Sent& s) { s.cb(std::nullopt, std::nullopt, JObject::New()); }
};

TEST_F(AnalyticsQueueTest, BatchesWaitForCompanyOrAFullBatch) {
    auto q = Make();
    q->Add("签到", nullptr);
    q->Update(9);
    EXPECT_TRUE(sent.empty());
    // Nine seconds and one more reach the flushSeconds of 10, so even a single event goes out.
    q->Update(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].events, 1);
    Ok(sent[0]);
    for (int i = 0; i < 4; ++i) q->Add("转盘", nullptr);
    // No time passes here. Of the four events, three fill a batch that leaves at once, and the
    // fourth stays pending.
    q->Update(0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].events, 3) << "a full batch goes at once";
    EXPECT_EQ(q->Pending(), 1u);
}

TEST_F(AnalyticsQueueTest, FailuresRetryTheSameBatchAcrossRestartsAndLoseNothing) {
    LogCapture log;
    auto q = Make();
    for (int i = 0; i < 3; ++i) q->Add("转盘", nullptr);
    q->Update(0);
    ASSERT_EQ(sent.size(), 1u);
    NetError(sent[0]);
    q->Add("签到", nullptr);
    // One second short of the retrySeconds of 15; the next Update completes them. The event added
    // meanwhile does not join the failed batch, which keeps its id.
    q->Update(14);
    EXPECT_EQ(sent.size(), 1u) << "waits before retrying";
    q->Update(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].batch, sent[0].batch);

    q.reset();  // the program ends with the batch unanswered
    auto again = Make();
    EXPECT_TRUE(again->InFlight());
    EXPECT_EQ(again->Pending(), 1u);
    // The restored batch is sent without any time passing, so the retry wait does not carry over a
    // restart.
    again->Update(0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].batch, sent[0].batch) << "the platform counts a batch id once";
    Ok(sent[2]);
    // With the old batch confirmed, the lone pending event waits the usual ten seconds and leaves
    // under a new id.
    again->Update(10);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[3].batch, sent[0].batch);
    EXPECT_EQ(sent[3].events, 1);
    Ok(sent[3]);
    // Both queues are read afresh from disk, so this shows that the confirmed events are gone from
    // the file too.
    EXPECT_FALSE(Make()->InFlight());
    EXPECT_EQ(Make()->Pending(), 0u);
}

TEST_F(AnalyticsQueueTest, ARefusedBatchIsDroppedAndSaidSo) {
    LogCapture log;
    auto q = Make();
    for (int i = 0; i < 3; ++i) q->Add("转盘", nullptr);
    q->Update(0);
    // The text in second place is a refusal by the platform. Sending the same batch again would
    // not help, so it leaves the queue and the log names the number lost.
    sent[0].cb(std::nullopt, std::string("events must be an array"), nullptr);
    EXPECT_FALSE(q->InFlight());
    EXPECT_TRUE(log.ContainsError("3 events dropped"));
}

TEST_F(AnalyticsQueueTest, AnUnreadableQueueIsKeptAside) {
    std::filesystem::create_directories(dir / "data");
    testing::WriteFile(dir / "data/analytics-queue.json", "{broken");
    LogCapture log;
    auto q = Make();
    EXPECT_EQ(q->Pending(), 0u);
    // The broken file is moved aside under a new name and the queue starts empty, so its content
    // can still be looked at.
    EXPECT_TRUE(std::filesystem::exists(dir / "data/analytics-queue.json.bad"));
}

// The module on a host, against the service platform on loopback.
class AnalyticsModuleTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::unique_ptr<services::ServiceStore> store;
    std::unique_ptr<services::ServiceApi> api;
    std::unique_ptr<services::ServiceHttpServer> server;
    AnalytcsModule* module = nullptr;

    void SetUp() override {
        PlayerPrefs::SetDataDir(dir / "data");
        ArdoCenter::Reset();
        store = std::make_unique<services::ServiceStore>(dir / "services.db");
        api = std::make_unique<services::ServiceApi>(*store, services::ServiceApi::Settings{});
        server = std::make_unique<services::ServiceHttpServer>(*api, "127.0.0.1", 0);
        server->Start();
        // The server was given port 0, so its real port is known only after the start and must be
        // put into BASE_URL before anything is sent.
        ArdoCenter::BASE_URL = "http://127.0.0.1:" + std::to_string(server->Port());
        Client::Create(std::make_unique<ClientConfig>());
        // The module is added but the host is not initialised yet, which lets a test change
        // preferences first.
        module = Client::Ins->AddModule<AnalytcsModule>(ModuleSlot::Analytcs);
    }
    void TearDown() override {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        // Open requests are cancelled while the server still exists, and the server goes before
        // the api and store it works on.
        HttpManager::Ins().CancelAll();
        ArdoCenter::Reset();
        server.reset();
        PlayerPrefs::SetDataDir("");
    }
    std::string Report() {
        std::ostringstream out;
        store->Report(out);
        return out.str();
    }
    template <class Done>
    bool Frames(Done done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            // Each pass tells the module that a second has gone by, though it takes about a
            // millisecond, so its waits pass quickly. The ten-second limit is real time.
            module->Update(1);
            HttpManager::Ins().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(AnalyticsModuleTest, EventsAndSessionLogsReachThePlatform) {
    Client::Ins->Init([] {});
    auto p = JObject::New();
    p->Add("开启", false);
    StatEvent::设置_震动.Trigger(p);
    StatEvent::联机_胜利.Trigger();
    ASSERT_TRUE(Frames([&] { return Report().find("设置_震动 1") != std::string::npos; })) << Report();
    // Session logs travel in ArdoCenter's own list, apart from the events, so the report is read
    // only when nothing is being sent and that list is empty.
    ASSERT_TRUE(Frames([&] { return !ArdoCenter::Ins().sendingList && ArdoCenter::Ins().logList.empty(); }));
    std::string report = Report();
    EXPECT_NE(report.find("联机_胜利 1"), std::string::npos);
    EXPECT_NE(report.find("_session_start 1"), std::string::npos);
    EXPECT_NE(report.find("open 1"), std::string::npos) << report;
    EXPECT_NE(report.find("login 1"), std::string::npos);
}

TEST_F(AnalyticsModuleTest, TheSettingTurnsEventsOff) {
    // The preference must be set before Init. Zero pending afterwards means that neither the
    // triggered event nor one from the start of the session was queued.
    PlayerPrefs::SetInt(AnalytcsModule::PREF_ENABLED, 0);
    Client::Ins->Init([] {});
    StatEvent::联机_胜利.Trigger();
    EXPECT_EQ(module->Queue()->Pending(), 0u);
}

}  // namespace
}  // namespace ludo
