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

std::string Form(const std::string& a, const std::string& p) {
    std::string out = "A=" + a + "&P=";
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : p) {
        if (isalnum(c)) out += static_cast<char>(c);
        else out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

class ServiceApiTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::unique_ptr<ServiceStore> store = std::make_unique<ServiceStore>(dir / "services.db");
    int64_t now = 1'700'000'000;
    int orders = 0;
    std::unique_ptr<ServiceApi> api = MakeApi();

    std::unique_ptr<ServiceApi> MakeApi() {
        ServiceApi::Settings s;
        s.hbTime = 45;
        s.config = JObject::Parse(R"({"SupportCDKey":true})");
        s.products = JArray::Parse(R"([{"id":1,"name":"60","payload":[["diamond",60]],"usPrice":0.99,"cnPrice":6}])");
        s.now = [this] { return now; };
        s.newOrderId = [this] { return "order-" + std::to_string(++orders); };
        return std::make_unique<ServiceApi>(*store, s);
    }
    // Restarts the platform on the same file.
    void Restart() {
        api.reset();
        store = std::make_unique<ServiceStore>(dir / "services.db");
        api = MakeApi();
    }
    JObjectPtr Call(const std::string& a, const std::string& p) { return JObject::Parse(api->HandleBody(Form(a, p))); }
    JTokenPtr Ok(const std::string& a, const std::string& p) {
        JObjectPtr answer = Call(a, p);
        EXPECT_FALSE(answer->ContainsKey("E")) << a << ": " << answer->ToString();
        return (*answer)["P"];
    }
    std::string Error(const std::string& a, const std::string& p) { return (*Call(a, p))["E"]->OptString("(no error)"); }
    std::string ReportText() {
        std::ostringstream out;
        store->Report(out);
        return out.str();
    }
};

constexpr const char* kOpen =
    R"({"logs":[{"type":"open","sid":"s1","time":100}],"time":101,"appId":"APP","pkgType":"desktop","pkgVersion":"1.0","udid":"u1","info":{"os":"Linux"}})";

TEST_F(ServiceApiTest, BadInputGetsAnErrorAnswer) {
    struct Case {
        const char* name;
        std::string body;
    };
    const std::string longText(300, 'x');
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
    Ok("Client.Report", R"({"logs":[{"type":"login","time":102,"sid":"s1","uid":"7","name":"Ann"}],"time":103})");
    EXPECT_EQ(Ok("Client.Alive", R"({"sessionId":"s1"})")->OptBool(false), true);
    EXPECT_EQ(Ok("Feedback.RedPoint", R"({"appId":"APP","udid":"u1","uid":"7"})")->OptBool(true), false);
    std::string report = ReportText();
    EXPECT_NE(report.find("session s1 udid=u1 pkg=desktop 1.0 started=100 alive=1700000000 logs=2"), std::string::npos)
        << report;
    EXPECT_NE(report.find("login 1"), std::string::npos);
    EXPECT_NE(report.find("login sid=s1 time=102 uid=7 name=Ann"), std::string::npos) << report;
}

TEST_F(ServiceApiTest, ARedeemCodePaysOncePerAccount) {
    store->AddCode("GIFT", 500, 20);
    const std::string use = R"({"appId":"APP","pkgType":"desktop","uid":"7","code":"GIFT","lang":"en"})";
    EXPECT_EQ(Ok("Client.UseRedeemCode", use)->ToString(), R"([["coin",500],["diamond",20]])");
    EXPECT_EQ(Error("Client.UseRedeemCode", use), "this redeem code was already used");
    Restart();
    EXPECT_EQ(Error("Client.UseRedeemCode", use), "this redeem code was already used");
    EXPECT_TRUE(Ok("Client.UseRedeemCode", R"({"appId":"APP","uid":"8","code":"GIFT"})")->IsArray());
    EXPECT_EQ(Error("Client.UseRedeemCode", R"({"appId":"APP","uid":"7","code":"OTHER"})"), "unknown redeem code");
}

TEST_F(ServiceApiTest, AnOrderIsPaidOnlyByConfirmationAndDeliveredOnce) {
    const std::string who = R"({"appId":"APP","pkgType":"desktop","udid":"u1","uid":"7")";
    EXPECT_EQ(Ok("Order.GetList", "{}")->AsArray()->Count(), 1);
    JTokenPtr order = Ok("Order.CreateOrder", who + R"(,"id":1,"count":2,"payType":"test"})");
    std::string id = (*order)["orderId"]->OptString();
    EXPECT_NEAR((*order)["usPrice"]->OptDouble(0), 0.99, 1e-6);
    EXPECT_EQ(Ok("Order.GetPayResult", who + "}")->ToString(), "[]") << "nothing paid before the confirmation";

    EXPECT_FALSE(Ok("Order.Restore", who + R"(,"id":1})")->OptBool(true)) << "nothing to restore before payment";
    EXPECT_TRUE(Ok("Order.ConfirmTestPay", R"({"orderId":")" + id + "\"}")->OptBool(false));
    EXPECT_TRUE(Ok("Order.Restore", who + R"(,"id":1})")->OptBool(false));
    EXPECT_TRUE(Ok("Order.ConfirmTestPay", R"({"orderId":")" + id + "\"}")->OptBool(false)) << "a repeat pays nothing more";
    Restart();  // the client restarts between payment and delivery
    EXPECT_EQ(Ok("Order.GetPayResult", R"({"appId":"APP","udid":"u1","uid":"8"})")->ToString(), "[]")
        << "another account's goods stay";
    EXPECT_EQ(Ok("Order.GetPayResult", who + "}")->ToString(), R"([{"payload":[["diamond",60]],"count":2}])");
    EXPECT_EQ(Ok("Order.GetPayResult", who + "}")->ToString(), "[]");
    EXPECT_NE(ReportText().find("delivered 1"), std::string::npos);
}

TEST_F(ServiceApiTest, AnalyticsBatchesCountOnceWhenRetried) {
    const std::string batch =
        R"({"batch":"b-1","udid":"u1","appId":"APP","events":[{"name":"联机_胜利","time":5,"params":{"bet":100}},{"name":"设置入口","time":6}]})";
    EXPECT_EQ((*Ok("Stat.Events", batch))["accepted"]->OptInt(-1), 2);
    EXPECT_EQ((*Ok("Stat.Events", batch))["accepted"]->OptInt(-1), 0);
    std::string report = ReportText();
    EXPECT_NE(report.find("联机_胜利 1"), std::string::npos) << report;
    EXPECT_NE(report.find("设置入口 1"), std::string::npos);
}

TEST(ServiceHttpServerTest, ServesTheApiAndRefusesOtherPathsAndOversizedBodies) {
    testing::TempDir dir;
    ServiceStore store(dir / "s.db");
    ServiceApi api(store, {});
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
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < until) {
            http.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(error.value_or(""), c.error);
        EXPECT_EQ(text, c.answer);
    }
}

}  // namespace
}  // namespace ludo::services
