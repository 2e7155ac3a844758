/*
 * Checks client events: their ids, and registering, removing and triggering listeners. An event
 * object holds no listeners itself; its calls go to the event module of the live host, so without
 * a host they do nothing and with a new host they start from an empty list. The fixture therefore
 * creates and starts a host for each test, and listeners write to a shared list of calls that
 * shows who ran and in what order.
 */
#include "foundation/config/ClientConfig.h"
#include "foundation/host/Client.h"
#include "foundation/host/ClientEvent.h"
#include "foundation/host/EventModule.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ludo {
namespace {

// Const is enough for registering and triggering, because the listeners are kept by the host and
// not in the event.
const ClientEvent EvtA;
const ClientEvent EvtB;

class EventTest : public ::testing::Test {
protected:
    // The modules come from the default factories. The start has to finish within Init, since a
    // test body uses the bus straight away; the assertion stops a test whose host is still
    // starting.
    void SetUp() override {
        Client::ResetModuleFactories();
        Client::Create(std::make_unique<ClientConfig>());
        bool done = false;
        Client::Ins->Init([&] { done = true; });
        ASSERT_TRUE(done);
    }
    void TearDown() override {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
    }
    // A listener that records its name when called.
    Listener Rec(const std::string& name) {
        // Owner and key decide whether two listeners are equal, not the function. A second
        // Rec("middle") therefore equals the first, and can be used to remove it without keeping
        // the original.
        return Listener::Bind(this, name, [this, name](const ClientEvent&, const EventArgs&) { calls.push_back(name); });
    }

    std::vector<std::string> calls;
    LogCapture quiet;
};

// Two member functions and a name, so that a test can vary the object and the function separately.
struct Screen {
    std::vector<std::string>* calls;
    std::string name;
    void OnConnect(const ClientEvent&, const EventArgs&) { calls->push_back(name + ".connect"); }
    void OnOther(const ClientEvent&, const EventArgs&) { calls->push_back(name + ".other"); }
};

TEST(ClientEventIds, CountUpFromTheLastCreatedEvent) {
    ClientEvent first;
    ClientEvent second;
    // Holds because no other event is created between the two; EvtID is the id given out last.
    EXPECT_EQ(second.ID, first.ID + 1);
    EXPECT_EQ(ClientEvent::EvtID, second.ID);
    EXPECT_GE(EvtA.ID, 1);
    EXPECT_NE(EvtA.ID, EvtB.ID);
}

TEST(ClientEventNoHost, EveryOperationDoesNothing) {
    // Uses no fixture, so it depends on earlier tests having taken their host down.
    ASSERT_EQ(Client::Ins, nullptr);
    int called = 0;
    auto l = Listener::Bind(nullptr, "x", [&](const ClientEvent&, const EventArgs&) { ++called; });
    EvtA.Register(l);
    EvtA.Trigger(1, std::string("a"));
    EvtA.Remove(l);
    EvtA.RemoveAll();
    EXPECT_EQ(called, 0);
}

TEST_F(EventTest, ListenersRunInOrderWithTheEventAndItsArguments) {
    std::vector<int> seen;
    // The arguments arrive as std::any, and any_cast wants the exact type. That is why the test
    // triggers with std::string("text") and not with a bare literal.
    EvtA.Register(Listener::Bind(this, "args", [&](const ClientEvent& e, const EventArgs& args) {
        EXPECT_EQ(&e, &EvtA);
        ASSERT_EQ(args.size(), 2u);
        seen.push_back(std::any_cast<int>(args[0]));
        EXPECT_EQ(std::any_cast<std::string>(args[1]), "text");
    }));
    EvtA.Register(Rec("second"));
    EvtA.Trigger(7, std::string("text"));
    EXPECT_EQ(seen, std::vector<int>{7});
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    EvtB.Trigger(1, std::string("other event"));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EventTest, TwiceRegisteredIsCalledTwiceAndRemoveTakesTheLastOccurrence) {
    // Two listeners that are equal (same owner and key) but do different things show which one goes.
    auto first = Listener::Bind(this, "same", [this](const ClientEvent&, const EventArgs&) { calls.push_back("first"); });
    auto last = Listener::Bind(this, "same", [this](const ClientEvent&, const EventArgs&) { calls.push_back("last"); });
    EvtA.Register(first);
    EvtA.Register(Rec("middle"));
    EvtA.Register(last);
    EvtA.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "middle", "last"}));
    calls.clear();
    // The list is first, middle, last, where first and last are equal. Remove finds the match
    // nearest the end and drops last, although it was handed first. The second Remove(first) below
    // then takes first itself.
    EvtA.Remove(first);
    EvtA.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "middle"}));
    calls.clear();
    // Removing a listener that was not registered changes nothing.
    EvtA.Remove(Rec("not registered"));
    EvtA.Remove(first);
    EvtA.Remove(Rec("middle"));
    EvtA.Trigger();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Client::Ins->Event->Count(EvtA), 0u);
}

