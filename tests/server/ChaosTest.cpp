#include "ServerHarness.h"

#include "foundation/log/Log.h"
#include "game/rules/AutoPlay.h"

namespace ludo::testing {
namespace {

// Random requests of every kind with random parameters, random waits, lost connections and logins
// from several clients at once: every request is answered exactly once, no balance leaves its ledger,
// and every game stays a legal position.
TEST(ServerChaosTest, RandomTrafficKeepsEveryInvariant) {
    LogCapture quiet;
    Harness h;
    SeededRandom rnd(99);
    auto values = [&]() -> JTokenPtr {
        switch (rnd.Range(0, 9)) {
            case 0: return JToken::Create(rnd.Range(-2, 8));
            case 1: return JToken::Create(int32_t(Defines::BetCoins[size_t(rnd.Range(0, 5))]));
            case 2: return JToken::Create(rnd.Range(0, 2) == 0);
            case 3: return JToken::Create(std::to_string(rnd.Range(0, 1000000)));
            case 4: return JObject::New();
            case 5: return JArray::New();
            case 6: return JToken::Create(nullptr);
            case 7: return JToken::Create(2.5);
            default: return JToken::Create(rnd.Range(0, 4));
        }
    };
    const std::vector<std::string_view> keys = {"mode", "bet", "dice", "piece", "useCheat", "ready", "type",
                                                 "msg",  "id",  "udid", "name",  "avatar",  "country", "token"};
    std::vector<std::unique_ptr<TestClient>> clients;
    std::map<ConnId, int> sent;
    for (int i = 0; i < 6; ++i) clients.push_back(std::make_unique<TestClient>(h, "chaos-" + std::to_string(i)));
    for (auto& c : clients) c->LoginGuest();

    for (int step = 0; step < 4000; ++step) {
        size_t k = size_t(rnd.Range(0, int(clients.size())));
        TestClient& c = *clients[k];
        int what = rnd.Range(0, 100);
        if (what < 3) {
            c.Disconnect();
            clients[k] = std::make_unique<TestClient>(h, "chaos-" + std::to_string(k));
            clients[k]->LoginGuest();
            continue;
        }
        if (what < 8) {
            h.Advance(rnd.Range(0, 20) * 0.5);
            continue;
        }
        if (what < 40) {
            // Sensible play keeps the games moving.
            const Table* t = h.server->TableOf(c.Account());
            if (t && t->GetPhase() == Table::Phase::Playing) {
                const auto& g = t->Game();
                const auto& p = g.Players[size_t(std::max(0, g.CurPlayerIndex))];
                if (p.State == GameState::Start) c.Dice(rnd.Range(1, 7), rnd.Range(0, 10) == 0);
                else c.Move(rnd.Range(0, 4), p.CurDice);
                continue;
            }
            if (rnd.Range(0, 2)) c.Join(rnd.Range(0, 2), 50);
            else c.Ready();
            continue;
        }
        auto actions = Actions::All();
        std::string_view action = actions[size_t(rnd.Range(0, int(actions.size())))];
        JObjectPtr p = JObject::New();
        int n = rnd.Range(0, 4);
        for (int i = 0; i < n; ++i) p->Add(keys[size_t(rnd.Range(0, int(keys.size())))], values());
        JObjectPtr r = c.Req(action, rnd.Range(0, 8) ? p : nullptr);
        ASSERT_EQ(r["T"]->OptString(), "Resp") << action << " " << p->ToString();
        if (HasFailure()) return;
    }
    EXPECT_EQ(h.storage->UnbalancedAccounts(), 0);
    // The traffic reached real games, not only refusals.
    EXPECT_TRUE(quiet.Contains("table finished"));
    // A leaver's stake stays held until its game settles, so let every game play out first.
    for (int i = 0; i < 3600; ++i) h.Advance(1);
    for (auto& c : clients) {
        // Held stakes belong to a running game only.
        const Table* t = h.server->TableOf(c->Account());
        bool playing = t && t->GetPhase() == Table::Phase::Playing;
        if (playing) {
            EXPECT_EQ(Rules::CheckInvariants(t->Game()), "");
        }
        EXPECT_EQ(h.storage->HeldStakes(c->Account()) > 0, playing);
    }
}

}  // namespace
}  // namespace ludo::testing
