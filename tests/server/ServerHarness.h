#pragma once
// A game server without sockets, on manual clocks and a seeded generator, with scripted clients
// that speak the wire format.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/core/TempDir.h"
#include "foundation/json/Json.h"
#include "foundation/time/TimeSource.h"
#include "online/protocol/Actions.h"
#include "server/core/GameServer.h"

namespace ludo::testing {

// Records outgoing traffic per connection. Closing merely notes the id, so messages queued before
// or after a close can still be read.
class FakeNet : public Transport {
public:
    void Send(ConnId id, const std::string& text) override { inbox[id].push_back(text); }
    void Close(ConnId id) override { closed.insert(id); }
    std::map<ConnId, std::deque<std::string>> inbox;
    std::set<ConnId> closed;
};

inline std::string ServerTextsPath() { return std::string(LUDO_SOURCE_DIR) + "/server/assets/server-texts.json"; }

struct Harness {
    explicit Harness(ServerConfig c = TestConfig()) : scope(&clock, &unix, &random), config(std::move(c)) {
        config.db = dir / "ludo.db";
        OpenStorage();
        auto loaded = texts.Load(ServerTextsPath());
        EXPECT_TRUE(loaded) << loaded.Error();
        server = std::make_unique<GameServer>(config, *storage, texts, net);
        // Secret seeds counted up instead of drawn, so every run of a test plays the same faces.
        server->SetDiceSeedSource([n = uint64_t{0}](const std::string&) mutable {
            FairDice::Seed s{};
            ++n;
            for (size_t i = 0; i < 8; ++i) s[i] = static_cast<unsigned char>(n >> (8 * i));
            return std::optional<FairDice::Seed>(s);
        });
    }
    ~Harness() {
        server.reset();
        storage.reset();
    }

    static ServerConfig TestConfig() {
        ServerConfig c;
        c.robotWait = 5;
        c.robotThinkMs = 0;
        c.turnSeconds = 15;
        c.startCoins = 1000;
        c.startDiamonds = 10;
        c.fullSync = false;
        // Scripted games send far faster than people; the limit has its own test.
        c.rateBurst = 1e6;
        // Scripted clients do not ping while the clock jumps; silence has its own test.
        c.probeAfter = 1e5;
        c.dropAfter = 2e5;
        c.loginTimeout = 1e5;
        // Every scripted client comes from one address; the limits per address have their own tests.
        c.guestAccountsPerHour = 0;
        c.joinFailAddressLimit = 1'000'000;
        c.joinFailLimit = 1'000'000;
        return c;
    }

    void OpenStorage() {
        Storage::Options o;
        o.path = config.db;
        o.fullSync = false;
        o.startCoins = config.startCoins;
        o.startDiamonds = config.startDiamonds;
        o.sessionSeconds = int64_t(config.sessionDays * 86400);
        auto opened = Storage::Open(o);
        ASSERT_TRUE(opened) << opened.Error();
        storage = std::move(opened).Value();
    }

    // The next tables' first rolls show these faces from the normal die, for seats bringing these client
    // seeds: each gets a secret seed found by trying seeds until the draw gives them. The scheme itself
    // is unchanged, so every face still verifies against the revealed seed.
    void RigDice(std::vector<int> faces, std::vector<std::string> seeds = {"", ""}) {
        server->SetDiceSeedSource([faces, seeds](const std::string& table) {
            FairDice::Seed s{};
            for (uint64_t n = 1;; ++n) {
                for (size_t i = 0; i < 8; ++i) s[i] = static_cast<unsigned char>(n >> (8 * i));
                FairDice::Drawer draw(s, table, seeds);
                size_t k = 0;
                while (k < faces.size() && draw.Face(int64_t(k + 1), FairDice::Faces(FairDice::NoCheat)) == faces[k]) ++k;
                if (k == faces.size()) return std::optional<FairDice::Seed>(s);
            }
        });
    }

    // Moves both clocks and runs what became due.
    void Advance(double seconds) {
        clock.Advance(seconds);
        // Fractions of a millisecond are cut off: 0.05 s becomes 50 ms, while 0.0005 s moves the
        // first clock but not this one.
        unix.AdvanceMs(int64_t(seconds * 1000));
        // One tick follows the whole jump, however long, so a test that needs steps in between
        // must advance in smaller pieces.
        server->Tick();
    }

