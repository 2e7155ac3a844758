/*
 * Checks how the client host starts, runs, pauses, restarts and tears down its modules. Probes put
 * into module slots through factories write to one shared trace, so the tests can compare the
 * exact order of calls. A start is a chain: a module's Init gets a callback, and calling it starts
 * the next module from inside that call. Much of the host's state is static (the live host, the
 * factories, the restart hooks), so the fixture puts it back after a test. Factories have to be
 * set before the host is created.
 */
#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/host/Singleton.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ludo {
namespace {

using Trace = std::vector<std::string>;

// A module of the test's own that records everything done to it. By default it completes Init at once
// and then does more work, which must come after the rest of the chain.
struct Probe : BaseModule {
    // Points at the fixture's trace and does not own it, so a probe has to be gone before the
    // fixture is.
    Trace* trace;
    std::string name;
    // When false, Init stores its callback in pending and returns without an ".after-cb" entry;
    // the test finishes the start later by calling pending.
    bool completeAtOnce = true;
    bool completeTwice = false;
    bool throwOnDestroy = false;
    Callback pending;

    Probe(Trace* t, std::string n) : trace(t), name(std::move(n)) {}
    void Init(Callback cb) override {
        trace->push_back(name + ".init");
        if (!completeAtOnce) {
            pending = std::move(cb);
            return;
        }
        cb();
        if (completeTwice) cb();
        // With a callback that completes at once, the later modules have run by the time this line
        // is reached, so these entries come out in reverse start order.
        trace->push_back(name + ".after-cb");
    }
    // The suffix would show up if the host counted as inited while modules are still being told
    // they are ready. The expected traces have no suffix.
    void Ready() override { trace->push_back(name + ".ready" + (Client::IsInited() ? " (inited)" : "")); }
    void Destroy() override {
        trace->push_back(name + ".destroy");
        if (throwOnDestroy) throw std::runtime_error("destroy failed");
    }
    void OnApplicationPause(bool pause) override { trace->push_back(name + (pause ? ".pause" : ".resume")); }
    void OnFrame() override {
        trace->push_back(name + ".update");
        // Tears the host down while its own Update is still on the stack, the hardest moment for
        // the loop over the modules.
        if (destroyOnUpdate) Client::Ins->Destroy();
    }
    bool destroyOnUpdate = false;
};

class ClientTest : public ::testing::Test {
protected:
    // A test may end with a live host, a destroyed one or none. The throw flags are cleared first,
    // because a probe that still throws would make Destroy leave TearDown before the static state
    // is reset. ReleaseDestroyed runs while the trace that the probes point to still exists.
    void TearDown() override {
        if (Client::Ins) {
            for (auto* m : Client::Ins->modList)
                if (auto* p = dynamic_cast<Probe*>(m)) p->throwOnDestroy = false;
            Client::Ins->Destroy();
        }
        Client::ReleaseDestroyed();
        Client::ResetModuleFactories();
        Client::SetRestartHooks({});
    }
    // Puts a probe in each slot given, in the order given (not the start order).
    void Provide(std::initializer_list<std::pair<ModuleSlot, const char*>> slots) {
        // The name is copied into the factory as a string, since a factory may run again later, as
        // on a restart. A second call for the same slot replaces the first, which tests use to
        // swap in a specially set up probe.
        for (auto [slot, name] : slots)
            Client::SetModuleFactory(slot, [this, name = std::string(name)] { return std::make_unique<Probe>(&trace, name); });
    }
    // Needs a live host, since it goes through Client::Ins.
    Probe* P(ModuleSlot slot) { return Client::Ins->Get<Probe>(slot); }
    Client* Make() { return Client::Create(std::make_unique<ClientConfig>()); }

    Trace trace;
    LogCapture quiet;
};

// The slots are given as guide, native, network, yet the start runs native, network, guide. Ready
// reaches the modules after the last Init and before the caller's callback, and IsInited is still
// false in both; it is true once Init has returned.
TEST_F(ClientTest, StartsModulesInSlotOrderEachFromInsideThePreviousCallback) {
    Provide({{ModuleSlot::Guide, "guide"}, {ModuleSlot::Native, "native"}, {ModuleSlot::Network, "network"}});
    Client* c = Make();
    ASSERT_EQ(Client::Ins, c);
    EXPECT_FALSE(Client::IsInited());
    LogCapture log;
    c->Init([&] { trace.push_back(std::string("cb") + (Client::IsInited() ? " (inited)" : "")); });

    // The event module sits between native and network; the modules' own work after their callback
    // runs only once the whole chain started by that callback has returned.
    EXPECT_EQ(trace, (Trace{"native.init", "network.init", "guide.init", "native.ready", "network.ready",
                            "guide.ready", "cb", "guide.after-cb", "network.after-cb", "native.after-cb"}));
    EXPECT_TRUE(Client::IsInited());
    // Three probes plus the event module, which the host has without a factory from the test. Ads
    // was given no factory and stays null.
    ASSERT_EQ(c->modList.size(), 4u);
    EXPECT_EQ(c->modList[1], c->Event);
    EXPECT_NE(c->Event, nullptr);
    EXPECT_EQ(c->Module(ModuleSlot::Ads), nullptr);
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines().front().text, "客户端开始初始化");
    EXPECT_EQ(log.Lines().back().text, "客户端初始化结束");
}

