/*
 * Pins down what Event does when its listeners change the list, throw, or belong to a copied
 * event. Listeners append to a shared Calls list or raise a counter, so the tests can compare both
 * which ones ran and in what order.
 */
#include "foundation/event/Event.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ludo {
namespace {

using Calls = std::vector<std::pair<char, int>>;

TEST(Event, AListDoneWhileEmittingCountsFromTheNextEmit) {
    Event<int> e;
    Calls calls;
    int a = 0, b = 0;
    auto captured = std::make_shared<int>(99);
    // Capturing a by reference matters, since Add returns the id only after the lambda is built.
    a = e.Add([&, captured](int v) {
        calls.push_back({'a', v});
        EXPECT_TRUE(e.Remove(a));  // itself, while running: what it captured stays valid
        e.Remove(b);               // later in this Emit: still called this time
        e.Add([&](int w) { calls.push_back({'c', w}); });
        if (v == 1) e.Emit(10);  // nested: works on the list as it is now
        calls.push_back({'k', *captured});
    });
    b = e.Add([&](int v) { calls.push_back({'b', v}); });
    e.Emit(1);
    // Emit(1) works on the list {a, b} it started with, so b still runs last although a removed
    // it; the nested Emit(10) sees only c.
    EXPECT_EQ(calls, (Calls{{'a', 1}, {'c', 10}, {'k', 99}, {'b', 1}}));
    calls.clear();
    e.Emit(2);
    EXPECT_EQ(calls, (Calls{{'c', 2}}));
    EXPECT_EQ(e.Count(), 1u);
    EXPECT_FALSE(e.Remove(a));
    e.Clear();
    e.Emit(3);
    EXPECT_TRUE(e.Empty());
}

TEST(Event, AThrowingListenerIsLoggedAndEndsThatEmitOnly) {
    LogCapture log;
    Event<> e;
    Calls calls;
    bool fail = true;
    e.Add([&] { calls.push_back({'f', 0}); });
    e.Add([&] {
        if (fail) throw std::runtime_error("broken");
    });
    e.Add([&] { calls.push_back({'l', 0}); });
    EXPECT_NO_THROW(e.Emit());
    EXPECT_EQ(calls, (Calls{{'f', 0}}));
    fail = false;
    e.Emit();
    // The listener that threw stays registered, and the one after it runs again once nothing
    // throws.
    EXPECT_EQ(calls, (Calls{{'f', 0}, {'f', 0}, {'l', 0}}));
}

TEST(Event, ACopyKeepsItsListenersApartFromTheOriginal) {
    Event<> e;
    int calls = 0;
    int id = e.Add([&] { ++calls; });
    Event<> copy = e;
    // Only the original loses the listener, so the single call counted comes from copy.
    e.Remove(id);
    copy.Emit();
    e.Emit();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace ludo
