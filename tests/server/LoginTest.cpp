/*
 * Covers getting into the server and staying in: guest login by device, login with an outside
 * account, and reconnecting with a token, plus reading and editing the profile. A login answers
 * the profile and a token, which the client must present together with its account id to
 * reconnect. Each new login to an account issues a fresh token and closes the older session, and
 * several tests use two clients on one device name to show this. Refusals are compared with the
 * server's own error texts.
 */
#include "ServerHarness.h"

#include "foundation/log/Log.h"

namespace ludo::testing {
namespace {

TEST(ServerLoginTest, GuestLoginAnswersTheProfileAndATokenThatIsNeverLogged) {
    // Has to exist before the login, or a token written to the log at that moment would go unseen.
    LogCapture log;
    Harness h;
    TestClient c(h, "phone-1");
    JObjectPtr r = c.LoginGuest();
    ASSERT_TRUE(TestClient::Ok(r)) << r->ToString();
    JObjectPtr p = r["P"]->AsObject();
    for (const char* key : {"token", "coin", "diamond", "id", "name", "avatar", "exp", "vip", "country"})
        EXPECT_TRUE(p->ContainsKey(key)) << key;
    EXPECT_FALSE(p->ContainsKey("desk"));
    EXPECT_EQ(p["coin"]->AsInt(), 1000);
    EXPECT_EQ(p["diamond"]->AsInt(), 10);
    EXPECT_EQ(c.Token().size(), 32u);
    EXPECT_FALSE(log.Contains(c.Token()));
    // Shows that the login did reach the log, so the missing token above is not just an empty
    // capture.
    EXPECT_TRUE(log.Contains("conn login"));

    // The same device is the same account, with a new token that replaces the old one.
    TestClient again(h, "phone-1");
    ASSERT_TRUE(TestClient::Ok(again.LoginGuest()));
    EXPECT_EQ(again.Account(), c.Account());
    EXPECT_NE(again.Token(), c.Token());
    EXPECT_FALSE(log.Contains(again.Token()));
}

TEST(ServerLoginTest, ReconnectNeedsTheCurrentToken) {
    Harness h;
    TestClient a(h);
    ASSERT_TRUE(TestClient::Ok(a.LoginGuest()));
    std::string token = a.Token();
    int64_t account = a.Account();
    a.Disconnect();

    TestClient b(h);
    JObjectPtr ok = b.Reconnect(account, token);
    ASSERT_TRUE(TestClient::Ok(ok));
    // Reconnecting keeps the token, unlike a new login, which replaces it.
    EXPECT_EQ(ok["P"]["token"]->AsString(), token);
    EXPECT_EQ(ok["P"]["id"]->AsLong(), account);

    struct Case {
        int64_t id;
        std::string token;
    };
    std::string wrong = token;
    // Changes one character and picks the replacement by what is there, so the result differs from
    // the real token whatever it begins with.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    // The bad tokens are one character off, empty, one character short, correct but for another
    // account id, and of the right length with the wrong content. All of them must give the same
    // error.
    for (const Case& bad : std::vector<Case>{{account, wrong},
                                             {account, ""},
                                             {account, token.substr(1)},
                                             {account + 1, token},
                                             {account, std::string(32, 'Z')}}) {
        TestClient c(h);
        JObjectPtr r = c.Reconnect(bad.id, bad.token);
        EXPECT_FALSE(TestClient::Ok(r));
        EXPECT_EQ(TestClient::Error(r), h.texts.Error(Err::TokenInvalid));
    }
}

TEST(ServerLoginTest, LoggingInElsewhereKillsTheOlderSessionAndItsToken) {
    Harness h;
    TestClient phone(h, "dev");
    ASSERT_TRUE(TestClient::Ok(phone.LoginGuest()));
    std::string oldToken = phone.Token();
    TestClient tablet(h, "dev");
    ASSERT_TRUE(TestClient::Ok(tablet.LoginGuest()));

    auto kills = phone.Others("Kill");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["R"]->AsString(), h.texts.KillElsewhere());
    EXPECT_TRUE(phone.Closed());
    // What the killed client still sends is ignored: its leave must not touch the new session.
    phone.SendText(R"({"T":"Req","ID":50,"A":"Desk.Leave","P":{}})");
    EXPECT_TRUE(phone.Others("Resp").empty());