    ManualClock clock{100};
    ManualUnixClock unix{1'700'000'000'000};
    // The fixed seed makes runs repeatable. PlayOut draws from this generator too, so an extra
    // roll shifts the draws after it.
    SeededRandom random{7};
    ScopedTimeSources scope;
    TempDir dir;
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    ServerTexts texts;
    FakeNet net;
    std::unique_ptr<GameServer> server;
};

// One scripted client on one connection.
class TestClient {
public:
    TestClient(Harness& h, std::string udid = {}, std::string_view remote = "test")
        : h_(h), id_(++NextConn()), udid_(std::move(udid)) {
        EXPECT_TRUE(h_.server->OnOpen(id_, remote));
    }

    ConnId Conn() const { return id_; }
    int64_t Account() const { return account_; }
    const std::string& Token() const { return token_; }
    // True once the server has called Close for this connection; Disconnect does not itself touch
    // that set.
    bool Closed() const { return h_.net.closed.count(id_) != 0; }

    void SendText(const std::string& text) { h_.server->OnMessage(id_, text); }

    // Sends a request and returns its answer (pushes that came meanwhile are kept).
    JObjectPtr Req(std::string_view action, JObjectPtr param = JObject::New()) {
        int32_t id = ++lastId_;
        JObjectPtr o = JObject::New();
        o->Add("T", "Req");
        o->Add("ID", id);
        o->Add("A", action);
        // A null param leaves "P" out of the request, while the default sends an empty object.
        if (param) o->Add("P", JTokenPtr(param));
        SendText(o->ToString());
        // Nothing here waits, so the answer must already be queued when OnMessage returns.
        return TakeResp(id);
    }

    // Looks the answer up by its id, so answers may be taken in another order than they came. A
    // missing one fails the test without stopping it and gives back an empty object.
    JObjectPtr TakeResp(int32_t id) {
        Drain();
        for (auto it = resps_.begin(); it != resps_.end(); ++it) {
            if ((*it)["ID"]->OptInt(-1) == id) {
                JObjectPtr r = *it;
                resps_.erase(it);
                return r;
            }
        }
        ADD_FAILURE() << "no answer for request " << id;
        return JObject::New();
    }

    static bool Ok(const JObjectPtr& resp) { return resp->Find("E") == nullptr && resp["T"]->OptString() == "Resp"; }
    static std::string Error(const JObjectPtr& resp) { return resp["E"]->OptString(); }

    // Every message of that kind received so far (consumed).
    std::vector<JObjectPtr> Pushes(std::string_view action) {
        Drain();
        std::vector<JObjectPtr> out, keep;
        // The condition picks the list to append to. With pushes A, B, A, asking for A returns
        // both in order and leaves B for a later call.
        for (auto& p : pushes_) (p["A"]->OptString() == action ? out : keep).push_back(p);
        pushes_ = keep;
        return out;
    }
    // The order of the pushes received so far, without consuming them.
    std::vector<std::string> PushActions() {
        Drain();
        std::vector<std::string> out;
        for (auto& p : pushes_) out.push_back(p["A"]->OptString());
        return out;
    }
    void ClearPushes() {
        Drain();
        pushes_.clear();
    }
    // Takes messages whose kind is neither "Resp" nor "Push", such as "Pong" or "Kill", and keeps
    // those of other kinds.
    std::vector<JObjectPtr> Others(std::string_view kind) {
        Drain();
        std::vector<JObjectPtr> out, keep;
        for (auto& p : others_) (p["T"]->OptString() == kind ? out : keep).push_back(p);
        others_ = keep;
        return out;
    }

    JObjectPtr LoginGuest() {
        // The made-up name is stored, so a repeated login from this client uses the same udid;
        // connection 3 becomes "device-3".
        if (udid_.empty()) udid_ = "device-" + std::to_string(id_);
        JObjectPtr p = JObject::New();
        p->Add("pkgType", "test");
        p->Add("udid", udid_);
        JObjectPtr r = Req(Actions::UserOnline, p);
        Remember(r);
        return r;
    }
    JObjectPtr Reconnect(int64_t account, const std::string& token) {
        JObjectPtr p = JObject::New();
        p->Add("pkgType", "test");
        p->Add("id", account);
        p->Add("token", token);
        p->Add("lang", "English");
        JObjectPtr r = Req(Actions::UserReconnect, p);
        Remember(r);
        return r;
    }
    void Remember(const JObjectPtr& r) {
        // A refused login leaves the earlier account and token in place.
        if (!Ok(r)) return;
        JObjectPtr res = r["P"]->GetObject();
        account_ = res["id"]->AsLong();
        token_ = res["token"]->OptString();
    }

