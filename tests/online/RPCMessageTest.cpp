/*
 * Checks in memory, with no connection, how RPC messages are written, parsed and dispatched. JSON
 * output is compared as exact text, so member order is part of what the tests pin down. A
 * request's OnResp callback links the parts: it decides whether the request is written as Req or
 * Push, and it carries the outcome back to the test. Router tests register handlers, look them up
 * or dispatch to them, and watch the effect through locals captured by reference. The catalogue of
 * action names is run through the router's own name check.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/log/Log.h"
#include "online/protocol/Actions.h"
#include "online/protocol/Envelope.h"
#include "online/protocol/RPCMessage.h"
#include "online/protocol/RPCRouter.h"

namespace ludo {
namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. A text that fails
// to parse therefore marks the test as failed, but the empty result still goes on to the caller.
JObjectPtr Obj(std::string_view text) {
    JObjectPtr o = JObject::Parse(text);
    EXPECT_TRUE(o) << text;
    return o;
}

TEST(RPCReq, ToJsonNamesTheKindByTheCallbackAndKeepsMemberOrder) {
    // One request is changed step by step and written again each time, so ToJson must read the
    // current state. A null Param leaves P out, while an empty object is written as {}.
    RPCReq req(7, "Desk.Leave", nullptr);
    EXPECT_EQ(req.ToJson()->ToString(), R"({"T":"Push","ID":7,"A":"Desk.Leave"})");
    req.OnResp = [](const RPCResp&) {};
    EXPECT_TRUE(req.NeedResp());
    EXPECT_EQ(req.ToJson()->ToString(), R"({"T":"Req","ID":7,"A":"Desk.Leave"})");
    req.Param = JObject::New();
    EXPECT_EQ(req.ToJson()->ToString(), R"({"T":"Req","ID":7,"A":"Desk.Leave","P":{}})");
    req.Param->Add("bet", 100);
    EXPECT_EQ(req.ToJson()->ToString(), R"({"T":"Req","ID":7,"A":"Desk.Leave","P":{"bet":100}})");
}

TEST(RPCReq, FromJsonReadsTheEnvelopeAndRefusesMissingOrMistypedMembers) {
    // The members come in a different order from the one ToJson writes, so they must be found by
    // name. Parsing sets no callback, hence NeedResp is false.
    auto req = RPCReq::FromJson(Obj(R"({"A":"Desk.OnStart","P":{"index":2},"ID":5,"T":"Push"})"));
    EXPECT_EQ(req->ID, 5);
    EXPECT_EQ(req->Action, "Desk.OnStart");
    EXPECT_EQ(req->Param["index"]->AsInt(), 2);
    EXPECT_FALSE(req->NeedResp());
    EXPECT_FALSE(req->AllowRetry);
    EXPECT_EQ(req->SendTimes, 0);

    // P is lenient: when it is missing, an array or a number, Param becomes an empty object and
    // not null. A handler can then index Param without a null check.
    for (const char* text : {R"({"ID":1,"A":"Desk.OnRematch"})", R"({"ID":1,"A":"Desk.OnRematch","P":[1]})",
                             R"({"ID":1,"A":"Desk.OnRematch","P":3})"}) {
        auto r = RPCReq::FromJson(Obj(text));
        ASSERT_TRUE(r->Param) << text;
        EXPECT_EQ(r->Param->Count(), 0) << text;
    }
    // ID and A are strict, unlike P. A missing one throws, and so does one of the wrong type: the
    // text "1" is not converted to a number, nor 5 to an action name.
    for (const char* text : {R"({"A":"Desk.OnStart"})", R"({"ID":"1","A":"Desk.OnStart"})", R"({"ID":1})",
                             R"({"ID":1,"A":5})"}) {
        EXPECT_THROW(RPCReq::FromJson(Obj(text)), JInvalidTypeException) << text;
    }
}

TEST(RPCReq, RetCompletesThroughTheCallbackOnlyWhenThereIsOne) {
    auto req = RPCReq::Make(3, "Test.Echo", JObject::New());
    req->RetSuccess(JToken::Create(1));  // no callback: nothing happens

    std::vector<RPCResp> got;
    // Storing each outcome shows that both calls below reach the callback. The request does not
    // stop after its first answer.
    req->OnResp = [&](const RPCResp& r) { got.push_back(r); };
    req->RetSuccess(JToken::Create(42));
    req->RetError("bad", nullptr);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Req, req);
    EXPECT_TRUE(got[0].Success());
    EXPECT_EQ(got[0].Ret->AsInt(), 42);
    // Extra and Ret stay empty references when nothing was given for them, in contrast to a parsed
    // response, whose Ret is a JNone token.
    EXPECT_FALSE(got[0].Extra);
    EXPECT_FALSE(got[0].IsNetErr);
    EXPECT_FALSE(got[1].Success());
    EXPECT_EQ(got[1].Error, "bad");
    EXPECT_FALSE(got[1].Ret);

    // A request that is not shared still hands a usable request to the outcome.
    RPCReq local(9, "Test.Local", nullptr);
    // Declared outside the callback so that the request can be examined after RetSuccess returns.
    // Only its ID is compared, not its identity.
    RPCReqPtr seen;
    local.OnResp = [&](const RPCResp& r) { seen = r.Req; };
    local.RetSuccess(nullptr);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->ID, 9);
}

TEST(RPCResp, FromJsonKeepsWhatTheServerSent) {
    auto req = RPCReq::Make(1, "Game.Dice");
    // A null error means that none is expected, which is a different expectation from an empty
    // text.
    struct Case {
        const char* text;
        bool success;
        const char* error;
        const char* ret;  // compact text of "P", "none" for a JNone token
        bool extra;
    };
    // Members of the wrong type are dropped, not refused: with "E":5 the outcome still counts as a
    // success, and "EX":[1] leaves Extra empty. An error does not discard the result, so "no
    // coins" arrives together with {"coin":3}. An explicit null P reads as the text "null", while
    // a missing P is a JNone.
    const Case cases[] = {
        {R"({"T":"Resp","ID":1})", true, nullptr, "none", false},
        {R"({"T":"Resp","ID":1,"P":12})", true, nullptr, "12", false},
        {R"({"T":"Resp","ID":1,"E":"no coins","P":{"coin":3}})", false, "no coins", R"({"coin":3})", false},
        {R"({"T":"Resp","ID":1,"E":5,"P":"x"})", true, nullptr, "x", false},
        {R"({"T":"Resp","ID":1,"E":"gone","EX":{"action":"joinDeskNull"}})", false, "gone", "none", true},
        {R"({"T":"Resp","ID":1,"EX":[1]})", true, nullptr, "none", false},
        {R"({"T":"Resp","ID":1,"P":null})", true, nullptr, "null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RPCResp resp = RPCResp::FromJson(Obj(c.text), req);
        EXPECT_EQ(resp.Req, req);
        EXPECT_EQ(resp.Success(), c.success);
        EXPECT_EQ(resp.Error.has_value(), c.error != nullptr);
        if (c.error) {
            EXPECT_EQ(*resp.Error, c.error);
        }
        ASSERT_TRUE(resp.Ret);  // never an empty reference
        // Wrapping in string_view compares the characters; comparing two const char pointers would
        // compare addresses.
        if (std::string_view(c.ret) == "none") {
            EXPECT_TRUE(resp.Ret->IsNone());
        } else {
            EXPECT_EQ(resp.Ret->ToString(), c.ret);
        }
        EXPECT_EQ(static_cast<bool>(resp.Extra), c.extra);
        EXPECT_FALSE(resp.IsNetErr);
    }
    // A missing result is a JNone, so reading it as a number fails while the outcome succeeded.
    RPCResp bare = RPCResp::FromJson(Obj(R"({"T":"Resp","ID":1})"), req);
    EXPECT_THROW(bare.Ret->AsInt(), JInvalidTypeException);
}

TEST(RPCResp, ToJsonWritesOnlyPresentMembersInOrder) {
    auto req = RPCReq::Make(4, "Test.Echo");
    EXPECT_EQ(RPCResp(req, std::nullopt, nullptr).ToJson()->ToString(), R"({"T":"Resp","ID":4})");
    // With no request there is no ID to write, and ToJson leaves the member out instead of
    // failing.
    EXPECT_EQ(RPCResp(nullptr, std::nullopt, nullptr).ToJson()->ToString(), R"({"T":"Resp"})");
    // A null result omits P, as in the two lines above, but a JNone token is a present result and
    // is written as null.
    EXPECT_EQ(RPCResp(req, std::nullopt, JNone::New()).ToJson()->ToString(), R"({"T":"Resp","ID":4,"P":null})");
    JObjectPtr ex = JObject::New();
    ex->Add("action", "joinCoinPoor");
    EXPECT_EQ(RPCResp(req, std::string("poor"), JToken::Create(1), ex).ToJson()->ToString(),
              R"({"T":"Resp","ID":4,"E":"poor","P":1,"EX":{"action":"joinCoinPoor"}})");
}

// A handler class with marked methods, one of them private, and one unmarked method.
class Board {
public:
    // Records the calls in order, so a test can check both which methods ran and in what sequence.
    std::vector<std::string> calls;
    void OnStart(const RPCReqPtr& r) { calls.push_back("OnStart " + r->Action); }
    void OnPlayerJoin(const RPCReqPtr&) { calls.push_back("OnPlayerJoin"); }
    void Helper(const RPCReqPtr&) { calls.push_back("Helper"); }

    // Being a member, this function may name the private OnSecret. Access is checked where the
    // method is named, not where the resulting pointer is called.
    static std::span<const RPCInvokeAttribute<Board>> RPCInvokes() {
        // The array must be static because the returned span only points at it; an ordinary local
        // would be gone once the function returned.
        static const RPCInvokeAttribute<Board> marked[] = {
            LUDO_RPC_INVOKE(Board, OnStart), LUDO_RPC_INVOKE(Board, OnPlayerJoin), LUDO_RPC_INVOKE(Board, OnSecret)};
        return marked;
    }

private:
    void OnSecret(const RPCReqPtr&) { calls.push_back("OnSecret"); }
};

TEST(RPCRouter, RegistersMarkedMethodsUnderTheirOwnNamesAndComparesExactly) {
    RPCRouter router;
    Board board;
    // The handlers act on this very object, as its calls list shows later, so it has to outlive
    // their use.
    router.Register("Desk", board);
    for (const char* action : {"Desk.OnStart", "Desk.OnPlayerJoin", "Desk.OnSecret"}) {
        auto h = router.Get(action);
        ASSERT_TRUE(h) << action;
        h(RPCReq::Make(1, action));
    }
    EXPECT_EQ(board.calls, (std::vector<std::string>{"OnStart Desk.OnStart", "OnPlayerJoin", "OnSecret"}));
    // Each name misses by one detail: an unmarked method, the letter case of the module or of the
    // method, another module, a trailing dot, no dot, and a leading dot. Lookup neither trims nor
    // folds case.
    for (const char* action : {"Desk.Helper", "desk.OnStart", "Desk.onstart", "Game.OnStart", "Desk.OnStart.",
                               "DeskOnStart", ".Desk.OnStart"}) {
        EXPECT_FALSE(router.Get(action)) << action;
    }
}

TEST(RPCRouter, RegisterByActionSplitsAtEveryDot) {
    LogCapture log;
    RPCRouter router;
    int calls = 0;
    OnRPCReq count = [&](const RPCReqPtr&) { ++calls; };
    // A name must split into exactly two parts. "Desk" gives one, "Desk.On.Start" gives three, and
    // ".." gives three empty ones.
    for (const char* bad : {"Desk", "", "Desk.On.Start", "Desk..OnStart", ".."}) {
        // Clearing first makes each bad name produce its own error; otherwise the first message
        // would satisfy every later check.
        log.Clear();
        EXPECT_FALSE(router.Register(bad, count)) << bad;
        EXPECT_TRUE(log.ContainsError("RPC action should be Module.Method")) << bad;
    }
    // A refused name must leave nothing behind, not even an entry for its module.
    EXPECT_TRUE(router.rpcMap.empty());

    // A trailing dot names the empty method, which only a handler under that name serves.
    EXPECT_TRUE(router.Register("Desk.", count));
    EXPECT_TRUE(router.Get("Desk."));
    EXPECT_FALSE(router.Get("Desk"));
    // An empty module is accepted in the same way, since ".OnStart" still splits into two parts.
    EXPECT_TRUE(router.Register(".OnStart", count));
    EXPECT_TRUE(router.Get(".OnStart"));
}

TEST(RPCRouter, LaterRegistrationReplacesAndRemoveDropsEntries) {
    RPCRouter router;
    std::string last;
    // The joined name and the separate module and method reach the same entry, so the second
    // registration replaces the first and only "second" is recorded.
    router.Register("Game.OnDice", [&](const RPCReqPtr&) { last = "first"; });
    router.Register("Game", "OnDice", [&](const RPCReqPtr&) { last = "second"; });
    router.Register("Game.OnTurnEnd", [&](const RPCReqPtr&) { last = "end"; });
    router.Register("Desk.OnStart", [&](const RPCReqPtr&) { last = "start"; });
    router.Get("Game.OnDice")(RPCReq::Make(1, "Game.OnDice"));
    EXPECT_EQ(last, "second");

    router.Remove("Game", "OnDice");
    // Removing from a module that was never registered has no effect and is not an error.
    router.Remove("Nope", "OnDice");
    EXPECT_FALSE(router.Get("Game.OnDice"));
    EXPECT_TRUE(router.Get("Game.OnTurnEnd"));
    // Without a method name the whole module goes: Game.OnTurnEnd disappears although it was not
    // named, while Desk.OnStart stays.
    router.Remove("Game");
    EXPECT_FALSE(router.Get("Game.OnTurnEnd"));
    EXPECT_TRUE(router.Get("Desk.OnStart"));
    router.RemoveAll();
    EXPECT_FALSE(router.Get("Desk.OnStart"));
}

TEST(RPCRouter, DispatchAnswersUnknownRequestsAndContainsHandlerErrors) {
    LogCapture log;
    RPCRouter router;
    // Requests without an "index" member make AsInt throw here, which is how the handler error
    // below is provoked.
    router.Register("Desk.OnStart", [](const RPCReqPtr& r) { r->Param["index"]->AsInt(); });

    std::vector<RPCResp> answers;
    auto unknown = RPCReq::Make(8, "Desk.Nothing");
    unknown->OnResp = [&](const RPCResp& r) { answers.push_back(r); };
    // False means that no handler was found; the caller still gets an answer, because Dispatch
    // completes the request through OnResp.
    EXPECT_FALSE(router.Dispatch(unknown));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Error, "RPC请求不支持");
    EXPECT_EQ(answers[0].ToJson()->ToString(), R"({"T":"Resp","ID":8,"E":"RPC\u8BF7\u6C42\u4E0D\u652F\u6301"})");

    EXPECT_FALSE(router.Dispatch(RPCReq::Make(9, "Desk.Nothing")));  // a push is dropped silently

    // A mistyped member is a type error inside the handler: logged, not thrown, no answer.
    auto bad = RPCReq::Make(10, "Desk.OnStart", JObject::New());
    bad->OnResp = [&](const RPCResp& r) { answers.push_back(r); };
    EXPECT_NO_THROW(router.Dispatch(bad));
    EXPECT_TRUE(log.ContainsError("RPC处理发生异常"));
    EXPECT_TRUE(log.ContainsError("AsInt"));
    // The count is still 1 from the unknown request, so a handler that throws leaves its caller
    // without an answer.
    EXPECT_EQ(answers.size(), 1u);
}

TEST(Envelope, BuildsEveryKindInProtocolOrder) {
    JObjectPtr p = JObject::New();
    p->Add("mode", 1);
    EXPECT_EQ(Envelope::Req(3, Actions::DeskJoin, p), R"({"T":"Req","ID":3,"A":"Desk.Join","P":{"mode":1}})");
    EXPECT_EQ(Envelope::Push(4, Pushes::GameOnTurnEnd), R"({"T":"Push","ID":4,"A":"Game.OnTurnEnd"})");
    EXPECT_EQ(Envelope::Resp(5, std::nullopt, nullptr), R"({"T":"Resp","ID":5})");
    EXPECT_EQ(Envelope::Resp(5, std::string("e"), JToken::Create(2)), R"({"T":"Resp","ID":5,"E":"e","P":2})");
    EXPECT_EQ(Envelope::Ping(123456), R"({"T":"Ping","P":123456})");
    // This value is far above 2147483647, the largest 32-bit signed integer, so it would be cut if
    // Ping took a plain int.
    EXPECT_EQ(Envelope::Ping(1700000000000), R"({"T":"Ping","P":1700000000000})");
    auto probe = Envelope::Parse(R"({"P":"odd","T":"Ping"})");
    ASSERT_TRUE(probe);
    // Pong returns the token it was given unchanged. A text is used to show that the value need
    // not be a number.
    EXPECT_EQ(Envelope::Pong(probe->Body["P"]), R"({"T":"Pong","P":"odd"})");
    EXPECT_EQ(Envelope::Kill("bye"), R"({"T":"Kill","R":"bye"})");
}

TEST(Envelope, ParseNeedsAnObjectWithATextKind) {
    auto ok = Envelope::Parse(R"({"T":"Resp","ID":2})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Kind, "Resp");
    EXPECT_EQ(ok->Body["ID"]->AsInt(), 2);
    // Any text is accepted as a kind; deciding whether it is a known one is left to whoever reads
    // the envelope.
    auto other = Envelope::Parse(R"({"T":"Hello"})");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Kind, "Hello");

    // The inputs cover unparsable text, JSON that is not an object, a missing kind and a kind that
    // is not text. The last one only lacks its closing brace.
    for (const char* text : {"", "not json", "[1,2]", "5", R"({"ID":2})", R"({"T":1})", R"({"T":"Req")"}) {
        auto parsed = Envelope::Parse(text);
        EXPECT_FALSE(parsed) << text;
        EXPECT_FALSE(parsed.Error().empty()) << text;
    }
}

TEST(Envelope, MaskedTextHidesTokensAndLoginDataAtAnyDepth) {
    struct Case { const char* json; const char* masked; };
    // Only exact member names are masked, so "Token" and "tokens" are kept. The whole value is
    // replaced whatever its type, even null, and objects inside arrays are searched too. In the
    // last row "data" is first an array element, not a member name, and stays.
    const Case cases[] = {
        {R"({"token":"abc","coin":5})", R"({"token":"***","coin":5})"},
        {R"({"pkgType":"p","data":{"pw":"x"},"lang":"en"})", R"({"pkgType":"p","data":"***","lang":"en"})"},
        {R"({"desk":{"players":[{"token":"t1"},{"name":"n"}]}})", R"({"desk":{"players":[{"token":"***"},{"name":"n"}]}})"},
        {R"({"Token":"kept","tokens":"kept"})", R"({"Token":"kept","tokens":"kept"})"},
        {R"(["data",{"data":null}])", R"(["data",{"data":"***"}])"},
    };
    for (const Case& c : cases) EXPECT_EQ(Envelope::MaskedText(JToken::Parse(c.json)), c.masked) << c.json;
    EXPECT_EQ(Envelope::MaskedText(JToken::Create(7)), "7");
    EXPECT_EQ(Envelope::MaskedText(JToken::Create("t")), "\"t\"");
    // A null reference and a JNone both give empty text, so callers need not test for a value
    // first.
    EXPECT_EQ(Envelope::MaskedText(nullptr), "");
    EXPECT_EQ(Envelope::MaskedText(JNone::New()), "");
}

TEST(Actions, CatalogueNamesAreModuleDotMethodAndUnique) {
    RPCRouter router;
    // Shared by both lists, so a name may not appear twice even when one use is an action and the
    // other a push.
    std::set<std::string_view> seen;
    for (auto list : {Actions::All(), Pushes::All()}) {
        for (std::string_view a : list) {
            EXPECT_TRUE(seen.insert(a).second) << a;
            // Register returns false unless the name has exactly two parts, so it serves here as
            // the format check.
            EXPECT_TRUE(router.Register(a, [](const RPCReqPtr&) {})) << a;
        }
    }
    for (std::string_view p : Pushes::All()) {
        bool desk = p.starts_with("Desk.On"), game = p.starts_with("Game.On");
        EXPECT_TRUE(desk || game) << p;
    }
}

}  // namespace
}  // namespace ludo
