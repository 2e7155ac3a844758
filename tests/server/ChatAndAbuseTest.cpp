/*
 * Plays chat and hostile traffic against a server in the harness, through test clients whose
 * answers and pushes are read back. A chat request is checked for kind, length and allowance, and
 * what passes reaches the seats of the sender's table as a push. The abuse tests send raw text
 * instead, to reach message parsing, rate limits and timeouts. Time moves only when a test
 * advances it, so allowances and timeouts are exact. A client must log in and sit at a table
 * before its chat can be accepted.
 */
#include "ServerHarness.h"

namespace ludo::testing {
namespace {

TEST(ServerChatTest, MessagesGoToEverySeatIncludingTheSender) {
    Harness h;
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    a.Join(0, 50);
    b.Join(0, 50);
    // The text holds multi-byte UTF-8, which must come through byte for byte.
    ASSERT_TRUE(TestClient::Ok(b.Chat(0, "hello \xe4\xbd\xa0\xe5\xa5\xbd")));
    for (TestClient* c : {&a, &b}) {
        auto msgs = c->Pushes(Pushes::DeskOnChatMsg);
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0]["P"]["type"]->AsInt(), 0);
        // Seats count from 0 and b joined second, so its index is 1. The sender's own copy carries
        // the same index.
        EXPECT_EQ(msgs[0]["P"]["index"]->AsInt(), 1);
        EXPECT_EQ(msgs[0]["P"]["msg"]->AsString(), "hello \xe4\xbd\xa0\xe5\xa5\xbd");
    }
}