TEST_F(EventTest, MemberListenersAreEqualOnlyForTheSameObjectAndFunction) {
    Screen s1{&calls, "s1"}, s2{&calls, "s2"};
    EvtA.Register(Listener::Of(&s1, &Screen::OnConnect));
    EvtA.Register(Listener::Of(&s1, &Screen::OnOther));
    EvtA.Register(Listener::Of(&s2, &Screen::OnConnect));
    // Removes s1's OnConnect alone: s1.other has the same object but another function, s2.connect
    // the same function but another object.
    EvtA.Remove(Listener::Of(&s1, &Screen::OnConnect));
    EvtA.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"s1.other", "s2.connect"}));
}

TEST_F(EventTest, ATriggerWorksOnTheListAsItWasWhenItBegan) {
    // A placeholder, so that the lambda below can refer to self by reference. By the time it runs,
    // self holds the finished listener, which equals the one registered.
    Listener self = Rec("unused");
    self = Listener::Bind(this, "self", [&](const ClientEvent&, const EventArgs&) {
        calls.push_back("self");
        EvtA.Remove(self);
    });
    EvtA.Register(self);
    EvtA.Register(Listener::Bind(this, "adder", [&](const ClientEvent&, const EventArgs&) {
        calls.push_back("adder");
        EvtA.Register(Rec("added"));
        EvtA.Remove(Rec("later"));
    }));
    EvtA.Register(Rec("later"));

    EvtA.Trigger();
    // "later" was removed during the trigger but still comes in it; "added" waits for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "adder", "later"}));
    calls.clear();
    EvtA.Trigger();
    // After the first trigger the list is adder, added. This trigger registers one more "added",
    // which again has to wait, so the name appears once.
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "added"}));
}

TEST_F(EventTest, AThrowingListenerIsLoggedAndEndsOnlyThatTrigger) {
    EvtA.Register(Listener::Bind(this, "bad", [&](const ClientEvent&, const EventArgs&) {
        calls.push_back("bad");
        throw std::runtime_error("boom");
    }));
    EvtA.Register(Rec("after"));
    EvtB.Register(Rec("other event"));
    LogCapture log;
    EXPECT_NO_THROW(EvtA.Trigger());
    // "after" does not run: the error ends the round for the listeners behind it. The next
    // trigger, of another event, works as usual.
    EXPECT_EQ(calls, std::vector<std::string>{"bad"});
    EXPECT_TRUE(log.ContainsError("boom"));
    EvtB.Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"bad", "other event"}));
}

TEST_F(EventTest, ANewHostStartsWithAnEmptyBus) {
    EvtA.Register(Rec("old host"));
    // Replaces the host made in SetUp, and its event module goes with it. EvtA keeps its id but
    // has no listeners on the new bus.
    Client::Create(std::make_unique<ClientConfig>());
    Client::Ins->Init(nullptr);
    EvtA.Trigger();
    EXPECT_TRUE(calls.empty());
    EvtA.Register(Rec("new host"));
    EvtA.Trigger();
    EXPECT_EQ(calls, std::vector<std::string>{"new host"});
}

TEST_F(EventTest, RemoveAllWithoutAnEventClearsEveryEntry) {
    EvtA.Register(Rec("a"));
    EvtB.Register(Rec("b"));
    // Called on the module and without an event, so the entries of both events go at once.
    Client::Ins->Event->RemoveAll();
    EvtA.Trigger();
    EvtB.Trigger();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Client::Ins->Event->Count(EvtA) + Client::Ins->Event->Count(EvtB), 0u);
}

}  // namespace
}  // namespace ludo
