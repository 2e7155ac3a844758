// Rewards of the service platform reach the game server's ledger only as grants the platform signed:
// the real service actions hand them out, the client carries them to "User.RedeemGrant".
#include "ServerHarness.h"

#include "server/services/core/ServiceApi.h"
#include "server/services/grant/RewardGrant.h"

namespace ludo::testing {
namespace {

// These tests run a game server and the reward platform in one process, on one manual clock and
// with one shared secret, and carry signed grants between them by hand. A grant comes out of a
// platform action as JSON, goes to the game server in a client request, and the result is read
// from the answer and from storage. The cases cover replays, a server restart, altered or expired
// grants, a server without a secret, and a paid order fetched twice before it is acknowledged.
constexpr const char* kSecret = "shared-grant-secret-0123";

ServerConfig GrantConfig(std::string secret = kSecret) {
    ServerConfig c = Harness::TestConfig();
    c.grantSecret = std::move(secret);
    return c;
}

class RewardGrantTest : public ::testing::Test {
protected:
    // Declaration order matters from here down: the store opens a file inside servicesDir, MakeApi
    // dereferences the store, and the client opens its connection on h. Destruction runs in
    // reverse, so the api goes before the store and the store before its directory.
    Harness h{GrantConfig()};
    TempDir servicesDir;
    std::unique_ptr<services::ServiceStore> store = std::make_unique<services::ServiceStore>(servicesDir / "services.db");
    std::unique_ptr<services::ServiceApi> api = MakeApi();
    TestClient player{h};

    std::unique_ptr<services::ServiceApi> MakeApi() {
        services::ServiceApi::Settings s;
        s.products = JArray::Parse(R"([{"id":1,"payload":[["diamond",60],["noads",1]],"usPrice":0.99,"cnPrice":6}])");
        // The platform reads the same manual clock that h.Advance moves, so signing time and
        // expiry check stay in step. The lambda holds the fixture, which outlives the api.
        s.now = [this] { return h.unix.NowSeconds(); };
        s.grantSecret = kSecret;
        return std::make_unique<services::ServiceApi>(*store, s);
    }
    void SetUp() override {
        ASSERT_TRUE(TestClient::Ok(player.LoginGuest()));
        store->AddCode("GIFT", 500, 20);
    }

