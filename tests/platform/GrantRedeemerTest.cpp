// The client's side of rewards from the service platform, against the real platform over HTTP and a
// real game server: amounts come only from signed grants, and paid orders stay until acknowledged.
#include "platform/service/GrantRedeemer.h"

#include "foundation/prefs/PlayerPrefs.h"
#include "platform/http/HttpManager.h"
#include "platform/service/ArdoCenter.h"
#include "server/ServerHarness.h"
#include "server/services/core/ServiceApi.h"
#include "server/services/http/ServiceHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ludo {
namespace {

// Given to both the service, which signs grants, and the game server, which checks them. With
// different values the game would refuse every grant.
constexpr const char* kSecret = "shared-grant-secret-0123";

// The application id and device id match those PayOneOrder sends, so the order it creates is the
// one this client finds later.
struct AppIdentity : ArdoConfig {
    std::string AppID() const override { return "0123456789ABCDEF0123456789ABCDEF"; }
    JObjectPtr DeviceInfo() const override { return JObject::New(); }
    std::string PkgType() const override { return "desktop"; }
    std::string PkgVersion() const override { return "1.0"; }
    std::string UDID() const override { return "device-1"; }
};

// Joins three parties: the game server that holds balances, the platform service that issues
// grants, and the redeemer that carries grants from one to the other. Member order matters,
// because the player needs the running game and the server needs the api and store.
class GrantRedeemerTest : public ::testing::Test {
protected:
    testing::Harness game{Config()};
    std::unique_ptr<testing::TestClient> player = std::make_unique<testing::TestClient>(game, "device-1");
    std::unique_ptr<services::ServiceStore> store;
    std::unique_ptr<services::ServiceApi> api;
    std::unique_ptr<services::ServiceHttpServer> server;
    // While true, the game side fails without being asked. The platform service keeps working,
    // which separates issuing a grant from crediting it.
    bool gameDown = false;
    std::unique_ptr<GrantRedeemer> redeemer = MakeRedeemer();

    // Static because it is called while the first member is being initialised, before the rest of
    // the fixture exists.
    static ServerConfig Config() {
        ServerConfig c = testing::Harness::TestConfig();
        c.grantSecret = kSecret;
        return c;
    }
    // Turns the test client's request into the callback form the redeemer expects: an E member
    // becomes the error, otherwise P is the result. The lambda looks up player and gameDown at
    // each call, so replacing the client or switching the flag takes effect at once.
    std::unique_ptr<GrantRedeemer> MakeRedeemer() {
        return std::make_unique<GrantRedeemer>(
            [this](const std::string& action, JObjectPtr p, GrantRedeemer::GameDone done) {
                if (gameDown) return done(std::string("connection lost"), nullptr);
                JObjectPtr answer = player->Req(action, p);
                if (answer->Find("E")) return done(answer["E"]->OptString(), nullptr);
                done(std::nullopt, answer["P"]);
            });
    }

