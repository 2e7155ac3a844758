/*
 * Feeds the service platform's request handler with form bodies like those a client sends, and
 * checks the JSON answers, the operator's text report and the signed grants. An answer carries its
 * result in P or its error in E, and the fixture's helpers are built around that split. The clock
 * and the ids come from the fixture, which makes results repeatable, and a restart on the same
 * file shows what was really stored. The last test puts a handler behind a real HTTP server on a
 * local port.
 */
#include "server/services/core/ServiceApi.h"
#include "server/services/http/ServiceHttpServer.h"

#include "foundation/core/TempDir.h"
#include "platform/http/HttpManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace ludo::services {
namespace {

// Everything in p except letters and digits is percent-encoded, so quotes, & and = inside the JSON
// cannot break the form. For example { is byte 0x7B, which gives hex[7] and hex[11], that is %7B.
// The action is not encoded, so it must hold only characters that are plain in a form.
std::string Form(const std::string& a, const std::string& p) {
    std::string out = "A=" + a + "&P=";
    static constexpr char hex[] = "0123456789ABCDEF";
    // The bytes are read as unsigned because those of the Chinese event names lie above 127; as
    // negative values they would be wrong for isalnum and as an index into hex.
    for (unsigned char c : p) {
        if (isalnum(c)) out += static_cast<char>(c);
        else out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

// The order of the members matters. They are initialized from top to bottom, and MakeApi, which
// runs last, reads the store and the secret. They are destroyed in reverse, so the api goes before
// the store it uses, and the store before its directory.
class ServiceApiTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::unique_ptr<ServiceStore> store = std::make_unique<ServiceStore>(dir / "services.db");
    // A fixed clock in seconds, which tests can compare against, as in alive=1700000000 in the
    // report.
    int64_t now = 1'700'000'000;
    int orders = 0;
    int grants = 0;
    std::string secret = "test-secret-0123456789";
    std::unique_ptr<ServiceApi> api = MakeApi();

    // The secret is copied into the settings here, so a test that changes it must call Restart
    // before the change counts. The clock and the id counters are read through this on every call.
    std::unique_ptr<ServiceApi> MakeApi() {
        ServiceApi::Settings s;
        s.hbTime = 45;
        s.config = JObject::Parse(R"({"SupportCDKey":true})");
        // The only product pays 60 diamonds a piece, so an order with count 2 is worth 120.
        s.products = JArray::Parse(R"([{"id":1,"name":"60","payload":[["diamond",60]],"usPrice":0.99,"cnPrice":6}])");
        s.now = [this] { return now; };
        // The counter belongs to the fixture and not to the api, so ids go on after a restart and
        // do not repeat those already in the file.
        s.newOrderId = [this] { return "order-0000000000" + std::to_string(++orders); };
        s.newGrantId = [this] { return "grant-0000000000" + std::to_string(++grants); };
        s.grantSecret = secret;
        return std::make_unique<ServiceApi>(*store, s);
    }
    // Restarts the platform on the same file.
    void Restart() {
        // The api works on the store by reference, so it has to go first.
        api.reset();
        store = std::make_unique<ServiceStore>(dir / "services.db");
        api = MakeApi();
    }
    JObjectPtr Call(const std::string& a, const std::string& p) { return JObject::Parse(api->HandleBody(Form(a, p))); }
    // Returns the P part of an answer that should succeed. A failure is recorded together with the
    // server's error text, but the test goes on, as a fatal check is not possible in a function
    // that returns a value.
    JTokenPtr Ok(const std::string& a, const std::string& p) {
        JObjectPtr answer = Call(a, p);
        EXPECT_FALSE(answer->ContainsKey("E")) << a << ": " << answer->ToString();
        return (*answer)["P"];
    }
    // The fallback text makes an unexpected success readable in the failed comparison.
    std::string Error(const std::string& a, const std::string& p) { return (*Call(a, p))["E"]->OptString("(no error)"); }
    // The report is the tests' view of stored state that the answers do not show, such as sessions
    // and event counts.
    std::string ReportText() {
        std::ostringstream out;
        store->Report(out);
        return out.str();
    }
};

// Opens session s1 for device u1. The identity fields stand beside the logs and not inside them;
// an open log without them is refused.
constexpr const char* kOpen =
    R"({"logs":[{"type":"open","sid":"s1","time":100}],"time":101,"appId":"APP","pkgType":"desktop","pkgVersion":"1.0","udid":"u1","info":{"os":"Linux"}})";

TEST_F(ServiceApiTest, BadInputGetsAnErrorAnswer) {
    struct Case {
        const char* name;
        std::string body;
    };
    const std::string longText(300, 'x');
    // The raw bodies break the form or the action, while those built with Form are sound outside
    // and wrong in the JSON or its values. The last body exceeds MaxBodyBytes by the 17 characters
    // in front of its filler.
    const Case cases[] = {
        {"empty body", ""},
        {"no action", "P=%7B%7D"},
        {"action without a dot", "A=Client&P=%7B%7D"},
        {"action with two dots", "A=a.b.c&P=%7B%7D"},
        {"action given twice", "A=Client.Alive&A=Client.Alive"},
        {"broken escape", "A=Client.Alive&P=%7"},
        {"unknown action", "A=Client.Nothing&P=%7B%7D"},
        {"P not JSON", Form("Client.Report", "{bad")},
        {"P an array", Form("Client.Report", "[1]")},
        {"report without logs", Form("Client.Report", R"({"time":1})")},
        {"logs not an array", Form("Client.Report", R"({"logs":{},"time":1})")},
        {"a log not an object", Form("Client.Report", R"({"logs":[1],"time":1})")},
        {"unknown log type", Form("Client.Report", R"({"logs":[{"type":"x","sid":"s","time":1}],"time":1})")},
        {"sid a number", Form("Client.Report", R"({"logs":[{"type":"close","sid":5,"time":1}],"time":1})")},
        {"time a fraction", Form("Client.Report", R"({"logs":[{"type":"close","sid":"s","time":1.5}],"time":1})")},
        {"time a text", Form("Client.Report", R"({"logs":[],"time":"1"})")},
        {"open without identity", Form("Client.Report", R"({"logs":[{"type":"open","sid":"s","time":1}],"time":1})")},
        {"text too long", Form("Client.Alive", R"({"sessionId":")" + longText + "\"}")},
        {"unknown session", Form("Client.Alive", R"({"sessionId":"nope"})")},
        {"unknown product", Form("Order.CreateOrder", R"({"appId":"A","udid":"u","id":9})")},
        {"count zero", Form("Order.CreateOrder", R"({"appId":"A","udid":"u","id":1,"count":0})")},
        {"count too big", Form("Order.CreateOrder", R"({"appId":"A","udid":"u","id":1,"count":101})")},
        {"unknown order", Form("Order.ConfirmTestPay", R"({"orderId":"none"})")},
        {"redeem without account", Form("Client.UseRedeemCode", R"({"appId":"A","uid":"","code":"C"})")},
        {"events not objects", Form("Stat.Events", R"({"batch":"b","udid":"u","events":["x"]})")},
        {"oversized body", "A=Client.Alive&P=" + std::string(MaxBodyBytes, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even for a body that cannot be read at all, the handler must return a JSON object with a
        // text in E and no P.
        JObjectPtr answer = JObject::Parse(api->HandleBody(c.body));
        ASSERT_TRUE(answer);
        EXPECT_TRUE((*answer)["E"]->IsString()) << answer->ToString();
        EXPECT_FALSE(answer->ContainsKey("P"));
    }
    EXPECT_EQ(ReportText().find("  session "), std::string::npos) << "nothing was stored";
}

TEST_F(ServiceApiTest, ReportStoresTheSessionAndAnswersHeartbeatAndConfig) {
    JTokenPtr ret = Ok("Client.Report", kOpen);
    EXPECT_EQ((*ret)["hbTime"]->OptInt(0), 45);
    EXPECT_TRUE((*ret)["config"]["SupportCDKey"]->OptBool(false));
    // This log names only the session, so it depends on s1 having been opened by the report before
    // it.
    Ok("Client.Report", R"({"logs":[{"type":"login","time":102,"sid":"s1","uid":"7","name":"Ann"}],"time":103})");
    EXPECT_EQ(Ok("Client.Alive", R"({"sessionId":"s1"})")->OptBool(false), true);
    EXPECT_EQ(Ok("Feedback.RedPoint", R"({"appId":"APP","udid":"u1","uid":"7"})")->OptBool(true), false);
    std::string report = ReportText();
    // The start time 100 comes from the client's log, while the alive time comes from the
    // platform's clock through Client.Alive. The two logs are the open and the login.
    EXPECT_NE(report.find("session s1 udid=u1 pkg=desktop 1.0 started=100 alive=1700000000 logs=2"), std::string::npos)
        << report;
    EXPECT_NE(report.find("login 1"), std::string::npos);
    EXPECT_NE(report.find("login sid=s1 time=102 uid=7 name=Ann"), std::string::npos) << report;
}

// The rewards of a code come with a grant signed for the account; a second use from the same account
// hands out the same grant (which the game server pays once), another account gets a grant of its own.
TEST_F(ServiceApiTest, ARedeemCodeGrantsOnceSignedGrantPerAccount) {
    store->AddCode("GIFT", 500, 20);
    const std::string use = R"({"appId":"APP","pkgType":"desktop","uid":"7","code":"GIFT","lang":"en"})";
    JArrayPtr rewards = Ok("Client.UseRedeemCode", use)->AsArray();
    // The list holds the coins, the diamonds and then the grant. The first two state the amounts
    // in plain form, and the third carries the signed object for the same amounts.
    ASSERT_EQ(rewards->Count(), 3);
    EXPECT_EQ((*rewards)[0]->ToString(), R"(["coin",500])");
    EXPECT_EQ((*rewards)[1]->ToString(), R"(["diamond",20])");
    EXPECT_EQ((*rewards)[2][0]->OptString(), "grant");
    auto grant = RewardGrant::FromJson((*rewards)[2][1]);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->account, 7);
    EXPECT_EQ(grant->coins, 500);
    EXPECT_EQ(grant->diamonds, 20);
    EXPECT_EQ(grant->Verify(secret, now), RewardGrant::Check::Ok);
    // A grant signed with one secret fails under another, so the signer and the verifier must
    // share it.
    EXPECT_EQ(grant->Verify("another-secret-0123456789", now), RewardGrant::Check::BadSignature);

    store->AddCode("GIFT", 9000, 900);  // changed by the operator after the first use
    Restart();
    // The code is now worth 9000 and the platform has restarted, yet account 7 still gets its
    // first id and 500 coins. The grant is therefore stored with the account's use and not worked
    // out again from the code.
    auto again = RewardGrant::FromJson(Ok("Client.UseRedeemCode", use)[2][1]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, grant->id) << "the same grant, so the game server pays it once";
    EXPECT_EQ(again->coins, 500);
    auto other = RewardGrant::FromJson(Ok("Client.UseRedeemCode", R"({"appId":"APP","uid":"8","code":"GIFT"})")[2][1]);
    ASSERT_TRUE(other);
    EXPECT_NE(other->id, grant->id);
    EXPECT_EQ(other->account, 8);
    EXPECT_EQ(Error("Client.UseRedeemCode", R"({"appId":"APP","uid":"7","code":"OTHER"})"), "unknown redeem code");
    // The uid goes into the grant as a number, so an id with text in it is refused.
    EXPECT_EQ(Error("Client.UseRedeemCode", R"({"appId":"APP","uid":"guest-7","code":"GIFT"})"),
              "uid must be a game account id");
}

TEST_F(ServiceApiTest, WithoutAGrantSecretCodesAndCurrencyOrdersAreRefusedBeforeAnythingCounts) {
    store->AddCode("GIFT", 500, 20);
    const std::string use = R"({"appId":"APP","uid":"7","code":"GIFT"})";
    // The object is left open on purpose: each call appends its own fields and the closing brace.
    const std::string who = R"({"appId":"APP","pkgType":"desktop","udid":"u1","uid":"7")";
    std::string orderId = (*Ok("Order.CreateOrder", who + R"(,"id":1})"))["orderId"]->OptString();
    // The order is paid while the secret is still there, so that a paid order is waiting when it
    // disappears.
    Ok("Order.ConfirmTestPay", R"({"orderId":")" + orderId + "\"}");
    secret.clear();
    Restart();
    EXPECT_EQ(Error("Client.UseRedeemCode", use), "redeem codes are off: the service platform has no grant secret");
    EXPECT_EQ(Error("Order.CreateOrder", who + R"(,"id":1})"),
              "the store is closed: the service platform has no grant secret");
    EXPECT_EQ(Error("Order.GetPayResult", who + "}"),
              "paid orders cannot be delivered: the service platform has no grant secret");
    // The same secret returns. The code and the paid order must both still be usable, which shows
    // that the refusals above changed nothing in the store.
    secret = "test-secret-0123456789";
    Restart();
    EXPECT_TRUE(Ok("Client.UseRedeemCode", use)->IsArray()) << "the refused use did not spend the code";
    EXPECT_EQ(Ok("Order.GetPayResult", who + "}")->AsArray()->Count(), 1) << "the paid order waited";
}

// Delivery takes two steps: paid orders come back on every query until the client acknowledges
// them, so an answer lost on its way, or a client that restarts before applying them, loses nothing.
TEST_F(ServiceApiTest, AnOrderIsPaidOnlyByConfirmationAndListedUntilAcknowledged) {
    const std::string who = R"({"appId":"APP","pkgType":"desktop","udid":"u1","uid":"7")";
    EXPECT_EQ(Ok("Order.GetList", "{}")->AsArray()->Count(), 1);
    JTokenPtr order = Ok("Order.CreateOrder", who + R"(,"id":1,"count":2,"payType":"test"})");
    std::string id = (*order)["orderId"]->OptString();
    // The price stays that of one piece: with count 2 a total would be 1.98.
    EXPECT_NEAR((*order)["usPrice"]->OptDouble(0), 0.99, 1e-6);
    EXPECT_EQ(Ok("Order.GetPayResult", who + "}")->ToString(), "[]") << "nothing paid before the confirmation";

    EXPECT_FALSE(Ok("Order.Restore", who + R"(,"id":1})")->OptBool(true)) << "nothing to restore before payment";
    EXPECT_TRUE(Ok("Order.ConfirmTestPay", R"({"orderId":")" + id + "\"}")->OptBool(false));
    EXPECT_TRUE(Ok("Order.Restore", who + R"(,"id":1})")->OptBool(false));
    // A repeated confirmation also answers true, so a client can retry it. The 120 diamonds
    // checked further down show that it did not double the order.
    EXPECT_TRUE(Ok("Order.ConfirmTestPay", R"({"orderId":")" + id + "\"}")->OptBool(false)) << "a repeat pays nothing more";
    Restart();  // the platform restarts between payment and delivery
    // The device is the same and only the uid differs, so goods follow the account and not the
    // device.
    EXPECT_EQ(Ok("Order.GetPayResult", R"({"appId":"APP","udid":"u1","uid":"8"})")->ToString(), "[]")
        << "another account's goods stay";
    for (int query = 0; query < 2; ++query) {
        SCOPED_TRACE(query);  // the first answer was lost, or the client restarted before applying it
        JArrayPtr paid = Ok("Order.GetPayResult", who + "}")->AsArray();
        ASSERT_EQ(paid->Count(), 1);
        EXPECT_EQ((*paid)[0]["orderId"]->OptString(), id);
        EXPECT_EQ((*paid)[0]["payload"]->ToString(), R"([["diamond",60]])");
        EXPECT_EQ((*paid)[0]["count"]->OptInt(0), 2);
        auto grant = RewardGrant::FromJson((*paid)[0]["grant"]);
        ASSERT_TRUE(grant);
        EXPECT_EQ(grant->id, id) << "the order id, so the game server pays the order once";
        EXPECT_EQ(grant->account, 7);
        // The grant holds the total, 60 x 2 = 120, while the payload above keeps the amount for
        // one piece beside a separate count.
        EXPECT_EQ(grant->diamonds, 120);
        EXPECT_EQ(grant->coins, 0);
        EXPECT_EQ(grant->Verify(secret, now), RewardGrant::Check::Ok);
    }
    // The unknown id is in the list to show that it is skipped and does not fail the request: two
    // ids are sent and one is counted as delivered.
    const std::string ack = R"(,"orderIds":[")" + id + R"(","no-such-order"]})";
    // The wrong account has to try first. After the owner's acknowledgement the result would be 0
    // for anyone, and the check would prove nothing.
    EXPECT_EQ((*Ok("Order.Delivered", R"({"appId":"APP","udid":"u1","uid":"8")" + ack))["delivered"]->OptInt(-1), 0)
        << "another account cannot acknowledge it";
    EXPECT_EQ((*Ok("Order.Delivered", who + ack))["delivered"]->OptInt(-1), 1);
    EXPECT_EQ((*Ok("Order.Delivered", who + ack))["delivered"]->OptInt(-1), 0) << "a repeated acknowledgement";
    EXPECT_EQ(Ok("Order.GetPayResult", who + "}")->ToString(), "[]");
    EXPECT_NE(ReportText().find("delivered 1"), std::string::npos);
    // A single id given as text is refused; even one order has to be sent in an array.
    EXPECT_EQ(Error("Order.Delivered", who + R"(,"orderIds":"x"})"), "orderIds must be an array");
    EXPECT_EQ(Error("Order.CreateOrder", R"({"appId":"APP","udid":"u1","uid":"","id":1})"),
              "uid must be a game account id")
        << "coins and diamonds need an account to be granted to";
}

