/*
 * Checks how the server lets players in and what it shows of them: guest logins by device,
 * reconnects with a session token, account logins signed by a provider, and profile edits. Clients
 * connect through the Harness, and a successful login gives them an account id and a token that
 * the later steps reuse. One account has one live session, so a second login closes the first and
 * makes its token useless. Expiry and pacing are tested by advancing the harness clock. LogCapture
 * is set up before the server, so that secrets are looked for in the log from the start.
 */
#include "ServerHarness.h"

#include <cctype>

#include "foundation/log/Log.h"
#include "server/core/AccountToken.h"

namespace ludo::testing {
namespace {

TEST(ServerLoginTest, GuestLoginAnswersTheProfileAndATokenThatIsNeverLogged) {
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
    // Shows that the login was written to the log at all; without this, a capture that recorded
    // nothing would also pass the token check above.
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
    // A reconnect hands back the same token, unlike a login, which issues a new one.
    EXPECT_EQ(ok["P"]["token"]->AsString(), token);
    EXPECT_EQ(ok["P"]["id"]->AsLong(), account);

    struct Case {
        int64_t id;
        std::string token;
    };
    std::string wrong = token;
    // Changes the first character to one that is sure to differ, so the token keeps its length and
    // is still wrong.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    // Covers a wrong character, missing ones, a valid token under a different id, and the right
    // length with letters that do not belong. One error answers them all, so the reply does not
    // tell which part was wrong.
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
    // Kept so that the replaced token can be tried below, after the second login.
    std::string oldToken = phone.Token();
    TestClient tablet(h, "dev");
    ASSERT_TRUE(TestClient::Ok(tablet.LoginGuest()));

    auto kills = phone.Others("Kill");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["R"]->AsString(), h.texts.KillElsewhere());
    EXPECT_TRUE(phone.Closed());
    // What the killed client still sends is ignored: its leave must not touch the new session.
    phone.SendText(R"({"T":"Req","ID":50,"A":"Desk.Leave","P":{}})");
    // No answer at all is expected, not even an error.
    EXPECT_TRUE(phone.Others("Resp").empty());

    TestClient thief(h);
    EXPECT_FALSE(TestClient::Ok(thief.Reconnect(phone.Account(), oldToken)));
    // The second session must be untouched by the old one's leave request and by the failed
    // reconnect.
    EXPECT_TRUE(TestClient::Ok(tablet.Join(0, 50)));
}

// Parses the data from text, so a test can send an array or a number where an object or a string
// is expected. The device id is the same in all calls, so what tells two accounts apart is the
// content of data. Remember keeps the answer's account, which the tests read afterwards.
JObjectPtr AccountLogin(TestClient& c, const std::string& data) {
    JObjectPtr p = JObject::New();
    p->Add("pkgType", "test");
    p->Add("udid", "u1");
    p->Add("data", JToken::Parse(data));
    p->Add("lang", "English");
    JObjectPtr r = c.Req(Actions::UserLogin, p);
    c.Remember(r);
    return r;
}

// Pastes its parts into the JSON as they are, without escaping, so a caller can pass JSON escapes
// through. A non-empty extra has to start with a comma, for example ,"name":"Asha", to follow the
// token.
std::string ZuvoData(const std::string& openid, const std::string& token, const std::string& extra = {}) {
    return R"({"type":"zuvo","appid":"app","openid":")" + openid + R"(","token":")" + token + "\"" + extra + "}";
}