TEST(ServerChatTest, TextIsRelayedWithoutControlsOrDirectionOverrides) {
    ServerConfig config = Harness::TestConfig();
    // The allowance is raised so that no case is refused for speed, and the limit of five
    // characters is there for the last case.
    config.chatBurst = 100;
    config.chatMaxChars = 5;
    Harness h(config);
    TestClient a(h), b(h);
    a.LoginGuest();
    b.LoginGuest();
    a.Join(0, 50);
    b.Join(0, 50);
    struct Case {
        const char* what;
        std::string sent;
        std::string relayed;  // empty: refused with ChatBad
    };
    // The nul case gives its length because a plain C string would end at the nul. Some literals
    // are split because a hex escape swallows every hex digit that follows it. The last case sends
    // eight characters, three of them escapes; the five that remain just fit the limit, so the
    // count is taken after stripping.
    const std::vector<Case> cases = {
        {"nul", std::string("g\0g", 3), "gg"},
        {"bell and escape sequence", "\a\x1b[2Jhi", "[2Jhi"},
        {"c1 control sequence introducer", "\xC2\x9B" "31m", "31m"},
        {"right-to-left override", "ab\xE2\x80\xAE" "cd", "abcd"},
        {"isolates", "\xE2\x81\xA6" "x\xE2\x81\xA9", "x"},
        {"direction marks", "\xE2\x80\x8F" "ok", "ok"},
        {"only controls", "\x1b\x07\n", ""},
        {"limit counts what is relayed", "\x1b\x1b\x1b" "12345", "12345"},
    };
    for (const Case& c : cases) {
        JObjectPtr r = b.Chat(0, c.sent);
        if (c.relayed.empty()) {
            EXPECT_EQ(TestClient::Error(r), h.texts.Error(Err::ChatBad)) << c.what;
            // A refusal must be silent for the table, so neither seat may have a push.
            for (TestClient* seat : {&a, &b}) EXPECT_TRUE(seat->Pushes(Pushes::DeskOnChatMsg).empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(TestClient::Ok(r)) << c.what << " " << r->ToString();
        for (TestClient* seat : {&a, &b}) {
            auto msgs = seat->Pushes(Pushes::DeskOnChatMsg);
            // The clients live through all the cases, so a count of one also relies on Pushes
            // handing over each message once.
            ASSERT_EQ(msgs.size(), 1u) << c.what;
            EXPECT_EQ(msgs[0]["P"]["msg"]->AsString(), c.relayed) << c.what;
        }
    }
    // A lone surrogate escape reads as ill-formed UTF-8: refused, not passed on.
    b.SendText(R"({"T":"Req","ID":900,"A":"Desk.SendChat","P":{"type":0,"msg":"ok\ud800"}})");
    EXPECT_EQ(TestClient::Error(b.TakeResp(900)), h.texts.Error(Err::ChatBad));
    EXPECT_TRUE(a.Pushes(Pushes::DeskOnChatMsg).empty());
}

// Walks the edges of each kind of message, then the speed limit. The refused messages come first
// and must not use up the allowance, since three good ones still pass afterwards.
TEST(ServerChatTest, KindsLengthsAndTheAllowance) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    // A friend room stays as it is however long the test waits.
    JObjectPtr bet = JObject::New();
    bet->Add("bet", 50);
    ASSERT_TRUE(TestClient::Ok(a.Req(Actions::DeskCreate, bet)));
    struct Case {
        int type;
        std::string msg;
        std::string_view err;
    };
    // Type 0 is text of 1 to 200 characters. Types 1 and 2 take a whole number sent as text, 0 to
    // 11 and 0 to 29, with nothing after the digits. Type 3 does not exist.
    for (const Case& c : std::vector<Case>{{0, "", Err::ChatBad},
                                           {0, std::string(201, 'x'), Err::ChatTooLong},
                                           {1, "12", Err::ChatBad},
                                           {1, "-1", Err::ChatBad},
                                           {1, "3x", Err::ChatBad},
                                           {2, "30", Err::ChatBad},
                                           {3, "1", Err::ChatBad}}) {
        EXPECT_EQ(TestClient::Error(a.Chat(c.type, c.msg)), h.texts.Error(c.err)) << c.type << " " << c.msg;
    }
    EXPECT_TRUE(TestClient::Ok(a.Chat(1, "11")));
    EXPECT_TRUE(TestClient::Ok(a.Chat(2, "29")));
    EXPECT_TRUE(TestClient::Ok(a.Chat(0, std::string(200, 'y'))));
    // The three messages above spent the whole allowance, so the fourth is refused even though its
    // content is fine.
    EXPECT_EQ(TestClient::Error(a.Chat(0, "more")), h.texts.Error(Err::ChatTooFast));
    // Ten seconds give back one message and no more. The thirty seconds further down give back
    // three, which fills the allowance again.
    h.Advance(10);
    EXPECT_TRUE(TestClient::Ok(a.Chat(0, "one more")));
    EXPECT_EQ(TestClient::Error(a.Chat(0, "again")), h.texts.Error(Err::ChatTooFast));
    h.Advance(30);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(TestClient::Ok(a.Chat(1, "0")));

    // Logged in but seated nowhere, so there is no table to relay to.
    TestClient lonely(h);
    lonely.LoginGuest();
    EXPECT_EQ(TestClient::Error(lonely.Chat(0, "hi")), h.texts.Error(Err::NotAtTable));
}

TEST(ServerAbuseTest, BadInputGetsAnErrorOrNothingAndChangesNothing) {
    Harness h;
    TestClient a(h);
    a.LoginGuest();
    // Each entry fails to parse, is not a request, or has no usable request ID, so there is
    // nothing to address an answer to. The server must stay quiet and keep the connection open.
    const std::vector<std::string> junk = {
        "", "not json", "[1,2,3]", "42", R"({"T":5})", R"({"T":"Req"})", R"({"T":"Req","ID":"7","A":"Desk.Join"})",
        R"({"T":"Resp","ID":1})", R"({"T":"Push","ID":1,"A":"Desk.Leave"})", R"({"T":"Kill","R":"bye"})",
        std::string(40, '{'), "{\"T\":\"Req\",\"ID\":1,\"A\":\"\xff\xfe\"}", R"({"T":"Req","ID":1e300,"A":"x"})"};
    for (const auto& text : junk) a.SendText(text);
    EXPECT_TRUE(a.Others("Resp").empty());
    EXPECT_FALSE(a.Closed());

    struct Case {
        std::string text;
        std::string_view err;
    };
    // These carry a proper ID, so each must be answered with its own error. An action that is text
    // but unknown differs from one of the wrong type, and a bet sent as text is a bad stake, not
    // 50.
    for (const Case& c : std::vector<Case>{
             {R"({"T":"Req","ID":2,"A":"Desk.Nothing","P":{}})", Err::UnknownAction},
             {R"({"T":"Req","ID":3,"A":"NoDot"})", Err::UnknownAction},
             {R"({"T":"Req","ID":4,"A":7})", Err::BadRequest},
             {R"({"T":"Req","ID":5,"A":"Desk.Join","P":[1]})", Err::BadRequest},
             {R"({"T":"Req","ID":6,"A":"Desk.Join","P":{"mode":0,"bet":"50"}})", Err::BadStake},
             {R"({"T":"Req","ID":7,"A":"Game.Dice","P":{"dice":3}})", Err::NotAtTable},
             {R"({"T":"Req","ID":8,"A":"Desk.Resume"})", Err::NotAtTable}}) {
        a.SendText(c.text);
        auto resps = a.Others("Resp");
        (void)resps;
        // The ID is read back from the request, so a case needs to state it only once.
        int32_t id = JToken::Parse(c.text)["ID"]->AsInt();
        JObjectPtr r = a.TakeResp(id);
        EXPECT_EQ(TestClient::Error(r), h.texts.Error(c.err)) << c.text;
    }
    // No stake was taken by the refused joins.
    EXPECT_EQ(h.storage->Load(a.Account())->coin, 1000);
    EXPECT_GT(h.server->GetCounters().badMessages, 5u);
}

TEST(ServerAbuseTest, PingIsAnsweredWithItsOwnValue) {
    Harness h;
    TestClient a(h);
    // This client has not logged in, so a ping needs no account.
    a.SendText(R"({"T":"Ping","P":123456})");
    auto pongs = a.Others("Pong");
    ASSERT_EQ(pongs.size(), 1u);
    EXPECT_EQ(pongs[0]["P"]->AsInt(), 123456);
}

TEST(ServerAbuseTest, FloodsAndHugeMessagesDropOnlyThatConnection) {
    ServerConfig c = Harness::TestConfig();
    // Puts the burst back to the default of ServerConfig, so the flood meets the ordinary limit.
    c.rateBurst = ServerConfig().rateBurst;
    Harness h(c);
    TestClient flood(h), huge(h), calm(h);
    for (auto* c : {&flood, &huge, &calm}) c->LoginGuest();
    // The clock stands still during the loop, so no allowance comes back between the pings.
    for (int i = 0; i < 100; ++i) flood.SendText(R"({"T":"Ping","P":1})");
    EXPECT_TRUE(flood.Closed());
    // The filler alone is as long as the limit, so the JSON around it puts the message over,
    // whatever the limit is.
    huge.SendText(R"({"T":"Ping","P":")" + std::string(size_t(h.config.maxMessageBytes), 'x') + "\"}");
    EXPECT_TRUE(huge.Closed());
    EXPECT_FALSE(calm.Closed());
    EXPECT_TRUE(TestClient::Ok(calm.Join(0, 50)));
    // A steady client under the rate is never dropped.
    for (int i = 0; i < 200; ++i) {
        // One ping each 0.1 seconds is ten a second, kept up for twenty seconds.
        calm.SendText(R"({"T":"Ping","P":1})");
        h.clock.Advance(0.1);
    }
    EXPECT_FALSE(calm.Closed());
}

