/*
 * Checks the bridge to the native layer from the inside out: NativeDelegate's callback ids and
 * event lists, then NativeModule's calls, then AdsModule on top of it. For the module tests a
 * RecordingPlugin takes the place of the native side. It writes each call's name and arguments
 * into the fixture and hands over the receiver, through which a test plays the native answer by
 * passing a callback id back. Nothing answers by itself, so a callback stays pending until the
 * test sends its answer.
 */
#include "platform/native/NativeDelegate.h"
#include "platform/native/NativeModule.h"

#include "platform/ads/AdsModule.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/config/PackageAssets.h"
#include "foundation/core/TempDir.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

TEST(NativeDelegateTest, CallbackIdsStartAtOneAndAnswerOnce) {
    NativeDelegate d;
    // A missing callback gets -1 and uses up no id, so the first real one below is still 1.
    EXPECT_EQ(d.WrapCallback(nullptr), -1);
    int calls = 0;
    JObjectPtr got;
    int32_t first = d.WrapCallback([&](const JObjectPtr& o) { ++calls, got = o; });
    // Adds 10 instead of 1, so an answer routed to the wrong callback would show in the total.
    int32_t second = d.WrapCallback([&](const JObjectPtr&) { calls += 10; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Neither -1 nor an id that was never given out may reach a callback or fail.
    d.OnCallback(-1, "{}");
    d.OnCallback(7, "{}");
    d.OnCallback(first, R"({"a":1})");
    // The id was used up by the first answer, so this one is dropped: calls stays 1 and the kept
    // object still holds 1, not 2.
    d.OnCallback(first, R"({"a":2})");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["a"]->OptInt(0), 1);
    EXPECT_EQ(d.WrapCallback([](const JObjectPtr&) {}), 3) << "ids are never reused";
}

TEST(NativeDelegateTest, ContentThatIsNoObjectArrivesEmpty) {
    for (const char* content : {"null", "", "[1,2]", "{bad", "\"text\"", "42"}) {
        SCOPED_TRACE(content);
        NativeDelegate d;
        bool called = false;
        // Starts as a real object, so the null checked below must have come from the callback.
        JObjectPtr got = JObject::New();
        d.OnCallback(d.WrapCallback([&](const JObjectPtr& o) { called = true, got = o; }), content);
        EXPECT_TRUE(called);
        EXPECT_FALSE(got);
    }
}

TEST(NativeDelegateTest, EventListsKeepOrderDuplicatesAndRemoveTheLast) {
    NativeDelegate d;
    std::string seen;
    int owner = 0;
    auto listener = [&](std::string key, char mark) {
        // Writes the listener's mark for an object and a dash for null, so one string shows who
        // ran, in what order and with what content.
        return NativeListener{&owner, key, [&seen, mark](const JObjectPtr& o) { seen += o ? mark : '-'; }};
    };
    d.RegisterEvent("User.Logout", listener("a", 'a'));
    d.RegisterEvent("User.Logout", listener("b", 'b'));
    d.RegisterEvent("User.Logout", listener("a", 'A'));
    d.OnEvent("User.Logout", "{}");
    EXPECT_EQ(seen, "abA");
    // Carries a different function but the same owner and key, so removal has to match on those
    // two. Of three registrations one goes and two dashes remain.
    d.RemoveEvent("User.Logout", listener("a", '?'));
    d.RemoveEvent("Unknown", listener("a", '?'));
    seen.clear();
    d.OnEvent("User.Logout", "not json");
    EXPECT_EQ(seen, "--") << "the last equal registration went; content that is no object is empty";
    d.OnEvent("Nobody.Listens", "{}");
}

TEST(NativeDelegateTest, AThrowingListenerIsLoggedAndTheOthersRun) {
    LogCapture log;
    NativeDelegate d;
    int calls = 0;
    // Registered first, so the counting listener runs only if the exception is caught per listener
    // and not around the whole list.
    d.RegisterEvent("E", {nullptr, "throws", [](const JObjectPtr&) { throw std::runtime_error("listener bug"); }});
    d.RegisterEvent("E", {nullptr, "counts", [&](const JObjectPtr&) { ++calls; }});
    d.OnEvent("E", "{}");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.ContainsError("listener bug"));
}

// Records every call; answers getDeviceID with `deviceId`.
class RecordingPlugin : public NativePluginBase {
public:
    struct Seen {
        std::string method;
        NativeArgs args;
    };
    // These point into the fixture, because Install takes ownership of the plugin and the test
    // could not reach its members otherwise. The fixture must outlive the installed plugin.
    std::vector<Seen>* calls;
    std::string* deviceId;
    // Follows SetCallback: set once the module registers itself, and null again after the client
    // is destroyed.
    NativeReceiver** receiver;
    RecordingPlugin(std::vector<Seen>* c, std::string* id, NativeReceiver** r) : calls(c), deviceId(id), receiver(r) {}
    void SetCallback(NativeReceiver* r) override { *receiver = r; }
    NativeArg Call(std::string_view method, const NativeArgs& args) override {
        calls->push_back({std::string(method), args});
        if (method == "getDeviceID") return *deviceId;
        if (method == "isVideoAdsReady") return true;
        // Other methods get an empty string. Answers meant for callbacks never come from here; the
        // test sends them through the receiver.
        return std::string();
    }
};

class NativeModuleTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::vector<RecordingPlugin::Seen> calls;
    std::string deviceId = "device-1";
    NativeReceiver* receiver = nullptr;
    NativeModule* native = nullptr;

    void SetUp() override {
        testing::WriteFile(dir / "AESKey.json", R"({"key": "0123456789abcdefFEDCBA9876543210", "iv": "iv-sixteen-bytes"})");
        PackageAssets::SetRoot(dir.Path());
        PlayerPrefs::SetDataDir(dir / "data");
        // The cached id is static and would carry over from one test to the next, so it is cleared
        // here and in TearDown.
        NativeModule::_deviceID.clear();
        // The plugin has to be in place before the module is initialised, since Init already calls
        // into it.
        NativePluginBase::Install(std::make_unique<RecordingPlugin>(&calls, &deviceId, &receiver));
        Client::Create(std::make_unique<ClientConfig>());
        native = Client::Ins->AddModule<NativeModule>(ModuleSlot::Native);
    }
    void TearDown() override {
        // A test may have destroyed the client already. The plugin is removed after the client is
        // gone, and both go while the vectors the plugin writes to still exist.
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        NativePluginBase::Install(nullptr);
        NativeModule::_deviceID.clear();
        PlayerPrefs::SetDataDir("");
        PackageAssets::SetRoot("");
    }
    const RecordingPlugin::Seen& Last() { return calls.back(); }
};

TEST_F(NativeModuleTest, InitCompletesOnTheAnswerAndAppliesConfigAndLoginData) {
    bool done = false;
    native->Init([&] { done = true; });
    ASSERT_TRUE(receiver);
    ASSERT_EQ(Last().method, "init");
    // The callback id is the first argument of "init". Init is not complete when the call returns,
    // only when this id is answered.
    int32_t id = std::get<int32_t>(Last().args.at(0));
    EXPECT_FALSE(done);
    receiver->OnCallback(id, R"({"Config":{"SupportPay":true,"TypeName":"desk"},"LoginData":{"type":"x"}})");
    EXPECT_TRUE(done);
    EXPECT_TRUE(Client::Ins->Config->SupportPay);
    ASSERT_TRUE(native->LoginData);
    EXPECT_EQ((*native->LoginData)["type"]->OptString(), "x");
}

TEST_F(NativeModuleTest, InitWithoutLoginDataLeavesItEmpty) {
    native->Init([] {});
    receiver->OnCallback(std::get<int32_t>(Last().args.at(0)), "{}");
    EXPECT_FALSE(native->LoginData);
}

TEST_F(NativeModuleTest, CallsGoByNameWithPositionalArguments) {
    native->Init([] {});
    native->Login(nullptr, [](const JObjectPtr&) {});
    EXPECT_EQ(Last().method, "login");
    EXPECT_EQ(std::get<std::string>(Last().args.at(0)), "{}");
    // Ids count up over the module's calls: Init took 1, Login gets 2 and the video callback below
    // 3, while its missing second callback is sent as -1. A null login object goes out as "{}".
    EXPECT_EQ(std::get<int32_t>(Last().args.at(1)), 2);

    native->ShowVideoAds("Default", [](const JObjectPtr&) {}, nullptr);
    EXPECT_EQ(Last().method, "showVideoAds");
    EXPECT_EQ(std::get<std::string>(Last().args.at(0)), "Default");
    EXPECT_EQ(std::get<int32_t>(Last().args.at(1)), 3);
    EXPECT_EQ(std::get<int32_t>(Last().args.at(2)), -1);

    native->Vibrator(400, 3);
    EXPECT_EQ(Last().method, "vibrator");
    EXPECT_EQ(std::get<int32_t>(Last().args.at(0)), 400);
    native->LocalNotification("t", "m", 1'700'000'000'000LL, true);
    // A time of this size does not fit into 32 bits, so it has to travel as int64_t.
    EXPECT_EQ(std::get<int64_t>(Last().args.at(2)), 1'700'000'000'000LL);
    EXPECT_TRUE(std::get<bool>(Last().args.at(3)));
    native->ReportLeaderboard("board", 1234);
    // The score is passed as text, not as a number.
    EXPECT_EQ(std::get<std::string>(Last().args.at(1)), "1234");
    EXPECT_TRUE(native->IsVideoAdsReady("Default"));
    EXPECT_EQ(NativeModule::AdRect(0, 0.25f, 1, 0.125f), "0|0.25|1|0.125");
}