TEST(ServerLoginTest, AccountLoginsNeedATokenSignedByTheTrustedProvider) {
    LogCapture log;
    const std::string secret = "a-long-shared-secret-1234";
    ServerConfig config = Harness::TestConfig();
    config.accountProvider = "zuvo";
    config.accountSecret = secret;
    config.appId = "app";
    Harness h(config);
    // Expiry times are built from the harness clock, the one the server checks against, and not
    // from the real time.
    int64_t now = h.unix.NowSeconds();
    std::string good = AccountToken::Sign(secret, "open-1", now + 3600);

    TestClient a(h);
    JObjectPtr ok = AccountLogin(a, ZuvoData("open-1", good, R"(,"name":"Asha")"));
    ASSERT_TRUE(TestClient::Ok(ok)) << ok->ToString();
    EXPECT_EQ(ok["P"]["name"]->AsString(), "Asha");
    TestClient b(h);
    // A second token with another expiry leads to the same account, so the account hangs on the
    // openid and not on the token.
    ASSERT_TRUE(TestClient::Ok(AccountLogin(b, ZuvoData("open-1", AccountToken::Sign(secret, "open-1", now + 60)))));
    EXPECT_EQ(b.Account(), a.Account());

    // A token is the expiry, a dot and the signature. This takes the part after the dot so that it
    // can be joined to other expiries below.
    std::string mac = good.substr(good.find('.') + 1);
    std::string flipped = good;
    // Swaps the last digit for another valid one, so the token fails on its value and not on its
    // form.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    std::string upper = good;
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold.
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        const char* what;
        std::string data;
    };
    // Most entries spoil one part of a login that would otherwise pass. The expired one ends
    // exactly at the current second, so a token is valid only before its expiry and not at it. The
    // id with a space is signed correctly, which means the id itself is what gets refused.
    const std::vector<Case> cases = {
        {"no data", R"([])"},
        {"empty data", R"({})"},
        {"no token", R"({"type":"zuvo","appid":"app","openid":"open-1"})"},
        {"the provider's own session token", ZuvoData("open-1", "provider-session")},
        {"another account's token", ZuvoData("open-1", AccountToken::Sign(secret, "open-2", now + 3600))},
        {"signed with another secret", ZuvoData("open-1", AccountToken::Sign("another-secret-12345", "open-1", now + 3600))},
        {"expired", ZuvoData("open-1", AccountToken::Sign(secret, "open-1", now))},
        {"expiry changed after signing", ZuvoData("open-1", std::to_string(now + 99999) + "." + mac)},
        {"one digit of the signature changed", ZuvoData("open-1", flipped)},
        {"upper-case digits", ZuvoData("open-1", upper)},
        {"signature cut short", ZuvoData("open-1", good.substr(0, good.size() - 1))},
        {"no expiry", ZuvoData("open-1", "." + mac)},
        {"negative expiry", ZuvoData("open-1", "-5." + mac)},
        {"another application", R"({"type":"zuvo","appid":"other","openid":"open-1","token":")" + good + "\"}"},
        {"another provider", R"({"type":"gp","appid":"app","uid":"open-1","token":")" + good + "\"}"},
        {"a provider given as a number", R"({"type":7,"openid":"open-1","token":")" + good + "\"}"},
        {"an id with a space", ZuvoData("has space", AccountToken::Sign(secret, "has space", now + 60))},
    };
    // A fresh client is used for each case, and the same error is expected throughout; the text in
    // what names the case if one fails.
    for (const Case& c : cases) {
        TestClient t(h);
        JObjectPtr r = AccountLogin(t, c.data);
        EXPECT_EQ(TestClient::Error(r), h.texts.Error(Err::LoginFailed)) << c.what;
    }
    EXPECT_FALSE(log.Contains(secret));
    // The signature must stay out of the log as well as the secret, although many of the requests
    // above carried it.
    EXPECT_FALSE(log.Contains(mac));
}

TEST(ServerLoginTest, WithoutATrustedProviderNoAccountLoginIsTaken) {
    Harness h;
    // TestConfig is used unchanged, without naming a provider. The data is well formed for two
    // provider types, and both are turned down like a bad token.
    for (const std::string& data : std::vector<std::string>{
             R"({"type":"zuvo","appid":"app","openid":"open-1","token":"provider"})",
                                   R"({"type":"gp","uid":12345,"name":"Asha"})",
                                   R"({"type":"zuvo","openid":"x","token":")" +
                                       AccountToken::Sign("", "x", h.unix.NowSeconds() + 60) + "\"}"}) {
        TestClient c(h);
        EXPECT_EQ(TestClient::Error(AccountLogin(c, data)), h.texts.Error(Err::LoginFailed)) << data;
    }
    TestClient guest(h);
    EXPECT_TRUE(TestClient::Ok(guest.LoginGuest())) << "guests still play";
}

