/*
 * Drives DesktopPlatform through the same named calls the game uses and checks what comes back
 * through the receiver and the hooks. Calls that need an answer carry integer ids; the answers are
 * queued and handed to the receiver by Update. Ads are timed by the monotonic clock, notifications
 * by the unix clock, and both are moved by hand. Payments also need HttpManager's Update, because
 * a confirmed order is recorded by a service over HTTP before it is answered.
 */
#include "platform/desktop/DesktopPlatform.h"

#include "foundation/core/TempDir.h"
#include "foundation/json/Json.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "platform/TestHttpServer.h"
#include "platform/http/HttpManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ludo {
namespace {

// Keeps answers in order of arrival with their callback ids, since several tests depend on which
// came first. For events just the name is kept.
struct Heard : NativeReceiver {
    std::vector<std::pair<int32_t, std::string>> answers;
    std::vector<std::string> events;
    void OnCallback(int32_t id, const std::string& content) override { answers.emplace_back(id, content); }
    void OnEvent(const std::string& evt, const std::string&) override { events.push_back(evt); }
};

// Holds everything the platform can touch outside itself, so effects are read from plain members.
// The hooks and the receiver point into this fixture, which outlives the platforms the tests
// create locally.
class DesktopPlatformTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    ManualClock clock{10};
    ManualUnixClock unix{1'000'000};
    Heard heard;
    std::string clipboard;
    std::vector<std::string> opened;
    std::vector<std::pair<int32_t, int32_t>> rumbles;
    std::vector<std::string> shown;
    // What the Notify hook reports back; false plays a desktop that has no notification service.
    bool notifyService = true;
    int quits = 0;

    void SetUp() override {
        TimeSources::SetClock(&clock);
        TimeSources::SetUnix(&unix);
    }
    void TearDown() override {
        TimeSources::SetClock(nullptr);
        TimeSources::SetUnix(nullptr);
    }
    // Builds a new platform on the same data folder each time, so calling it twice within a test
    // acts as a restart.
    std::unique_ptr<DesktopPlatform> Make(std::string servicesUrl = "") {
        DesktopPlatform::Settings s;
        s.dataDir = dir / "data";
        s.version = "1.2.3";
        s.reviewUrl = "https://store.example/ludo";
        s.servicesUrl = std::move(servicesUrl);
        s.shareImage = dir / "share.png";
        s.videoSeconds = 15;
        DesktopPlatform::Hooks h;
        h.SetClipboard = [this](const std::string& t) { clipboard = t; };
        h.OpenUrl = [this](const std::string& u) { opened.push_back(u); return true; };
        h.Rumble = [this](int32_t ms, int32_t a) { rumbles.emplace_back(ms, a); };
        // The return value tells the platform whether the message was shown. On false it falls
        // back to the log.
        h.Notify = [this](const std::string& t, const std::string&) {
            if (notifyService) shown.push_back(t);
            return notifyService;
        };
        h.Quit = [this] { ++quits; };
        auto p = std::make_unique<DesktopPlatform>(s, h);
        p->SetCallback(&heard);
        return p;
    }
    // Content that is not an object, or has no Status, counts as false. An empty answer therefore
    // never passes as paid.
    static bool Status(const std::string& content) {
        auto o = JObject::OptParse(content, nullptr);
        return o && (*o)["Status"]->OptBool(false);
    }
};

TEST_F(DesktopPlatformTest, IdentityIsDesktopAndTheDeviceIdIsKept) {
    // Each Make() here is a separate instance, so an equal id can only come from the data folder,
    // not from memory.
    std::string id = Make()->CallText("getDeviceID", {});
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(Make()->CallText("getDeviceID", {}), id) << "created once in the data folder";
    EXPECT_TRUE(std::filesystem::exists(dir / "data/device-id"));
    auto p = Make();
    EXPECT_EQ(p->CallText("getPkgType", {}), "desktop");
    EXPECT_EQ(p->CallText("getChannelName", {}), "desktop");
    auto info = JObject::OptParse(p->CallText("getDeviceInfo", {}));
    EXPECT_EQ((*info)["version"]->OptString(), "1.2.3");
}