TEST_F(NativeModuleTest, DeviceIdFallsBackOnBlankAnswersAndNeverChanges) {
    // A blank answer counts as none: a 36-character id is made up and stored under "UDID".
    deviceId = "  ";
    std::string id = native->GetDeviceID();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(PlayerPrefsAES::GetString("UDID", ""), id);
    // Dropping the cache imitates a new start. The stored id must win over the plugin's answer,
    // even though that is usable now.
    NativeModule::_deviceID.clear();
    deviceId = "other";
    EXPECT_EQ(native->GetDeviceID(), id);

    // With nothing stored or cached the plugin's answer is used, without its blanks, inner ones
    // included: " ab cd " becomes "abcd".
    PlayerPrefsAES::SetString("UDID", "");
    NativeModule::_deviceID.clear();
    deviceId = " ab cd ";
    EXPECT_EQ(native->GetDeviceID(), "abcd");
}

TEST_F(NativeModuleTest, TvModeShowsAQrCodeInsteadOfAWebView) {
    std::string shown;
    NativeModule::ShowQRCode = [&](const std::string& url) { shown = url; };
    Client::Ins->Config->TVMode = true;
    native->OpenNativeView("https://example.org/page");
    EXPECT_EQ(shown, "https://example.org/page");
    // No test step has called the plugin before this, so an empty list proves that no web view was
    // opened.
    EXPECT_TRUE(calls.empty());
    Client::Ins->Config->TVMode = false;
    native->OpenNativeView("https://example.org/page");
    EXPECT_EQ(Last().method, "openWebView");
    // The hook is static and holds a reference to the local string, so it must not stay set after
    // the test.
    NativeModule::ShowQRCode = nullptr;
}

TEST_F(NativeModuleTest, AnswersPendingWhenTheHostWentAreDropped) {
    int calls = 0;
    native->Init([] {});
    native->Order(JObject::New(), [&](const JObjectPtr&) { ++calls; });
    // Here the id is the second argument, after the order itself. The local counter hides the
    // fixture's list of calls, but Last still reads the list.
    int32_t pending = std::get<int32_t>(Last().args.at(1));
    Client::Ins->Destroy();
    EXPECT_EQ(receiver, nullptr);
    Client::Create(std::make_unique<ClientConfig>());
    Client::Ins->AddModule<NativeModule>(ModuleSlot::Native)->Init([] {});
    ASSERT_TRUE(receiver);
    // The old id reaches the receiver of a new client; the callback belonged to the destroyed one
    // and must not run.
    receiver->OnCallback(pending, R"({"Status":true})");
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

// The advertising door on the recording layer, with the player's VIP flag in the test's hand.
class AdsModuleTest : public NativeModuleTest {
protected:
    bool vip = false;
    AdsModule* ads = nullptr;
    void SetUp() override {
        NativeModuleTest::SetUp();
        // The module gets a function and not a value, so a test can change vip later without
        // building the module again.
        ads = static_cast<AdsModule*>(Client::Ins->AddModule(ModuleSlot::Ads, std::make_unique<AdsModule>([this] { return vip; })));
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> m;
        for (const auto& c : calls) m.push_back(c.method);
        return m;
    }
};

TEST_F(AdsModuleTest, InitCallsBackBeforeTheNativeAdvertisingStarts) {
    std::vector<std::string> order;
    // The callback copies the methods recorded up to that moment; "initAds" must not be among them
    // yet.
    ads->Init([&] { order = Methods(); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(Methods(), std::vector<std::string>{"initAds"});
}

TEST_F(AdsModuleTest, InterstitialsAreDroppedForVipPlayersButBannersAreNot) {
    struct Case {
        const char* name;
        bool vip;
        std::vector<std::string> expected;
    } cases[] = {
        {"a player who pays nothing sees both", false, {"showInterAds", "showBannerAds", "hideBannerAds"}},
        {"a VIP player gets no interstitial and no callback", true, {"showBannerAds", "hideBannerAds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        vip = c.vip;
        bool called = false;
        ads->ShowInter("ExitGame", [&](const JObjectPtr&) { called = true; }, [&](const JObjectPtr&) { called = true; });
        ads->ShowBanner("");
        ads->HideBanner();
        EXPECT_EQ(Methods(), c.expected);
        // Holds for both players for different reasons: the VIP's request is dropped without
        // calling back, while the other one reaches the plugin, which never answers.
        EXPECT_FALSE(called);
        if (!c.vip) {
            EXPECT_EQ(std::get<std::string>(calls.front().args.at(0)), "ExitGame");
        }
    }
}

TEST_F(AdsModuleTest, VideosGoToTheNativeLayerWithTheirPlacement) {
    EXPECT_TRUE(ads->IsVideoReady(""));
    // The first callback may be null; the call still goes out with its placement.
    ads->ShowVideo("Default", nullptr, [](const JObjectPtr&) {});
    ASSERT_EQ(Last().method, "showVideoAds");
    EXPECT_EQ(std::get<std::string>(Last().args.at(0)), "Default");
    EXPECT_EQ(AdsModule::Get(), ads);
}

}  // namespace
}  // namespace ludo