    TestClient thief(h);
    EXPECT_FALSE(TestClient::Ok(thief.Reconnect(phone.Account(), oldToken)));
    EXPECT_TRUE(TestClient::Ok(tablet.Join(0, 50)));
}

TEST(ServerLoginTest, AccountLoginChecksWhatItCan) {
    Harness h;
    // Sends an account login whose data part is parsed from the given JSON, so that cases can pass
    // shapes a real client would not build. Remember keeps the answer, which is what makes
    // Account() usable later.
    auto login = [&](TestClient& c, const std::string& data) {
        JObjectPtr p = JObject::New();
        p->Add("pkgType", "test");
        p->Add("udid", "u1");
        p->Add("data", JToken::Parse(data));
        p->Add("lang", "English");
        JObjectPtr r = c.Req(Actions::UserLogin, p);
        c.Remember(r);
        return r;
    };
    TestClient a(h);
    JObjectPtr ok = login(a, R"({"type":"zuvo","appid":"app","openid":"open-1","token":"provider"})");
    ASSERT_TRUE(TestClient::Ok(ok)) << ok->ToString();
    TestClient b(h);
    // The provider's token differs from the first login but the openid is the same, and that is
    // enough to reach the same account.
    ASSERT_TRUE(TestClient::Ok(login(b, R"({"type":"zuvo","appid":"app","openid":"open-1","token":"again"})")));
    EXPECT_EQ(b.Account(), a.Account());
    TestClient native(h);
    // This type names its user by a numeric uid and is accepted without a token.
    ASSERT_TRUE(TestClient::Ok(login(native, R"({"type":"gp","uid":12345,"name":"Asha"})")));
    EXPECT_NE(native.Account(), a.Account());

    // In turn: an array instead of an object, an empty object, a missing token, an empty openid, a
    // type that is a number, a space inside the openid, and a uid that is an object. Each has to
    // end as LoginFailed.
    for (const std::string bad : {R"([])", R"({})", R"({"type":"zuvo","openid":"x"})",
                                  R"({"type":"zuvo","openid":"","token":"t"})", R"({"type":7,"openid":"x"})",
                                  R"({"type":"zuvo","openid":"has space","token":"t"})",
                                  R"({"type":"gp","uid":{"a":1}})"}) {
        TestClient c(h);
        JObjectPtr r = login(c, bad);
        EXPECT_EQ(TestClient::Error(r), h.texts.Error(Err::LoginFailed)) << bad;
    }
}

TEST(ServerLoginTest, RequestsBeforeLoginAreRefused) {
    Harness h;
    TestClient c(h);
    // The refusal has to come ahead of any look at the parameters, as none are passed here.
    for (auto action : {Actions::DeskJoin, Actions::DeskLeave, Actions::GameDice, Actions::UserGetUserInfo}) {
        JObjectPtr r = c.Req(action);
        EXPECT_EQ(TestClient::Error(r), h.texts.Error(Err::NotLoggedIn)) << action;
    }
}

TEST(ServerLoginTest, ProfileCanBeEditedAndRead) {
    Harness h;
    TestClient c(h);
    ASSERT_TRUE(TestClient::Ok(c.LoginGuest()));
    JObjectPtr p = JObject::New();
    p->Add("name", "Mira");
    p->Add("avatar", 4);
    p->Add("country", 12);
    ASSERT_TRUE(TestClient::Ok(c.Req(Actions::UserEditInfo, p)));
    JObjectPtr q = JObject::New();
    q->Add("id", c.Account());
    JObjectPtr info = c.Req(Actions::UserGetUserInfo, q);
    ASSERT_TRUE(TestClient::Ok(info));
    EXPECT_EQ(info["P"]["name"]->AsString(), "Mira");
    EXPECT_EQ(info["P"]["avatar"]->AsInt(), 4);
    // A new account has a zero in each counter, and the keys are present rather than left out.
    for (const char* key : {"win", "lose", "escape", "rank2Win", "rank4Win", "totalEarn", "pawnsCapture"})
        EXPECT_EQ(info["P"][key]->AsInt(), 0) << key;

    // Each row breaks one rule: an empty name, 40 characters, a line break in the name, avatar 0,
    // avatar 11, and country 247.
    for (auto [name, avatar, country] : std::vector<std::tuple<std::string, int, int>>{
             {"", 1, 0}, {std::string(40, 'x'), 1, 0}, {"a\nb", 1, 0}, {"ok", 0, 0}, {"ok", 11, 0}, {"ok", 1, 247}}) {
        JObjectPtr bad = JObject::New();
        bad->Add("name", name);
        bad->Add("avatar", avatar);
        bad->Add("country", country);
        EXPECT_FALSE(TestClient::Ok(c.Req(Actions::UserEditInfo, bad))) << name << avatar << country;
    }
    // Reuses the earlier request, so Add has to replace the id already stored under that key.
    q->Add("id", 424242);
    EXPECT_EQ(TestClient::Error(c.Req(Actions::UserGetUserInfo, q)), h.texts.Error(Err::NoSuchPlayer));
}

}  // namespace
}  // namespace ludo::testing