TEST(ServerLoginTest, ANameFromTheProviderIsCleanedOrReplaced) {
    const std::string secret = "a-long-shared-secret-1234";
    ServerConfig config = Harness::TestConfig();
    config.accountProvider = "zuvo";
    config.accountSecret = secret;
    Harness h(config);
    struct Case {
        std::string id, name, shown;
    };
    // The doubled backslashes send JSON escapes that the server decodes. A text direction override
    // and an escape character are taken out and the rest is kept, so "[31mRed" still shows its
    // bracket part. When nothing printable is left, or the name has 30 letters, it is replaced and
    // not shortened.
    for (const Case& c : std::vector<Case>{{"n1", "Ra\\u202Ejeev", "Rajeev"},
                                           {"n2", "\\u001b[31mRed", "[31mRed"},
                                           {"n3", "\\u0000\\u0007", ""},
                                           {"n4", std::string(30, 'x'), ""}}) {
        TestClient t(h);
        std::string token = AccountToken::Sign(secret, c.id, h.unix.NowSeconds() + 60);
        JObjectPtr r = AccountLogin(t, ZuvoData(c.id, token, R"(,"name":")" + c.name + "\""));
        ASSERT_TRUE(TestClient::Ok(r)) << r->ToString();
        std::string name = r["P"]["name"]->AsString();
        // An empty shown stands for a generated name. rfind with position 0 tests whether the name
        // begins with "Player".
        if (c.shown.empty())
            EXPECT_EQ(name.rfind("Player", 0), 0u) << c.id << " " << name;
        else
            EXPECT_EQ(name, c.shown) << c.id;
    }
}

TEST(ServerLoginTest, OthersSeeAnOldStoredNameCleaned) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    // As a name could be stored before names were checked.
    ASSERT_TRUE(h.storage->UpdateProfile(a.Account(), "Ev\xE2\x80\xAEil\x1b[5m", int64_t{1}, 0));
    // Logs in again after the direct write to storage, so that the session which joins the table
    // starts from the changed name.
    a.LoginGuest();
    b.LoginGuest();
    JObjectPtr q = JObject::New();
    q->Add("id", a.Account());
    // The stored name holds U+202E and an escape character; both are gone when it is shown, while
    // the plain "[5m" stays. The seat list below is a second way for others to see the name and
    // has to clean it too.
    EXPECT_EQ(b.Req(Actions::UserGetUserInfo, q)["P"]["name"]->AsString(), "Evil[5m");
    a.Join(0, 50);
    JObjectPtr desk = b.Join(0, 50);
    EXPECT_EQ(desk["P"]["players"][0]["name"]->AsString(), "Evil[5m");
}

TEST(ServerLoginTest, NewGuestAccountsArePacedPerClientAddress) {
    ServerConfig config = Harness::TestConfig();
    config.guestAccountsPerHour = 3;
    Harness h(config);
    // Opens a new client for each call and drops it on return, so the pacing cannot depend on a
    // connection that stays open.
    auto guest = [&](const std::string& udid, std::string_view remote) {
        TestClient c(h, udid, remote);
        return c.LoginGuest();
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TestClient::Ok(guest("dev-" + std::to_string(i), "203.0.113.5:4000")));
    // Another port of the same address is the same client address.
    JObjectPtr refused = guest("dev-3", "203.0.113.5:4001");
    EXPECT_EQ(TestClient::Error(refused), h.texts.Error(Err::TooManyAccounts));
    // A refused login must not leave an account behind, or the next try would pass as a known
    // device.
    EXPECT_FALSE(h.storage->Exists("guest", "dev-3"));
    EXPECT_TRUE(TestClient::Ok(guest("dev-0", "203.0.113.5:4002"))) << "known devices still log in";
    EXPECT_TRUE(TestClient::Ok(guest("dev-4", "198.51.100.7:4000"))) << "other addresses are not affected";

    // An IPv6 subscriber's whole /64 is one address; an IPv4-mapped address is its IPv4 address.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(TestClient::Ok(guest("v6-" + std::to_string(i), "2001:db8:1:2::" + std::to_string(i + 1) + ":80")));
    // Written with brackets and a different ending, but the first four groups are the same. They
    // make up the 64 bits that are counted, so the three accounts above have used up the
    // allowance.
    EXPECT_EQ(TestClient::Error(guest("v6-3", "[2001:db8:1:2:ffff::9]:80")), h.texts.Error(Err::TooManyAccounts));
    // The fourth group differs, which makes it another /64 with its own allowance.
    EXPECT_TRUE(TestClient::Ok(guest("v6-4", "2001:db8:1:3::1:80")));
    // Counts against the IPv4 address that made its three accounts at the top of the test.
    EXPECT_EQ(TestClient::Error(guest("v4-mapped", "::ffff:203.0.113.5:4000")), h.texts.Error(Err::TooManyAccounts));

    // One second over an hour, so the first accounts fall out of the count.
    h.Advance(3601);
    EXPECT_TRUE(TestClient::Ok(guest("dev-3", "203.0.113.5:4000"))) << "an hour later the address may make more";
}