// Answers are held back until Update, even when they are known at once. Login and restore answer
// with empty text, which means no account, while init brings an object under Config.
TEST_F(DesktopPlatformTest, InitAnswersConfigInAFrameAndLoginHasNoAccount) {
    auto p = Make();
    p->Call("init", {int32_t{1}});
    p->Call("login", {std::string("{}"), int32_t{2}});
    p->Call("restore", {std::string("{}"), int32_t{3}});
    EXPECT_TRUE(heard.answers.empty()) << "answers wait for the frame";
    p->Update();
    ASSERT_EQ(heard.answers.size(), 3u);
    auto init = JObject::OptParse(heard.answers[0].second);
    EXPECT_TRUE((*init)["Config"]->OptObject(nullptr));
    EXPECT_EQ(heard.answers[1], std::make_pair(int32_t{2}, std::string()));
    EXPECT_EQ(heard.answers[2], std::make_pair(int32_t{3}, std::string()));
}

// The two ids are for start and finish, here 5 and 6. The finish answer's Status decides the
// reward, and it is true only when the full 15 s have run.
TEST_F(DesktopPlatformTest, RewardedVideoPaysOnlyWhenTheCountdownRanOut) {
    struct Case {
        const char* name;
        double watch;
        bool closeEarly;
        bool paid;
    };
    for (const Case& c : {Case{"closed early", 14.9, true, false}, Case{"watched", 15, false, true}}) {
        SCOPED_TRACE(c.name);
        heard.answers.clear();
        auto p = Make();
        p->Call("showVideoAds", {std::string("Default"), int32_t{5}, int32_t{6}});
        // While a video is showing, the same placement reports that no other is ready.
        EXPECT_FALSE(p->CallBool("isVideoAdsReady", {std::string("Default")}));
        ASSERT_TRUE(p->ShownAd());
        // At 14.9 s about 0.1 s remains, so the ad is still open and can be closed early. At 15 s
        // the following Update ends it as watched.
        clock.Advance(c.watch);
        p->Update();
        if (c.closeEarly) {
            ASSERT_TRUE(p->ShownAd());
            EXPECT_GT(p->ShownAd()->remaining, 0);
            p->CloseAd();
        }
        // Delivers the finish answer that CloseAd left queued. In the watched case the ad has
        // already ended and this changes nothing.
        p->Update();
        EXPECT_FALSE(p->ShownAd());
        ASSERT_EQ(heard.answers.size(), 2u);
        EXPECT_EQ(heard.answers[0].first, 5) << "start comes first";
        EXPECT_EQ(heard.answers[1].first, 6);
        EXPECT_EQ(Status(heard.answers[1].second), c.paid);
    }
}

// The refused ad gets its finish answer, id 4, with a false Status and no start answer: two
// answers in total, not three. The first ad stays on screen with its own finish id 2.
TEST_F(DesktopPlatformTest, ASecondAdWhileOneShowsPaysNothing) {
    auto p = Make();
    p->Call("showVideoAds", {std::string("Default"), int32_t{1}, int32_t{2}});
    p->Call("showInterAds", {std::string("Default"), int32_t{3}, int32_t{4}});
    p->Update();
    ASSERT_EQ(heard.answers.size(), 2u);
    EXPECT_EQ(heard.answers[1].first, 4);
    EXPECT_FALSE(Status(heard.answers[1].second));
    EXPECT_EQ(p->ShownAd()->finishId, 2);
}

TEST_F(DesktopPlatformTest, ShareCopiesTextAndSavesThePicture) {
    // This is the path given as shareImage in the settings, the source of the saved picture.
    testing::WriteFile(dir / "share.png", "png bytes");
    auto p = Make();
    p->Call("share", {std::string("Room 1234"), std::string(), std::string()});
    EXPECT_EQ(clipboard, "Room 1234");
    // With a link, the clipboard receives the text and the link joined by a space; without one, as
    // above, the text alone.
    p->Call("share", {std::string("Play with me"), std::string("AssetImage"), std::string("https://x.example/s")});
    EXPECT_EQ(clipboard, "Play with me https://x.example/s");
    auto notices = p->TakeNotices();
    ASSERT_FALSE(notices.empty());
    // The last notice ends with the path of the saved copy, so everything from the test folder's
    // path onward is the file name. Text added after the path would break this.
    std::string saved = notices.back().substr(notices.back().find(dir.Path()));
    EXPECT_EQ(testing::ReadFile(saved), "png bytes");
    // Taking the notices also empties the list, so a notice is not shown twice.
    EXPECT_TRUE(p->TakeNotices().empty());
}