TEST_F(ClientTest, AModuleThatNeverCompletesStallsTheStart) {
    Provide({{ModuleSlot::Native, "native"}, {ModuleSlot::Login, "login"}, {ModuleSlot::Guide, "guide"}});
    Client::SetModuleFactory(ModuleSlot::Login, [this] {
        auto p = std::make_unique<Probe>(&trace, "login");
        p->completeAtOnce = false;
        return p;
    });
    Client* c = Make();
    bool done = false;
    c->Init([&] { done = true; });
    // Login returns without completing, so control falls back into native's Init, which writes its
    // last entry. Guide is not started, and no module hears Ready.
    EXPECT_EQ(trace, (Trace{"native.init", "login.init", "native.after-cb"}));
    EXPECT_FALSE(done);
    EXPECT_FALSE(Client::IsInited());

    // Completing later (from an answer on a later frame) carries on with the chain.
    trace.clear();
    P(ModuleSlot::Login)->pending();
    // There is no "login.after-cb" here: login's Init returned long ago, and the chain now runs
    // from the stored callback.
    EXPECT_EQ(trace, (Trace{"guide.init", "native.ready", "login.ready", "guide.ready", "guide.after-cb"}));
    EXPECT_TRUE(done);
    EXPECT_TRUE(Client::IsInited());
}

TEST_F(ClientTest, ACompletionArrivingAfterTheHostIsGoneDoesNothing) {
    Provide({{ModuleSlot::Login, "login"}, {ModuleSlot::Guide, "guide"}});
    Client::SetModuleFactory(ModuleSlot::Login, [this] {
        auto p = std::make_unique<Probe>(&trace, "login");
        p->completeAtOnce = false;
        return p;
    });
    bool done = false;
    Make()->Init([&] { done = true; });
    // A copy is needed, because the probe that holds the original goes away with its host. Calling
    // the copy then has to work without touching the released host.
    BaseModule::Callback late = P(ModuleSlot::Login)->pending;  // held by, say, a network answer
    Client::Ins->Destroy();
    Client::ReleaseDestroyed();
    trace.clear();
    late();
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(done);
}

// Native calls its callback twice in a row. The second call must not start guide again or report
// the start as done again; it leaves an error in the log instead.
TEST_F(ClientTest, ASecondCompletionOfTheSameModuleIsIgnored) {
    Provide({{ModuleSlot::Native, "native"}, {ModuleSlot::Guide, "guide"}});
    Client::SetModuleFactory(ModuleSlot::Native, [this] {
        auto p = std::make_unique<Probe>(&trace, "native");
        p->completeTwice = true;
        return p;
    });
    int done = 0;
    LogCapture log;
    Make()->Init([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "guide.init"), 1);
    EXPECT_TRUE(log.ContainsError("twice"));
}