    JTokenPtr Service(const std::string& action, const JObjectPtr& p) {
        JObjectPtr answer = JObject::Parse(api->Handle({action, p->ToString()}));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return one. A refused action is recorded as a failure and the test runs on.
        EXPECT_FALSE(answer->ContainsKey("E")) << action << ": " << answer->ToString();
        return (*answer)["P"];
    }
    JObjectPtr Who() const {
        JObjectPtr p = JObject::New();
        p->Add("appId", "APP");
        p->Add("udid", "dev");
        // Grants are bound to this account, sent as text. It is read on each call, so the player
        // must have logged in first, which SetUp ensures.
        p->Add("uid", std::to_string(player.Account()));
        return p;
    }
    // The grant "Client.UseRedeemCode" hands out, as the client finds it: the entry named "grant".
    JTokenPtr UseCode(const std::string& code) {
        JObjectPtr p = Who();
        p->Add("code", code);
        JArrayPtr rewards = Service("Client.UseRedeemCode", p)->AsArray();
        // Each reward is a pair of name and value, so the name is at index 0 and the grant itself
        // at index 1.
        for (const JTokenPtr& reward : *rewards)
            if ((*reward)[0]->OptString() == "grant") return (*reward)[1];
        ADD_FAILURE() << "no grant";
        return JObject::New();
    }
    // The client is a parameter so that the same grant can be presented by another account or over
    // a later connection.
    JObjectPtr Redeem(TestClient& c, const JTokenPtr& grant) {
        JObjectPtr p = JObject::New();
        p->Add("grant", grant);
        return c.Req(Actions::UserRedeemGrant, p);
    }
    // Reads the account from storage rather than trusting the server's answer. An unknown account
    // gives a default Balance.
    Balance Stored(int64_t account) {
        auto rec = h.storage->Load(account);
        return rec ? Balance{rec->coin, rec->diamond} : Balance{};
    }
};

TEST_F(RewardGrantTest, ACodePaysOnceThroughTheLedgerWhateverIsReplayed) {
    const Balance before = Stored(player.Account());
    JTokenPtr grant = UseCode("GIFT");
    JObjectPtr first = Redeem(player, grant);
    ASSERT_TRUE(TestClient::Ok(first)) << first->ToString();
    // The fallback is the wrong value on purpose: false where true is expected, and true in the
    // replay checks below, so a missing field fails the test instead of passing it.
    EXPECT_TRUE(first["P"]["credited"]->OptBool(false));
    EXPECT_EQ(first["P"]["coin"]->OptLong(0), before.coin + 500);
    EXPECT_EQ(first["P"]["diamond"]->OptLong(0), before.diamond + 20);

    // The same grant again, the code used again (the platform hands out the same grant), and both after
    // the game server restarted: each succeeds and pays nothing.
    JObjectPtr replay = Redeem(player, grant);
    EXPECT_TRUE(TestClient::Ok(replay));
    EXPECT_FALSE(replay["P"]["credited"]->OptBool(true));
    EXPECT_FALSE(Redeem(player, UseCode("GIFT"))["P"]["credited"]->OptBool(true));
    // The server refers to the storage, so it goes first. OpenStorage then reopens the same
    // database file, which leaves the file as the new server's source for what was already paid.
    h.server.reset();
    h.storage.reset();
    h.OpenStorage();
    h.server = std::make_unique<GameServer>(h.config, *h.storage, h.texts, h.net);
    // The old connection was opened on the server that is gone, so a new client logs in with the
    // account and token the first one still remembers.
    TestClient again(h);
    ASSERT_TRUE(TestClient::Ok(again.Reconnect(player.Account(), player.Token())));
    JObjectPtr late = Redeem(again, grant);
    EXPECT_FALSE(late["P"]["credited"]->OptBool(true)) << late->ToString();
    EXPECT_EQ(late["P"]["coin"]->OptLong(0), before.coin + 500);

    EXPECT_EQ(Stored(player.Account()).coin, before.coin + 500);
    EXPECT_EQ(Stored(player.Account()).diamond, before.diamond + 20);
    int rewards = 0;
    // Each comparison adds 0 or 1. Four redemptions succeeded above, yet only one may have left a
    // reward row.
    for (const LedgerRow& row : h.storage->LedgerOf(player.Account())) rewards += row.reason == "reward";
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

// The genuine grant is refused here only for its bearer or its age and is never paid before the
// last step. That final payment therefore also shows that no refused attempt used it up.
TEST_F(RewardGrantTest, ForgedOrForeignGrantsPayNothing) {
    TestClient other(h);
    ASSERT_TRUE(TestClient::Ok(other.LoginGuest()));
    const RewardGrant real = *RewardGrant::FromJson(UseCode("GIFT"));
    // Changes a field but keeps the old mac, so the two no longer match.
    auto edited = [&](auto change) {
        RewardGrant g = real;
        change(g);
        return JTokenPtr(g.ToJson());
    };
    // Signs after the change, so the mac fits the new fields and only the secret is wrong.
    auto resigned = [&](auto change, std::string secret) {
        RewardGrant g = real;
        change(g);
        g.Sign(secret);
        return JTokenPtr(g.ToJson());
    };
    JObjectPtr noMac = real.ToJson();
    noMac->Remove("mac");
    JObjectPtr textAmount = real.ToJson();
    textAmount->Remove("coins");
    // The amount is the same 500 as in the genuine grant; only its type differs.
    textAmount->Add("coins", "500");
    struct Case {
        const char* name;
        JTokenPtr grant;
        std::string_view error;
    };
    const Case cases[] = {
        {"coins raised", edited([](RewardGrant& g) { g.coins = 50000; }), Err::BadGrant},
        {"diamonds raised", edited([](RewardGrant& g) { g.diamonds = 2000; }), Err::BadGrant},
        {"another grant id", edited([](RewardGrant& g) { g.id = "ffffffffffffffffffffffffffffffff"; }), Err::BadGrant},
        {"expiry moved", edited([](RewardGrant& g) { g.expiry += 86400 * 365; }), Err::BadGrant},
        {"mac of another grant", edited([](RewardGrant& g) { g.mac = std::string(64, 'a'); }), Err::BadGrant},
        {"signed with another secret", resigned([](RewardGrant& g) { g.coins = 50000; }, "not-the-shared-secret"),
         Err::BadGrant},
        {"mac not hex", edited([](RewardGrant& g) { g.mac = std::string(64, 'z'); }), Err::BadGrant},
        {"no mac", noMac, Err::BadGrant},
        {"amount as text", textAmount, Err::BadGrant},
        {"not an object", JToken::Create(std::string("grant")), Err::BadGrant},
        {"no grant", nullptr, Err::BadGrant},
    };
    const Balance before = Stored(player.Account());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JObjectPtr p = JObject::New();
        // The null case leaves the key out of the request altogether.
        if (c.grant) p->Add("grant", c.grant);
        JObjectPtr answer = player.Req(Actions::UserRedeemGrant, p);
        // The answer carries the text shown to the player, not the error code, so the code is
        // looked up in the same texts.
        EXPECT_EQ(TestClient::Error(answer), h.texts.Error(c.error));
    }
    const Balance otherBefore = Stored(other.Account());
    EXPECT_EQ(TestClient::Error(Redeem(other, real.ToJson())), h.texts.Error(Err::BadGrant))
        << "a grant signed for one account pays no other";
    h.Advance(RewardGrant::Lifetime + 1);
    EXPECT_EQ(TestClient::Error(Redeem(player, real.ToJson())), h.texts.Error(Err::GrantExpired));
    EXPECT_EQ(Stored(player.Account()).coin, before.coin);
    EXPECT_EQ(Stored(player.Account()).diamond, before.diamond);
    EXPECT_EQ(Stored(other.Account()).coin, otherBefore.coin);

    // Asked again, the platform signs the same grant afresh, and it still pays.
    EXPECT_TRUE(Redeem(player, UseCode("GIFT"))["P"]["credited"]->OptBool(false));
}

TEST(RewardGrantOffTest, AGameServerWithoutTheSecretRefusesEveryGrant) {
    Harness h;  // no grant secret
    TestClient player(h);
    ASSERT_TRUE(TestClient::Ok(player.LoginGuest()));
    // The expiry lies a minute ahead, so age cannot be the reason for the refusal.
    RewardGrant g{"0123456789abcdef0123456789abcdef", player.Account(), 500, 0, h.unix.NowSeconds() + 60, {}};
    g.Sign("");
    JObjectPtr p = JObject::New();
    p->Add("grant", JTokenPtr(g.ToJson()));
    EXPECT_EQ(TestClient::Error(player.Req(Actions::UserRedeemGrant, p)), h.texts.Error(Err::GrantsOff));
    // Without a login the answer is NotLoggedIn even though grants are off, so the login check
    // comes first.
    TestClient stranger(h);
    EXPECT_EQ(TestClient::Error(stranger.Req(Actions::UserRedeemGrant, p)), h.texts.Error(Err::NotLoggedIn));
}

// A paid order's diamonds land in the ledger once, also when the client restarts after the game server
// credited them but before it acknowledged the order to the platform.
TEST_F(RewardGrantTest, APaidOrderIsCreditedOnceAcrossAClientRestart) {
    JObjectPtr create = Who();
    create->Add("id", 1);
    // Two units of a product with 60 diamonds each: the grant must pay 2 x 60 = 120, as checked at
    // the end.
    create->Add("count", 2);
    std::string orderId = (*Service("Order.CreateOrder", create))["orderId"]->OptString();
    JObjectPtr confirm = JObject::New();
    confirm->Add("orderId", orderId);
    Service("Order.ConfirmTestPay", confirm);
    const Balance before = Stored(player.Account());

    JArrayPtr paid = Service("Order.GetPayResult", Who())->AsArray();
    ASSERT_EQ(paid->Count(), 1);
    EXPECT_TRUE(Redeem(player, (*paid)[0]["grant"])["P"]["credited"]->OptBool(false));
    // The client stops here; the next one logs in again and asks for paid orders.
    player.Disconnect();
    TestClient restarted(h);
    ASSERT_TRUE(TestClient::Ok(restarted.Reconnect(player.Account(), player.Token())));
    paid = Service("Order.GetPayResult", Who())->AsArray();
    // ASSERT, because the lines below index the first entry.
    ASSERT_EQ(paid->Count(), 1) << "not acknowledged yet";
    EXPECT_EQ((*paid)[0]["orderId"]->OptString(), orderId);
    // The payload lists one unit, 60 diamonds, although two were bought; the grant carries the
    // full 120.
    EXPECT_EQ((*paid)[0]["payload"]->ToString(), R"([["diamond",60],["noads",1]])") << "the client applies the rest";
    JObjectPtr again = Redeem(restarted, (*paid)[0]["grant"]);
    ASSERT_TRUE(TestClient::Ok(again));
    EXPECT_FALSE(again["P"]["credited"]->OptBool(true));
    JObjectPtr ack = Who();
    JArrayPtr ids = JArray::New();
    ids->Add(JToken::Create(orderId));
    ack->Add("orderIds", ids);
    // Acknowledging is what takes the order off the paid list; redeeming its grant did not, as the
    // second query showed.
    EXPECT_EQ((*Service("Order.Delivered", ack))["delivered"]->OptInt(0), 1);
    EXPECT_EQ(Service("Order.GetPayResult", Who())->ToString(), "[]");
    EXPECT_EQ(Stored(player.Account()).diamond, before.diamond + 120);
    EXPECT_EQ(Stored(player.Account()).coin, before.coin);
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
}

}  // namespace
}  // namespace ludo::testing