// Review opens the address from the settings, openWebView the one passed in. A vibration is both
// logged and passed to the hook, and an unknown method name leaves an error in the log instead of
// being dropped silently.
TEST_F(DesktopPlatformTest, LinksVibrationQuitAndUnknownMethodsAreVisible) {
    LogCapture log;
    auto p = Make();
    p->Call("review", {});
    p->Call("openWebView", {std::string("https://help.example")});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/ludo", "https://help.example"}));
    p->Call("vibrator", {int32_t{400}, int32_t{3}});
    EXPECT_TRUE(log.Contains("vibrate 400 ms, amplitude 3"));
    EXPECT_EQ(rumbles, (std::vector<std::pair<int32_t, int32_t>>{{400, 3}}));
    p->Call("quit", {});
    EXPECT_EQ(quits, 1);
    p->Call("noSuchMethod", {});
    EXPECT_TRUE(log.ContainsError("noSuchMethod"));
}

TEST_F(DesktopPlatformTest, NotificationsAreRecordedAndShownWhenDue) {
    LogCapture log;
    auto p = Make();
    // The clock stands at 1,000,000 ms, so this one is due after 60 s and the next after 120 s.
    // The last argument makes it repeat daily.
    p->Call("localNotification", {std::string("Daily"), std::string("Come back"), int64_t{1'060'000}, true});
    p->Call("localNotification", {std::string("Once"), std::string("Wheel"), int64_t{1'120'000}, false});
    EXPECT_EQ(p->Notifications().size(), 2u);
    p->Update();
    EXPECT_TRUE(shown.empty());
    unix.SetMs(1'060'000);
    p->Update();
    EXPECT_EQ(shown, (std::vector<std::string>{"Daily"}));
    // From here the hook refuses, so the second message has to appear in the log instead.
    notifyService = false;
    unix.SetMs(1'120'000);
    p->Update();
    EXPECT_TRUE(log.Contains("notification: Once - Wheel")) << "logged without a notification service";
    ASSERT_EQ(p->Notifications().size(), 1u);
    // The daily entry moves on by one day from its planned time: 1,060,000 + 86,400,000 =
    // 87,460,000 ms. The single one is gone after it was due, which leaves one entry.
    EXPECT_EQ(p->Notifications()[0].timeMs, 1'060'000 + 24LL * 3600 * 1000);
    p->Call("cleanNotification", {});
    EXPECT_TRUE(p->Notifications().empty());
}

class DesktopPaymentTest : public DesktopPlatformTest {
protected:
    test::TestHttpServer server;
    // Deliberately does not call the base SetUp: a monotonic clock that stands still would stall
    // the request queue.
    void SetUp() override { TimeSources::SetUnix(&unix); }  // real clock: the request queue runs
    void TearDown() override { TimeSources::SetUnix(nullptr); }
    template <class Done>
    bool Frames(DesktopPlatform& p, Done done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            // Requests are pumped before the platform, so an answer that arrives in this round can
            // reach the receiver in the same round.
            HttpManager::Ins().Update();
            p.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a result that came in the last round still counts after the time
        // limit.
        return done();
    }
};

// An order opens a payment dialog and is not answered until the player decides. Success needs both
// the player's confirmation and a service that records it; a cancel or an HTTP 404 gives a false
// Status, and in each case the dialog is closed.
TEST_F(DesktopPaymentTest, NothingIsPaidWithoutConfirmation) {
    struct Case {
        const char* name;
        std::string service;
        bool confirm;
        bool paid;
    };
    const Case cases[] = {
        {"cancelled", server.Url(""), false, false},
        {"confirmed and recorded", server.Url(""), true, true},
        {"confirmed but the platform refuses", server.Url("/status/404"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.answers.clear();
        auto p = Make(c.service);
        p->Call("order", {std::string(R"({"orderId":"o-1","name":"100 diamonds","usPrice":"0.99"})"), int32_t{9}});
        ASSERT_TRUE(p->ShownPayment());
        EXPECT_EQ(p->ShownPayment()->orderId, "o-1");
        // A frame passes without a decision, which shows that Update alone never settles an order.
        p->Update();
        EXPECT_TRUE(heard.answers.empty()) << "waits for the player";
        p->AnswerPayment(c.confirm);
        ASSERT_TRUE(Frames(*p, [&] { return !heard.answers.empty(); }));
        EXPECT_EQ(heard.answers[0].first, 9);
        EXPECT_EQ(Status(heard.answers[0].second), c.paid);
        EXPECT_FALSE(p->ShownPayment());
    }
}

}  // namespace
}  // namespace ludo