TEST(ServerAbuseTest, SilentConnectionsAreProbedThenDropped) {
    ServerConfig c = Harness::TestConfig();
    ServerConfig defaults;
    // The real timeouts are needed here, so the three that matter are copied from a default
    // ServerConfig.
    c.probeAfter = defaults.probeAfter;
    c.dropAfter = defaults.dropAfter;
    c.loginTimeout = defaults.loginTimeout;
    Harness h(c);
    TestClient quiet(h), nologin(h);
    quiet.LoginGuest();
    nologin.SendText(R"({"T":"Ping","P":1})");
    quiet.Join(0, 50);
    h.Advance(h.config.probeAfter + 0.5);
    EXPECT_EQ(quiet.Others("Ping").size(), 1u);
    EXPECT_FALSE(quiet.Closed());
    // With the earlier step this makes loginTimeout + 0.5 seconds in all. That passes the login
    // limit, and the quiet client, which never answered its probe, must have reached its drop time
    // too.
    h.Advance(h.config.loginTimeout - h.config.probeAfter);
    EXPECT_TRUE(nologin.Closed()) << "a connection that never logs in goes";
    EXPECT_TRUE(quiet.Closed()) << "silent for the whole drop time";
    EXPECT_EQ(h.server->TableOf(quiet.Account()), nullptr) << "its waiting seat is freed";
    EXPECT_EQ(h.server->GetCounters().connections, 0u);
}

}  // namespace
}  // namespace ludo::testing
