// The local player: what is kept in the encrypted settings, and the balances the server's answers
// overwrite (the server side is scripted here, so every kind of answer can be given).
#include <gtest/gtest.h>

#include "economy/player/PlayerModule.h"
#include "foundation/config/Defines.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "online/TestWsServer.h"
#include "online/protocol/Envelope.h"
#include "online/session/SessionHarness.h"

namespace ludo::testing {
namespace {

// Stands in for the program's side of the player module and writes what it is told into one list,
// so a test compares the order of calls as well as their presence. Text gives the key back, so
// expected texts are keys, as in "alert REMOVE_AD_SUCCEED". Text and BoardPlaysLocalAi are
// questions and leave no entry.
struct RecordingServices : PlayerServices {
    std::vector<std::string> calls;
    JObjectPtr videoAnswer;
    bool localAi = false;
    std::string Text(std::string_view key) override { return std::string(key); }
    void Alert(const std::string& text) override { calls.push_back("alert " + text); }
    void RefreshMoney() override { calls.push_back("money"); }
    void RefreshMainMenu() override { calls.push_back("menu"); }
    // Start and finish both run before this returns, so whatever WatchAD reports is known as soon
    // as WatchAD itself returns, with no frames to pump.
    void ShowVideo(const std::string& placement, std::function<void()> start,
                   std::function<void(JObjectPtr)> finish) override {
        calls.push_back("video " + placement);
        start();
        finish(videoAnswer);
    }
    void VideoPlayStart() override { calls.push_back("music off"); }
    void VideoPlayCancel() override { calls.push_back("music on"); }
    void Stat(const std::string& name) override { calls.push_back("stat " + name); }
    bool BoardPlaysLocalAi() override { return localAi; }
};

// The preferences are static and shared by the whole process, so each test points them at its own
// temporary directory and TearDown points them away again while that directory object still
// exists.
class PlayerModuleTest : public ::testing::Test {
protected:
    LogCapture log;
    TempDir dir;
    void SetUp() override { PlayerPrefs::SetDataDir(dir / "data"); }
    void TearDown() override { PlayerPrefs::SetDataDir(""); }

