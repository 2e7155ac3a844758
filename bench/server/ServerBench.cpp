// The game server core without sockets: what one commit costs, what a login costs, and how many game
// messages one thread handles.
#include <benchmark/benchmark.h>

#include <deque>
#include <map>

#include "foundation/core/TempDir.h"
#include "foundation/json/Json.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "online/protocol/Actions.h"
#include "server/core/GameServer.h"
#include "server/core/SessionToken.h"

namespace ludo {
namespace {

// Opens bench.db inside the given folder, which has to outlive the storage: callers declare the
// folder first, so it is destroyed last. Returns null when opening fails.
std::unique_ptr<Storage> OpenDb(const testing::TempDir& dir, bool full) {
    Storage::Options o;
    o.path = dir / "bench.db";
    o.fullSync = full;
    auto opened = Storage::Open(o);
    return opened ? std::move(opened).Value() : nullptr;
}

// One balance change with its ledger row: one transaction.
void BM_BalanceChange(benchmark::State& state) {
    testing::TempDir dir;
    auto db = OpenDb(dir, state.range(0) != 0);
    // One login outside the loop supplies the account that every measured change is booked on.
    auto a = db->Login("guest", "bench", {"B", int64_t{1}, 0}, SessionToken::Hash("t"));
    for (auto _ : state) benchmark::DoNotOptimize(db->Change(a->id, 1, 0, "bench"));
    state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_BalanceChange)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A first login: the account, its grant and its token hash.
void BM_NewGuestLogin(benchmark::State& state) {
    testing::TempDir dir;
    auto db = OpenDb(dir, true);
    int n = 0;
    for (auto _ : state) {
        // The counter makes each name new (dev-1, dev-2, ...), so no iteration finds an existing
        // account. Making and hashing the token is part of the measured time.
        auto a = db->Login("guest", "dev-" + std::to_string(++n), {"B", int64_t{1}, 0},
                           SessionToken::Hash(SessionToken::New()));
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_NewGuestLogin)->Unit(benchmark::kMicrosecond);

// Stands in for the sockets: what the server sends is kept in memory per connection, so sending
// costs a string copy and no system call.
class NullNet : public Transport {
public:
    void Send(ConnId id, const std::string& text) override { bytes += text.size(), inbox[id].push_back(text); }
    void Close(ConnId) override {}
    std::map<ConnId, std::deque<std::string>> inbox;
    size_t bytes = 0;
};

// Wraps a payload in the request envelope and serialises it. The measured loop calls this too, so
// its cost is part of the message figure.
std::string Req(int32_t id, std::string_view action, const JObjectPtr& p) {
    JObjectPtr o = JObject::New();
    o->Add("T", "Req");
    o->Add("ID", id);
    o->Add("A", action);
    o->Add("P", JTokenPtr(p));
    return o->ToString();
}

// Rolls and moves of two people at a two-seat table, game after game: the messages a table's
// players send, each with its answer and the pushes to the table.
void BM_GameMessages(benchmark::State& state) {
    Log::Sink quiet = Log::SetSink([](Log::Level, std::string_view) {});
    testing::TempDir dir;
    ServerConfig config;
    config.robotThinkMs = 0;
    // Two connections send the whole stream as fast as the loop turns, hence the huge burst
    // allowance.
    config.rateBurst = 1e9;
    config.fullSync = false;
    auto db = OpenDb(dir, false);
    ServerTexts texts;
    if (auto loaded = texts.Load(std::string(LUDO_SOURCE_DIR) + "/server/assets/server-texts.json"); !loaded) {
        state.SkipWithError(loaded.Error().c_str());
        return;
    }
    NullNet net;
    GameServer server(config, *db, texts, net);
    // A fixed seed, so each run asks for the same sequence of dice.
    SeededRandom random(3);
    int32_t id = 0;
    std::map<ConnId, int64_t> accounts;
    for (ConnId c : {ConnId(1), ConnId(2)}) {
        server.OnOpen(c, "bench");
        JObjectPtr p = JObject::New();
        p->Add("udid", "bench-" + std::to_string(c));
        server.OnMessage(c, Req(++id, Actions::UserOnline, p));
        // Relies on the fresh database numbering accounts from 1 in login order, so that
        // connection and account share a number; 0 marks an account that was not found.
        accounts[c] = db->Load(int64_t(c)) ? int64_t(c) : 0;
    }
    // Puts both players at a table and reports them ready, before the first game and again after
    // each one. The top-up equals the bet, so a lost stake is made good.
    auto seat = [&] {
        for (ConnId c : {ConnId(1), ConnId(2)}) {
            JObjectPtr p = JObject::New();
            p->Add("mode", 0);
            p->Add("bet", 50);
            server.OnMessage(c, Req(++id, Actions::DeskJoin, p));
            JObjectPtr r = JObject::New();
            r->Add("ready", true);
            server.OnMessage(c, Req(++id, Actions::DeskChangeReady, r));
            // Keep everyone solvent however long the benchmark runs.
            db->Change(accounts[c], 50, 0, "bench");
        }
    };
    seat();
    int64_t messages = 0;
    for (auto _ : state) {
        // Looked up anew every time, because the table may be gone once a game ends. Reseating
        // happens with the clock stopped and sends no counted message, which is why messages are
        // counted apart from iterations.
        const Table* t = server.TableOf(accounts[1]);
        if (!t || t->GetPhase() != Table::Phase::Playing) {
            state.PauseTiming();
            seat();
            state.ResumeTiming();
            continue;
        }
        const auto& g = t->Game();
        int cur = g.CurPlayerIndex;
        // Only the player whose turn it is may act, so the current seat is mapped back to the
        // connection: 1 if account 1 sits there, otherwise 2.
        ConnId who = t->SeatOf(accounts[1]) == cur ? 1 : 2;
        const auto& pl = g.Players[size_t(cur)];
        JObjectPtr p = JObject::New();
        if (pl.State == GameState::Start) {
            p->Add("dice", random.Range(1, 7));
            p->Add("useCheat", false);
            server.OnMessage(who, Req(++id, Actions::GameDice, p));
        } else {
            // Bit i of the mask stands for piece i, and the lowest movable piece is taken: mask
            // 1100 in binary skips pieces 0 and 1 and stops at 2. The search ends at 3 without
            // testing that bit.
            uint8_t mask = Rules::MovableMask(g, cur, pl.CurDice);
            int piece = 0;
            while (piece < 3 && !(mask & (1 << piece))) ++piece;
            p->Add("piece", piece);
            p->Add("dice", pl.CurDice);
            server.OnMessage(who, Req(++id, Actions::GamePieceMove, p));
        }
        ++messages;
        // Emptied after every message, or the stored answers and pushes would grow for as long as
        // the benchmark runs.
        for (auto& [c, q] : net.inbox) q.clear();
    }
    // As a rate, the count is divided by the measured time, which leaves out the paused reseating.
    state.counters["messages_per_s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    Log::SetSink(quiet);
}
BENCHMARK(BM_GameMessages)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
