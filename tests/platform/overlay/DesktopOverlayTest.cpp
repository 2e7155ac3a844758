// What the desktop platform layer shows over the game, driven by taps on a headless engine.
#include "app/platform/DesktopOverlay.h"

#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "foundation/json/Json.h"
#include "platform/desktop/DesktopPlatform.h"
#include "ui/localization/LResources.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/Localization.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

// Keeps the answers in the order they arrive, so a test can check both how many came and which
// call id each one belongs to. Events are dropped.
struct Heard : NativeReceiver {
    std::vector<std::pair<int32_t, std::string>> answers;
    void OnCallback(int32_t id, const std::string& content) override { answers.emplace_back(id, content); }
    void OnEvent(const std::string&, const std::string&) override {}
};

class DesktopOverlayTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The directory must exist before
    // desktop, because Settings() reads it, and the engine and desktop must exist before the
    // overlay that refers to both.
    testing::TempDir dir;
    HeadlessDriver d{540, 960};
    Heard heard;
    DesktopPlatform desktop{Settings(), {}};
    DesktopOverlay overlay{d.GetEngine(), desktop};

    DesktopPlatform::Settings Settings() {
        DesktopPlatform::Settings s;
        s.dataDir = dir / "data";
        s.servicesUrl = "http://127.0.0.1:1";
        // This is where the countdown starts, so the texts expected in the video test follow from
        // it.
        s.videoSeconds = 15;
        return s;
    }
    void SetUp() override {
        desktop.SetCallback(&heard);
        Resources resources;
        resources.SetRoot(std::string(LUDO_BINARY_DIR) + "/assets");
        LResources res(resources);
        Localization::Init(LanguageEnum::en);
        LString::LoadAll(res);
    }
    // The dictionary is shared by the whole process, so it is unloaded here to keep one test's
    // texts out of the next.
    void TearDown() override { LocalizedDict::Ins().UnLoad(); }
    // One frame of the program: the engine, then the layer and the overlay.
    void Frame(double seconds = 1.0 / 60) {
        d.StepSeconds(seconds);
        desktop.Update();
        overlay.Update(seconds);
    }
};

TEST_F(DesktopOverlayTest, ClosingTheVideoEarlyPaysNothingAndTheCountdownShows) {
    // The two numbers are callback ids. Both are answered by the end, and the second answer, for
    // id 2, carries the outcome of the video.
    desktop.Call("showVideoAds", {std::string("Default"), int32_t{1}, int32_t{2}});
    Frame();
    ASSERT_TRUE(d.IsShown("House Ad")) << d.Dump();
    EXPECT_EQ(d.TextOf("House Ad/Countdown"), "Reward in 15 s");
    // The short first frame still shows 15. Five more seconds bring it to 10, well before the
    // reward is due.
    Frame(5);
    EXPECT_EQ(d.TextOf("House Ad/Countdown"), "Reward in 10 s");
    ASSERT_TRUE(d.Tap("House Ad/Close"));
    Frame();
    Frame();
    EXPECT_FALSE(d.Exists("House Ad"));
    ASSERT_EQ(heard.answers.size(), 2u);
    EXPECT_EQ(heard.answers[1].first, 2);
    // The default is true, so an answer without a Status fails here as well as one that grants the
    // reward.
    EXPECT_FALSE((*JObject::OptParse(heard.answers[1].second))["Status"]->OptBool(true));
}

TEST_F(DesktopOverlayTest, TheTestPaymentWaitsForTheTapAndCancelPaysNothing) {
    desktop.Call("order", {std::string(R"({"orderId":"o-1","name":"60 Diamonds","usPrice":"0.99"})"), int32_t{7}});
    Frame();
    ASSERT_TRUE(d.IsShown("Test Payment/Panel")) << d.Dump();
    EXPECT_EQ(d.TextOf("Test Payment/Panel/Title"), "TEST PAYMENT");
    EXPECT_EQ(d.TextOf("Test Payment/Panel/Item"), "60 Diamonds   US$ 0.99");
    // Half a minute without a tap must neither pay nor cancel, so no answer may have come yet.
    Frame(30);
    EXPECT_TRUE(heard.answers.empty());
    ASSERT_TRUE(d.Tap("Test Payment/Panel/Cancel"));
    Frame();
    Frame();
    EXPECT_FALSE(d.Exists("Test Payment"));
    ASSERT_EQ(heard.answers.size(), 1u);
    // Cancelling still answers the order's id 7, with empty content, so the caller is not left
    // waiting.
    EXPECT_EQ(heard.answers[0], std::make_pair(int32_t{7}, std::string()));
}

TEST_F(DesktopOverlayTest, NoticesShowForAWhile) {
    desktop.Call("share", {std::string("Room 1234"), std::string(), std::string()});
    Frame();
    ASSERT_TRUE(d.IsShown("Notice"));
    EXPECT_EQ(d.TextOf("Notice/Label"), "Share: Room 1234");
    // The notice has to be gone after 3.1 seconds and one more short frame.
    Frame(3.1);
    Frame();
    EXPECT_FALSE(d.Exists("Notice"));
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

TEST_F(DesktopOverlayTest, TheBannerTakesAStripOfItsOwnAndGivesItBack) {
    // Read before the banner appears, because the reserved strip shrinks the safe area.
    const float fullHeight = d.GetEngine().Screen().safeArea.height;
    desktop.Call("showBannerAds", {std::string("")});
    Frame();
    ASSERT_TRUE(d.IsShown("Banner Ad")) << d.Dump();
    const float strip = d.GetEngine().ReservedBottom();
    EXPECT_GT(strip, 0);
    EXPECT_FLOAT_EQ(d.GetEngine().Screen().safeArea.height, fullHeight - strip);
    // The strip lies under the safe area, not over the game.
    std::optional<Vector2> centre = d.ScreenPointOf("Banner Ad");
    ASSERT_TRUE(centre);
    // Screen y grows downwards in a window 960 high, so a strip of 100 would have its centre at
    // 910.
    EXPECT_NEAR(centre->y, 960 - strip / 2, 1);
    desktop.Call("hideBannerAds", {});
    Frame();
    EXPECT_FALSE(d.IsShown("Banner Ad"));
    EXPECT_FLOAT_EQ(d.GetEngine().ReservedBottom(), 0);
    EXPECT_FLOAT_EQ(d.GetEngine().Screen().safeArea.height, fullHeight);
}

}  // namespace
}  // namespace ludo