    // Reads through a fresh PlayerModule, so the result can only come from the store. With nullopt
    // the store is left as the caller prepared it, which the undecryptable profile below depends
    // on.
    static PlayerInfo ReadBack(const std::optional<std::string>& stored) {
        if (stored) PlayerPrefsAES::SetString(Defines::SettingPlayerInfo, *stored);
        PlayerModule player;
        player.ReadMyInfo();
        return player.Me();
    }
};

TEST_F(PlayerModuleTest, AStoredProfileIsReadLenientlyAndWrittenBack) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        int id;
        const char* playerName;
        int avatar, exp, country;
    };
    for (const Case& c : {
             Case{"nothing stored", std::nullopt, -1, "MOD_PLAYER_READ_MINE", 2, 0, 0},
             Case{"a whole profile", R"({"id":7,"name":"Ann","avatar":5,"exp":120,"country":44,"vip":true})", 7, "Ann",
                  5, 120, 44},
             Case{"a picture link", R"({"id":7,"avatar":"https://pics.example/a.png"})", 7, "MOD_PLAYER_READ_MINE", 2,
                  0, 0},
             Case{"not JSON", "{\"id\":", -1, "MOD_PLAYER_READ_MINE", 2, 0, 0},
             Case{"not an object", "[1,2]", -1, "MOD_PLAYER_READ_MINE", 2, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one data directory and each read writes a profile back. Without this, a
        // case with nothing stored would find the profile of whichever case ran before it.
        PlayerPrefs::DeleteAll();
        PlayerInfo me = ReadBack(c.stored);
        EXPECT_EQ(me.ID, c.id);
        EXPECT_EQ(me.Name, c.playerName);
        // Avatar is a JSON token that can hold a number or a link. A link read from the store
        // gives way to 2, while one from a login answer is kept, as PlayerAnswersTest checks.
        EXPECT_EQ(me.Avatar->AsInt(), c.avatar);
        EXPECT_EQ(me.Exp, c.exp);
        EXPECT_EQ(me.Country, c.country);
        EXPECT_FALSE(me.IsVIP);  // only ever from the server
        // What was read is stored again, in the record's own form.
        JObjectPtr again = JObject::Parse(PlayerPrefsAES::GetString(Defines::SettingPlayerInfo, ""));
        // Holds for the broken texts too: after the text cut off at "id", the store holds a proper
        // record with id -1 and avatar 2.
        EXPECT_EQ(JTokenPtr(again)["id"]->AsInt(), c.id);
        EXPECT_EQ(JTokenPtr(again)["avatar"]->AsInt(), c.avatar);
    }
}

TEST_F(PlayerModuleTest, AStoredProfileThatNoLongerDecryptsGivesTheDefaults) {
    // Written through the plain preferences under the name the encrypted ones use, so the
    // encrypted read finds an entry it cannot decode instead of finding none.
    PlayerPrefs::SetString(PlayerPrefsAES::StoredKey(Defines::SettingPlayerInfo), "not base64 !!!");
    PlayerInfo me = ReadBack(std::nullopt);
    EXPECT_EQ(me.ID, -1);
    EXPECT_TRUE(log.ContainsError("PlayerInfo"));
}

TEST_F(PlayerModuleTest, BalancesAndStampsLiveEncryptedInTheStoreOnly) {
    PlayerModule player;
    EXPECT_EQ(PlayerModule::Coin(), 0);
    EXPECT_EQ(PlayerModule::Diamond(), 0);
    // Set on an object but read back through static getters: the value travels through the store,
    // not through a field of this player.
    player.SetCoin(1234);
    player.SetDiamond(-5);
    EXPECT_EQ(PlayerModule::Coin(), 1234);
    // A negative total is kept as given; the check against going below zero belongs to
    // ChangeDiamonds, not to the setter.
    EXPECT_EQ(PlayerModule::Diamond(), -5);
    EXPECT_NE(PlayerPrefs::GetString(PlayerPrefsAES::StoredKey(Defines::PlayerCoins)), "1234");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerModule::Coin(), 1234);

    // A missing or unreadable video stamp makes the free video due at once.
    EXPECT_EQ(PlayerModule::LastWatchADTimeStamp(), 0);
    // This text encrypts and decrypts without trouble and fails only as a number, a different path
    // from an entry that is absent.
    PlayerPrefsAES::SetString(Defines::LastWatchADTime, "abc");
    EXPECT_EQ(PlayerModule::LastWatchADTimeStamp(), 0);
    // Larger than 2147483647, so a stamp cut to 32 bits anywhere on the way would come back
    // different.
    PlayerModule::SetLastWatchADTimeStamp(1700000000123);
    EXPECT_EQ(PlayerPrefsAES::GetString(Defines::LastWatchADTime, ""), "1700000000123");
    EXPECT_EQ(PlayerModule::LastWatchADTimeStamp(), 1700000000123);
    EXPECT_EQ(PlayerModule::TodayCoinReward(), 0);
    PlayerModule::SetTodayCoinReward(1700000000);
    EXPECT_EQ(PlayerModule::TodayCoinReward(), 1700000000);
}

TEST_F(PlayerModuleTest, ARewardedVideoPausesTheMusicAndTellsWhetherItWasWatched) {
    struct Case {
        const char* name;
        const char* answer;  // nullptr: no answer object
        bool localAi;
        bool earned;
        bool counted;
    };
    for (const Case& c : {
             Case{"watched", R"({"Status":true})", false, true, true},
             Case{"closed early", R"({"Status":false})", false, false, true},
             Case{"no status", R"({})", false, false, true},
             Case{"no answer", nullptr, false, false, true},
             Case{"during a game against the computer", R"({"Status":true})", true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        RecordingServices services;
        services.videoAnswer = c.answer ? JObject::Parse(c.answer) : nullptr;
        services.localAi = c.localAi;
        PlayerModule player;
        player.SetServices(&services);
        // Empty until the callback runs, so a callback that never came is not mistaken for one
        // that said false.
        std::optional<bool> earned;
        player.WatchAD([&](bool e) { earned = e; });
        EXPECT_EQ(earned, c.earned);
        // The music must come back in every case, even with no answer object, or it would stay off
        // after a failed video.
        std::vector<std::string> expected = {"video Default", "music off", "music on"};
        // During a game against the computer the reward is still earned, but the view is not
        // counted.
        if (c.counted) expected.push_back("stat 观看广告");
        EXPECT_EQ(services.calls, expected);
    }
}

// 15 - 20 would leave -5, so the callback gets false at once and the 15 stay. This player has no
// session, and none is needed for the refusal. Reaching exactly zero is allowed, as the table in
// PlayerAnswersTest shows.
TEST_F(PlayerModuleTest, DiamondsThatWouldGoNegativeAreRefusedWithoutARequest) {
    PlayerModule player;
    player.SetDiamond(15);
    std::optional<bool> ok;
    player.ChangeDiamonds(-20, [&](bool r) { ok = r; });
    EXPECT_EQ(ok, false);
    EXPECT_EQ(PlayerModule::Diamond(), 15);
}

// The player module over a session logged in to a scripted server.
class PlayerAnswersTest : public PlayerModuleTest {
protected:
    test::TestWsServer server;
    SessionHost app;
    RecordingServices services;

    void SetUp() override {
        PlayerModuleTest::SetUp();
        // Pings are answered here with their own payload; for other messages nullopt sends
        // nothing, and the test replies by hand through Answer.
        server.SetAutoReply([](const std::string& text) -> std::optional<std::string> {
            auto m = Envelope::Parse(text);
            if (m && m->Kind == "Ping") return Envelope::Pong(JTokenPtr(m->Body)["P"]);
            return std::nullopt;
        });
        // The data directory is set before the client starts, and the services are attached before
        // the login is answered. Every test then begins with 100 coins and 3 diamonds.
        app.Start(server.Url());
        app.player->SetServices(&services);
        LogIn(100, 3);
    }
    // The reverse of SetUp: the client stops while its data directory is still the test's own.
    void TearDown() override {
        app.Stop();
        PlayerModuleTest::TearDown();
    }

    // The next request the client sends, its frames run meanwhile.
    JObjectPtr NextRequest() {
        // Client and test share this thread, so the wait for the server is cut into short polls
        // between frames. The result is null when the pump gives up or the text is no envelope;
        // callers assert on it before use.
        std::optional<test::TestWsServer::Received> got;
        app.Pump([&] { return (got = server.Next(0.002)).has_value(); });
        if (!got) return nullptr;
        auto m = Envelope::Parse(got->text);
        return m ? m->Body : nullptr;
    }
    // The request's ID ties the reply to its callback. The handshake count serves as the
    // connection number, so after a reconnect the reply goes to the newest connection.
    void Answer(const JObjectPtr& req, const std::optional<std::string>& error, const JTokenPtr& ret) {
        server.Send(server.Handshakes(), Envelope::Resp(JTokenPtr(req)["ID"]->AsInt(), error, ret));
    }
    // Takes the next request to be the client's login, so call it right after connecting, before
    // the test makes the client send anything else.
    void LogIn(int coin, int diamond) {
        JObjectPtr req = NextRequest();
        ASSERT_TRUE(req);
        JObjectPtr r = JObject::New();
        r->Add("token", "t-1");
        r->Add("coin", coin);
        r->Add("diamond", diamond);
        r->Add("id", 42);
        r->Add("name", "Ann");
        r->Add("avatar", "https://pics.example/a.png");
        r->Add("exp", 10);
        Answer(req, std::nullopt, r);
        ASSERT_TRUE(app.Pump([&] { return app.net->IsLogin(); }));
    }
};

TEST_F(PlayerAnswersTest, EveryAnswerOverwritesTheBalanceWithTheServersTotal) {
    EXPECT_EQ(PlayerModule::Coin(), 100);
    EXPECT_EQ(PlayerModule::Diamond(), 3);
    EXPECT_EQ(app.player->Me().Avatar->AsString(), "https://pics.example/a.png");

    struct Case {
        const char* name;
        bool coins;
        int change;
        std::optional<std::string> error;
        JTokenPtr ret;
        // The cases run in order on one balance: the 7 coins left by the first are what the two
        // failed ones must leave alone, and the 0 diamonds of the fourth are what the fifth must
        // keep.
        int after;
        bool called;
    };
    for (const Case& c : {
             // Spending more coins than held is the server's to refuse, not the client's.
             Case{"coins spent beyond the balance", true, -1000, std::nullopt, JToken::Create(7), 7, true},
             Case{"coins refused", true, 5, std::string("no"), nullptr, 7, false},
             Case{"coins answered with no number", true, 5, std::nullopt, JToken::Create("lots"), 7, false},
             Case{"every diamond spent", false, -3, std::nullopt, JToken::Create(0), 0, true},
             Case{"diamonds refused", false, 1, std::string("no"), nullptr, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        // For diamonds this holds the callback's verdict, so false covers both a callback given
        // false and one that never ran.
        bool called = false;
        if (c.coins)
            app.player->ChangeCoins(c.change, [&] { called = true; });
        else
            app.player->ChangeDiamonds(c.change, [&](bool ok) { called = ok; });
        JObjectPtr req = NextRequest();
        ASSERT_TRUE(req);
        JTokenPtr r = req;
        EXPECT_EQ(r["A"]->AsString(), c.coins ? "User.ChangeCoins" : "User.ChangeDiamonds");
        // The request carries the change and the answer carries the total: -1000 is sent while 100
        // are held, 7 comes back, and the balance is 7.
        EXPECT_EQ(r["P"][c.coins ? "coin" : "diamond"]->AsInt(), c.change);
        Answer(req, c.error, c.ret);
        // A fixed stretch of frames, because the failed cases offer no event to wait for.
        app.PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(c.coins ? PlayerModule::Coin() : PlayerModule::Diamond(), c.after);
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(services.calls, c.called ? std::vector<std::string>{"money"} : std::vector<std::string>{});
    }
    // The next login answer overwrites them again.
    app.net->Ws->Close();
    // Reconnecting makes the client send its login again by itself, and LogIn answers that
    // request.
    app.net->Ws->Connect();
    LogIn(55, 9);
    EXPECT_EQ(PlayerModule::Coin(), 55);
    EXPECT_EQ(PlayerModule::Diamond(), 9);
}

TEST_F(PlayerAnswersTest, RemovingTheAdvertisementsMakesThePlayerVip) {
    // The login in SetUp may have saved the profile already, so only the difference is checked.
    int saves = app.profileSaves;
    bool done = false;
    app.player->RemoveAD([&] { done = true; });
    JObjectPtr req = NextRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(JTokenPtr(req)["A"]->AsString(), "User.RemoveAD");
    Answer(req, std::nullopt, nullptr);
    ASSERT_TRUE(app.Pump([&] { return done; }));
    EXPECT_TRUE(app.player->Me().IsVIP);
    EXPECT_EQ(app.profileSaves, saves + 1);
    // The list is not cleared after SetUp, so this also requires that the login left no entries in
    // it.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"stat 购买去广告", "alert REMOVE_AD_SUCCEED", "menu"}));
    // Not read back at the next start: only the server says so.
    PlayerModule again;
    again.ReadMyInfo();
    EXPECT_FALSE(again.Me().IsVIP);
}

TEST_F(PlayerAnswersTest, ADelayedCallbackWaitsForTheSession) {
    app.net->Ws->Close();  // offline now
    int calls = 0;
    app.player->DelayCallback([&] { ++calls; });
    app.PumpFor(std::chrono::milliseconds(400));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains("Wait For ReConnect"));
    app.net->Ws->Connect();
    LogIn(1, 1);
    ASSERT_TRUE(app.Pump([&] { return calls == 1; }));
    // More frames after the first call, to catch a callback that would fire again.
    app.PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("Connect CallBack"));
}

}  // namespace
}  // namespace ludo::testing