TEST(ServerLoginTest, SessionTokensExpireAndEachLoginIssuesAFreshOne) {
    ServerConfig config = Harness::TestConfig();
    // Two days are 172800 seconds; the steps below are chosen around that number.
    config.sessionDays = 2;
    Harness h(config);
    TestClient a(h, "phone");
    ASSERT_TRUE(TestClient::Ok(a.LoginGuest()));
    std::string first = a.Token();
    int64_t account = a.Account();
    a.Disconnect();

    h.Advance(86400);
    TestClient b(h);
    ASSERT_TRUE(TestClient::Ok(b.Reconnect(account, first))) << "within its lifetime";
    b.Disconnect();
    // Together with the first day this makes 172801 seconds since the login, one too many. The
    // reconnect in between was 86401 seconds ago and would still be valid if it had restarted the
    // lifetime.
    h.Advance(86401);
    TestClient c(h);
    JObjectPtr expired = c.Reconnect(account, first);
    EXPECT_EQ(TestClient::Error(expired), h.texts.Error(Err::TokenInvalid)) << "a reconnect does not extend it";

    // A new login renews the lifetime with a new token.
    TestClient d(h, "phone");
    ASSERT_TRUE(TestClient::Ok(d.LoginGuest()));
    std::string second = d.Token();
    d.Disconnect();
    // Stops 10 seconds before the end of the second token's life. The 20 seconds added later put
    // it 10 seconds past the end.
    h.Advance(86400 * 2 - 10);
    TestClient e(h);
    EXPECT_TRUE(TestClient::Ok(e.Reconnect(account, second)));
    e.Disconnect();
    h.Advance(20);
    TestClient f(h);
    EXPECT_EQ(TestClient::Error(f.Reconnect(account, second)), h.texts.Error(Err::TokenInvalid));
}

TEST(ServerLoginTest, RequestsBeforeLoginAreRefused) {
    Harness h;
    TestClient c(h);
    // One action from each area is tried, and the login check has to come before any look at the
    // missing parameters.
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
    // A new account has played nothing, so the counters must be present and zero, not left out.
    for (const char* key : {"win", "lose", "escape", "rank2Win", "rank4Win", "totalEarn", "pawnsCapture"})
        EXPECT_EQ(info["P"][key]->AsInt(), 0) << key;

    // Each row breaks one rule. The names are empty, too long, or hold control characters or
    // invisible direction marks given as UTF-8 bytes; the explicit length of 4 keeps the zero byte
    // in the string. Avatars 0 and 11 and countries -1 and 247 are out of range. An edit with a
    // bad name is refused, while a provider's name is cleaned.
    for (auto [name, avatar, country] : std::vector<std::tuple<std::string, int, int>>{
             {"", 1, 0},
             {std::string(40, 'x'), 1, 0},
             {"a\nb", 1, 0},
             {"a\x1b[2Jb", 1, 0},
             {"Bob\xC2\x9B", 1, 0},
             {"abc\xE2\x80\xAEgpj", 1, 0},
             {"isolate\xE2\x81\xA6", 1, 0},
             {std::string("nul\0", 4), 1, 0},
             {"ok", 0, 0},
             {"ok", 11, 0},
             {"ok", 1, 247},
             {"ok", 1, -1}}) {
        JObjectPtr bad = JObject::New();
        bad->Add("name", name);
        bad->Add("avatar", avatar);
        bad->Add("country", country);
        EXPECT_FALSE(TestClient::Ok(c.Req(Actions::UserEditInfo, bad))) << name << avatar << country;
    }
    // Sent as raw text because the escape is half of a surrogate pair, which has no valid UTF-8
    // form. The answer is fetched by the request's ID of 900.
    c.SendText(R"({"T":"Req","ID":900,"A":"User.EditInfo","P":{"name":"ok\udc00","avatar":1,"country":0}})");
    EXPECT_EQ(TestClient::Error(c.TakeResp(900)), h.texts.Error(Err::BadName)) << "ill-formed UTF-8";
    // After all the refused edits the stored name is still the one from the single good edit.
    EXPECT_EQ(h.storage->Load(c.Account())->name, "Mira");
    // The second Add has to replace the id already in q: the expected error is about 424242 and
    // not about the caller's own account.
    q->Add("id", 424242);
    EXPECT_EQ(TestClient::Error(c.Req(Actions::UserGetUserInfo, q)), h.texts.Error(Err::NoSuchPlayer));
}

}  // namespace
}  // namespace ludo::testing