    void SetUp() override {
        PlayerPrefs::SetDataDir(game.dir / "client");
        ArdoCenter::Reset();
        ASSERT_TRUE(testing::TestClient::Ok(player->LoginGuest()));
        store = std::make_unique<services::ServiceStore>(game.dir / "services.db");
        services::ServiceApi::Settings s;
        // One product whose payload is 60 diamonds and the pair [1001,1]. The game credits the
        // diamonds; the pair is handed back as goods for the client to apply.
        s.products = JArray::Parse(R"([{"id":1,"payload":[["diamond",60],[1001,1]],"usPrice":0.99,"cnPrice":6}])");
        s.grantSecret = kSecret;
        // Taken once from the game's clock, so both sides agree on the time when a signed grant is
        // checked.
        const int64_t now = game.unix.NowSeconds();
        s.now = [now] { return now; };
        api = std::make_unique<services::ServiceApi>(*store, s);
        server = std::make_unique<services::ServiceHttpServer>(*api, "127.0.0.1", 0);
        server->Start();
        ArdoCenter::BASE_URL = "http://127.0.0.1:" + std::to_string(server->Port());
        // Comes last because it needs the account number from the login above.
        SignIn();
    }
    // Pending requests are dropped before the server they talk to, and the preference folder is
    // released before the game's folder disappears.
    void TearDown() override {
        HttpManager::Ins().CancelAll();
        server.reset();
        ArdoCenter::Reset();
        PlayerPrefs::SetDataDir("");
    }
    // What a fresh client start sets up: the platform identity and the logged-in player.
    void SignIn() {
        ArdoCenter::Ins().AppConfig = std::make_shared<AppIdentity>();
        ArdoCenter::Ins().CurUid = std::to_string(player->Account());
    }
    template <class Done>
    void Frames(Done done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            HttpManager::Ins().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion leaves only this function, not its caller. That is why the helpers
        // below return value_or defaults rather than reading an optional that may be empty.
        ASSERT_TRUE(done()) << "no answer";
    }
    // Waits for the answer and returns it, so tests read as plain steps. The callback writes to a
    // local, which is valid because Frames pumps until it has run.
    GrantRedeemer::Credit UseCode(const std::string& code) {
        std::optional<GrantRedeemer::Credit> got;
        redeemer->UseCode(code, "en", [&](const GrantRedeemer::Credit& c) { got = c; });
        Frames([&] { return got.has_value(); });
        return got.value_or(GrantRedeemer::Credit{});
    }
    GrantRedeemer::Delivery Deliver() {
        std::optional<GrantRedeemer::Delivery> got;
        redeemer->DeliverOrders([&](const GrantRedeemer::Delivery& d) { got = d; });
        Frames([&] { return got.has_value(); });
        return got.value_or(GrantRedeemer::Delivery{});
    }
    bool Acknowledge(const std::vector<std::string>& ids) {
        std::optional<bool> got;
        redeemer->Acknowledge(ids, [&](bool ok) { got = ok; });
        Frames([&] { return got.has_value(); });
        return got.value_or(false);
    }
    // Creates the order over HTTP as the client would, then confirms the payment directly on the
    // api. Afterwards the order is paid but neither credited nor acknowledged.
    void PayOneOrder(int count) {
        std::optional<std::string> orderId;
        auto p = JObject::New();
        p->Add("appId", "0123456789ABCDEF0123456789ABCDEF");
        p->Add("udid", "device-1");
        p->Add("uid", std::to_string(player->Account()));
        p->Add("id", 1);
        p->Add("count", count);
        ArdoCenter::Ins().RequestAPI("Order.CreateOrder", p, [&](auto&, auto&, JTokenPtr ret) {
            // A missing result becomes an empty id, which still ends the wait; the confirmation
            // below then fails instead of the test hanging.
            orderId = ret ? (*ret)["orderId"]->OptString() : "";
        });
        Frames([&] { return orderId.has_value(); });
        services::ApiRequest confirm{"Order.ConfirmTestPay", R"({"orderId":")" + *orderId + R"("})"};
        ASSERT_EQ(api->Handle(confirm), R"({"P":true})");
    }
    // Reads the saved record instead of trusting the redeemer's own figures. An account without a
    // record counts as a zero balance.
    Balance Stored() {
        auto rec = game.storage->Load(player->Account());
        return rec ? Balance{rec->coin, rec->diamond} : Balance{};
    }
};

TEST_F(GrantRedeemerTest, ACodeCreditsItsGrantOnceAndSaysWhenItWasUsedBefore) {
    store->AddCode("GIFT", 500, 20);
    const Balance before = Stored();
    GrantRedeemer::Credit first = UseCode("GIFT");
    ASSERT_FALSE(first.error) << *first.error;
    EXPECT_TRUE(first.credited);
    // coins and diamonds are the amounts this call added, while coin and diamond are the resulting
    // balances. With 500 and 20 granted, both must agree with the balance stored before.
    EXPECT_EQ(first.coins, 500);
    EXPECT_EQ(first.diamonds, 20);
    EXPECT_EQ(first.coin, before.coin + 500);
    EXPECT_EQ(first.diamond, before.diamond + 20);

    GrantRedeemer::Credit again = UseCode("GIFT");
    // A second use is not an error: credited is false and the amounts are zero. An unknown code,
    // by contrast, does return an error.
    EXPECT_FALSE(again.error);
    EXPECT_FALSE(again.credited);
    EXPECT_EQ(again.coins, 0);
    EXPECT_EQ(UseCode("NOPE").error.value_or(""), "unknown redeem code");
    EXPECT_EQ(Stored().coin, before.coin + 500);
    EXPECT_EQ(Stored().diamond, before.diamond + 20);
}

// The platform has already accepted the code when the game fails to credit it. The next try must
// pay the 50 diamonds in full rather than report the code as used, and the total rises by 50 once.
TEST_F(GrantRedeemerTest, ACodeWhoseCreditFailedPaysOnTheNextTry) {
    store->AddCode("GIFT", 0, 50);
    const Balance before = Stored();
    gameDown = true;
    EXPECT_EQ(UseCode("GIFT").error.value_or(""), "connection lost");
    EXPECT_EQ(Stored().diamond, before.diamond);
    gameDown = false;
    GrantRedeemer::Credit retry = UseCode("GIFT");
    EXPECT_TRUE(retry.credited) << retry.error.value_or("");
    EXPECT_EQ(retry.diamonds, 50);
    EXPECT_EQ(Stored().diamond, before.diamond + 50);
}

// Crediting and acknowledging are separate steps. A stop between them must not lose the goods the
// client applies itself, nor credit the diamonds twice.
TEST_F(GrantRedeemerTest, PaidOrdersAreDeliveredOnceAcrossAClientRestartBeforeTheAcknowledgement) {
    PayOneOrder(2);
    const Balance before = Stored();
    GrantRedeemer::Delivery first = Deliver();
    ASSERT_FALSE(first.error) << *first.error;
    ASSERT_EQ(first.orderIds.size(), 1u);
    // Two units of 60 diamonds make 120. The goods list repeats the payload once per unit,
    // diamonds included.
    EXPECT_EQ(first.diamonds, 120);
    EXPECT_EQ(first.diamond.value_or(-1), before.diamond + 120);
    EXPECT_EQ(first.goods->ToString(), R"([["diamond",60],[1001,1],["diamond",60],[1001,1]])");

    // The client stops before it applied the rest and acknowledged; the next start logs in again.
    player->Disconnect();
    // Read before the old client is replaced, since the new one needs both to resume the same
    // account.
    const std::string token = player->Token();
    const int64_t account = player->Account();
    player = std::make_unique<testing::TestClient>(game, "device-1");
    ASSERT_TRUE(testing::TestClient::Ok(player->Reconnect(account, token)));
    ArdoCenter::Reset();
    redeemer = MakeRedeemer();
    // Has to follow the reset, so that the fresh centre again has an identity and a player id to
    // ask for orders with.
    SignIn();
    GrantRedeemer::Delivery second = Deliver();
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(second.orderIds, first.orderIds) << "not acknowledged, so listed again";
    // The game recognises the grant and adds nothing, yet the order and its goods are returned in
    // full so the client can finish applying them.
    EXPECT_EQ(second.diamonds, 0) << "credited before";
    EXPECT_EQ(second.goods->ToString(), first.goods->ToString()) << "the client applies the rest this time";
    EXPECT_TRUE(Acknowledge(second.orderIds));
    GrantRedeemer::Delivery third = Deliver();
    // The acknowledgement takes the order off the list. The balance below shows 120 diamonds in
    // total over three deliveries.
    EXPECT_TRUE(third.orderIds.empty());
    EXPECT_EQ(Stored().diamond, before.diamond + 120);
    EXPECT_EQ(game.storage->UnbalancedAccounts(), 0);
}

// An order id is handed out for acknowledgement only after its credit succeeded. Otherwise the
// client could acknowledge, and so remove, an order that was never paid out.
TEST_F(GrantRedeemerTest, AnOrderWhoseCreditFailsStaysListed) {
    PayOneOrder(1);
    gameDown = true;
    GrantRedeemer::Delivery failed = Deliver();
    EXPECT_EQ(failed.error.value_or(""), "connection lost");
    EXPECT_TRUE(failed.orderIds.empty()) << "nothing to acknowledge";
    gameDown = false;
    GrantRedeemer::Delivery retry = Deliver();
    ASSERT_EQ(retry.orderIds.size(), 1u);
    // One unit this time, so the retry credits the full 60 diamonds.
    EXPECT_EQ(retry.diamonds, 60);
}

}  // namespace
}  // namespace ludo