TEST_F(ClientTest, DestroyCallsModulesInOrderAndClearsIns) {
    Provide({{ModuleSlot::Native, "native"}, {ModuleSlot::Player, "player"}});
    Client* c = Make();
    // A null callback is accepted when nobody waits for the end of the start.
    c->Init(nullptr);
    trace.clear();
    c->Destroy();
    EXPECT_EQ(trace, (Trace{"native.destroy", "player.destroy"}));
    EXPECT_EQ(Client::Ins, nullptr);
    EXPECT_FALSE(Client::IsInited());
    // The pointer can still be used here because a destroyed host stays in memory until
    // ReleaseDestroyed.
    c->Destroy();  // a second time does nothing
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(ClientTest, EachFrameReachesTheModulesInStartOrderUntilOneTearsTheHostDown) {
    Provide({{ModuleSlot::Player, "player"}, {ModuleSlot::Native, "native"}, {ModuleSlot::Guide, "guide"}});
    Client* c = Make();
    c->Init(nullptr);
    trace.clear();
    c->Update();
    EXPECT_EQ(trace, (Trace{"native.update", "player.update", "guide.update"}));
    trace.clear();
    P(ModuleSlot::Player)->destroyOnUpdate = true;
    c->Update();
    // Player destroys the host from its own update. Guide gets no update in that frame but is
    // still destroyed, and the loop has to stop without visiting it.
    EXPECT_EQ(trace, (Trace{"native.update", "player.update", "native.destroy", "player.destroy", "guide.destroy"}));
}

TEST_F(ClientTest, AnErrorInDestroyStopsTheRestButTheHostIsGone) {
    Provide({{ModuleSlot::Native, "native"}, {ModuleSlot::Player, "player"}});
    Client* c = Make();
    c->Init(nullptr);
    P(ModuleSlot::Native)->throwOnDestroy = true;
    trace.clear();
    // Native's error reaches the caller and player is not destroyed, but Ins is cleared all the
    // same, so a new host can be created.
    EXPECT_THROW(c->Destroy(), std::runtime_error);
    EXPECT_EQ(trace, Trace{"native.destroy"});
    EXPECT_EQ(Client::Ins, nullptr);
}

TEST_F(ClientTest, AHostDestroyedDuringItsStartStopsTheChain) {
    Provide({{ModuleSlot::Native, "native"}, {ModuleSlot::Guide, "guide"}});
    Client::SetModuleFactory(ModuleSlot::Native, [this] {
        // Destroys the host from inside the first Init and then completes as if nothing had
        // happened. The trace has "guide.destroy" without "guide.init": modules are created before
        // the first one starts, and Destroy also reaches those not started.
        struct Quitter : Probe {
            using Probe::Probe;
            void Init(Callback cb) override {
                trace->push_back("native.init");
                Client::Ins->Destroy();
                cb();
            }
        };
        return std::make_unique<Quitter>(&trace, "native");
    });
    bool done = false;
    Make()->Init([&] { done = true; });
    EXPECT_EQ(trace, (Trace{"native.init", "native.destroy", "guide.destroy"}));
    EXPECT_FALSE(done);
    EXPECT_EQ(Client::Ins, nullptr);
}

TEST_F(ClientTest, PauseAndResumeReachModulesOnlyOnceInited) {
    Provide({{ModuleSlot::Analytcs, "analytics"}, {ModuleSlot::Notification, "notification"}});
    Client::SetModuleFactory(ModuleSlot::Analytcs, [this] {
        auto p = std::make_unique<Probe>(&trace, "analytics");
        p->completeAtOnce = false;
        return p;
    });
    Client* c = Make();
    c->Init(nullptr);
    trace.clear();
    c->OnApplicationPause(true);
    // Analytics has not completed, so the pause is dropped, not kept for later: nothing about it
    // reaches the modules once the start is done.
    EXPECT_TRUE(trace.empty());

    P(ModuleSlot::Analytcs)->pending();
    trace.clear();
    c->OnApplicationPause(true);
    c->OnApplicationPause(false);
    EXPECT_EQ(trace, (Trace{"analytics.pause", "notification.pause", "analytics.resume", "notification.resume"}));
}

TEST_F(ClientTest, RestartTearsDownThenLoadsTheStartScene) {
    Provide({{ModuleSlot::Native, "native"}});
    // The first hook runs before the old host is destroyed, the second after it. The second
    // creates and starts the next host while RestartGame of the old one is still running, so the
    // old object has to outlive that call.
    Client::SetRestartHooks({[this] { trace.push_back("destroy scenes"); },
                             [this] {
                                 trace.push_back(std::string("load Menu") + (Client::Ins ? " (host left)" : ""));
                                 Make()->Init(nullptr);
                             }});
    Client* old = Make();
    old->Init(nullptr);
    trace.clear();
    old->RestartGame();
    EXPECT_EQ(trace, (Trace{"destroy scenes", "native.destroy", "load Menu", "native.init", "native.ready",
                            "native.after-cb"}));
    ASSERT_NE(Client::Ins, nullptr);
    EXPECT_NE(Client::Ins, old);
    EXPECT_TRUE(Client::IsInited());
}

TEST_F(ClientTest, CreatingAgainReplacesTheLiveHost) {
    Provide({{ModuleSlot::Native, "native"}});
    Make()->Init(nullptr);
    trace.clear();
    Client* second = Make();
    EXPECT_EQ(trace, Trace{"native.destroy"});
    EXPECT_EQ(Client::Ins, second);
    // The first host was inited; its replacement must not inherit that and needs an Init of its
    // own.
    EXPECT_FALSE(Client::IsInited());
}

struct Overlay : Singleton<Overlay> {};

// The newest instance takes over Ins. Destroying a, which b has already replaced, leaves Ins at b;
// destroying b, the current one, sets it to null.
TEST(Singleton, OnlyTheSameInstanceClearsIns) {
    EXPECT_EQ(Overlay::Ins(), nullptr);
    auto a = std::make_unique<Overlay>();
    EXPECT_EQ(Overlay::Ins(), a.get());
    auto b = std::make_unique<Overlay>();
    EXPECT_EQ(Overlay::Ins(), b.get());
    a.reset();
    EXPECT_EQ(Overlay::Ins(), b.get());
    b.reset();
    EXPECT_EQ(Overlay::Ins(), nullptr);
}

}  // namespace
}  // namespace ludo