    JObjectPtr Join(int mode, int bet) {
        JObjectPtr p = JObject::New();
        p->Add("mode", mode);
        p->Add("bet", bet);
        return Req(Actions::DeskJoin, p);
    }
    JObjectPtr Ready() {
        JObjectPtr p = JObject::New();
        p->Add("ready", true);
        return Req(Actions::DeskChangeReady, p);
    }
    // `dice` is the face a client would name; the server draws its own. A cheat asks for even faces.
    JObjectPtr Dice(int dice, bool cheat = false) {
        JObjectPtr p = JObject::New();
        p->Add("dice", dice);
        p->Add("useCheat", cheat);
        if (cheat) p->Add("cheat", 0);
        return Req(Actions::GameDice, p);
    }
    JObjectPtr Move(int piece, int dice) {
        JObjectPtr p = JObject::New();
        p->Add("piece", piece);
        p->Add("dice", dice);
        return Req(Actions::GamePieceMove, p);
    }
    JObjectPtr Chat(int type, const std::string& msg) {
        JObjectPtr p = JObject::New();
        p->Add("type", type);
        p->Add("msg", msg);
        return Req(Actions::DeskSendChat, p);
    }

    void Disconnect() { h_.server->OnClose(id_); }

private:
    // The function-local static gives one counter to all users of this header without a separate
    // definition.
    static ConnId& NextConn() {
        static ConnId n = 0;
        return n;
    }
    void Drain() {
        auto& q = h_.net.inbox[id_];
        while (!q.empty()) {
            // Parsed before the pop, because front() refers to the string that pop_front destroys.
            JObjectPtr m = JToken::Parse(q.front())->AsObject();
            q.pop_front();
            std::string kind = m["T"]->OptString();
            if (kind == "Resp")
                resps_.push_back(m);
            else if (kind == "Push")
                pushes_.push_back(m);
            else
                others_.push_back(m);
        }
    }

    Harness& h_;
    ConnId id_;
    std::string udid_;
    int32_t lastId_ = 0;
    int64_t account_ = 0;
    std::string token_;
    std::vector<JObjectPtr> resps_, pushes_, others_;
};

// Two people at a two-seat table with the game running; `first` is whoever moves first.
struct TwoPlayerGame {
    explicit TwoPlayerGame(Harness& h) : a(h), b(h) {
        a.LoginGuest();
        b.LoginGuest();
        a.Join(0, 250);
        b.Join(0, 250);
        a.Ready();
        b.Ready();
        table = h.server->TableOf(a.Account());
        int cur = table->Game().CurPlayerIndex;
        first = table->SeatOf(a.Account()) == cur ? &a : &b;
        second = first == &a ? &b : &a;
    }
    TestClient a, b;
    const Table* table = nullptr;
    TestClient* first = nullptr;
    TestClient* second = nullptr;
};

// Plays the human seats of a running table until it ends: each rolls a random face and moves the
// first piece that may move. Returns false when the game did not end within the step budget.
inline bool PlayOut(Harness& h, std::vector<TestClient*> clients, int maxSteps = 20000) {
    for (int step = 0; step < maxSteps; ++step) {
        // Looked up anew at every step, since the table may be gone after the last request. A
        // table that is not in the Playing phase counts as ended, so start the game before calling
        // this.
        const Table* t = h.server->TableOf(clients[0]->Account());
        if (!t || t->GetPhase() != Table::Phase::Playing) return true;
        const auto& g = t->Game();
        bool acted = false;
        for (TestClient* c : clients) {
            if (t->SeatOf(c->Account()) != g.CurPlayerIndex) continue;
            const auto& p = g.Players[size_t(g.CurPlayerIndex)];
            if (p.State == GameState::Start) {
                c->Dice(h.random.Range(1, 7));
                acted = true;
            } else if (p.State == GameState::MyTurn) {
                uint8_t mask = Rules::MovableMask(g, g.CurPlayerIndex, p.CurDice);
                // Bit i of the mask stands for piece i: with binary 0100, pieces 0 and 1 are
                // skipped and piece 2 moves.
                int piece = 0;
                while (piece < 4 && !(mask & (1 << piece))) ++piece;
                c->Move(piece, p.CurDice);
                acted = true;
            }
            // One request per step at most: it may have changed the turn or ended the game, so the
            // table is read again before the next.
            break;
        }
        // No listed client could act, for instance on a robot's turn, so 50 ms pass to let the
        // server go on.
        if (!acted) h.Advance(0.05);
    }
    return false;
}

}  // namespace ludo::testing