TEST_F(ServiceApiTest, AnalyticsBatchesCountOnceWhenRetried) {
    const std::string batch =
        R"({"batch":"b-1","udid":"u1","appId":"APP","events":[{"name":"联机_胜利","time":5,"params":{"bet":100}},{"name":"设置入口","time":6}]})";
    EXPECT_EQ((*Ok("Stat.Events", batch))["accepted"]->OptInt(-1), 2);
    // The retry carries the same batch id, so none of its events is accepted, and the report below
    // still counts each event once.
    EXPECT_EQ((*Ok("Stat.Events", batch))["accepted"]->OptInt(-1), 0);
    std::string report = ReportText();
    EXPECT_NE(report.find("联机_胜利 1"), std::string::npos) << report;
    EXPECT_NE(report.find("设置入口 1"), std::string::npos);
}

TEST(ServiceHttpServerTest, ServesTheApiAndRefusesOtherPathsAndOversizedBodies) {
    testing::TempDir dir;
    ServiceStore store(dir / "s.db");
    ServiceApi api(store, {});
    // Port 0 lets the system choose a free port, so the address is built only after the start,
    // from the port the server reports.
    ServiceHttpServer server(api, "127.0.0.1", 0);
    server.Start();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    HttpManager http;
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        std::string error;      // "" for success
        std::string answer;
    };
    // All three requests post the same action, so only the path and the size decide the outcome.
    // The oversized P is above the limit even before encoding and is turned away with status 413.
    const Case cases[] = {
        {"api", "/api", R"({"appId":"x"})", "", R"({"P":false})"},
        {"other path", "/other", "{}", "HTTP 404", R"({"E":"no such path"})"},
        {"oversized", "/api", std::string(MaxBodyBytes + 10, 'x'), "HTTP 413", R"({"E":"request too large"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> error;
        std::string text;
        bool done = false;
        http.SimplePost(base + c.path, {{"A", "Feedback.RedPoint"}, {"P", c.body}},
                        [&](const std::optional<std::string>& e, const WebRequest& www) {
                            error = e, text = www.text, done = true;
                        });
        // The request moves on by calling Update in a loop, and the limit of 10 seconds keeps a
        // lost answer from hanging the test.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < until) {
            http.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(error.value_or(""), c.error);
        // The body is compared for the failed requests too: a client receives the JSON error along
        // with the HTTP status.
        EXPECT_EQ(text, c.answer);
    }
}

}  // namespace
}  // namespace ludo::services
