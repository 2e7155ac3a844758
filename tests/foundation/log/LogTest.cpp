/*
 * Checks that log lines reach the current sink, that the seeded random numbers repeat, and that
 * captures and time sources put back what they replaced. Sinks and sources are shared static
 * state, so the tests replace them within a scope and let the inner scope end before the outer
 * one.
 */
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ludo {

TEST(Log, CaptureSeesLevelsAndRestoresPreviousSink) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("hello");
        Log::Error("broken");
        EXPECT_TRUE(inner.Contains("hello"));
        EXPECT_TRUE(inner.ContainsError("broken"));
        EXPECT_FALSE(inner.ContainsError("hello"));
    }
    Log::Info("after");
    EXPECT_TRUE(outer.Contains("after"));
    // The inner capture took the line for itself; captures do not pass lines on to the sink they
    // replace.
    EXPECT_FALSE(outer.Contains("hello"));
}

TEST(Log, ASinkThatKeepsOnlyErrorsIsNotGivenInfoLines) {
    std::vector<std::string> got;
    Log::Sink previous = Log::SetSink([&](Log::Level, std::string_view line) { got.emplace_back(line); }, Log::Level::Error);
    EXPECT_FALSE(Log::Wants(Log::Level::Info));
    EXPECT_TRUE(Log::Wants(Log::Level::Error));
    Log::Info("quiet");
    Log::Error("loud");
    EXPECT_EQ(got, std::vector<std::string>{"loud"});
    {
        LogCapture capture;  // takes every level while it lasts
        EXPECT_TRUE(Log::Wants(Log::Level::Info));
        Log::Info("seen");
        EXPECT_TRUE(capture.Contains("seen"));
    }
    // The sink refers to the local vector, so it has to be taken out before the vector goes away.
    Log::SetSink(std::move(previous));
    EXPECT_TRUE(Log::Wants(Log::Level::Info));
}

TEST(TimeSources, SeededRandomIsRepeatableAndInRange) {
    SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(1, 7);
        EXPECT_EQ(x, b.Range(1, 7));
        EXPECT_GE(x, 1);
        EXPECT_LT(x, 7);
        double v = a.Value();
        // The value is dropped, but the draw keeps b in step with a for the next Range.
        b.Value();
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    // The upper bound is excluded, so equal bounds leave an empty range, which gives the lower
    // bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(TimeSources, ScopedSourcesReplaceAndRestore) {
    ManualClock clock(10);
    ManualUnixClock unix(1'700'000'000'123);
    SeededRandom random(7);
    {
        ScopedTimeSources scope(&clock, &unix, &random);
        clock.Advance(0.5);
        EXPECT_DOUBLE_EQ(TimeSources::Clock().Now(), 10.5);
        // The clock is set in milliseconds; the last 123 are cut off for whole seconds.
        EXPECT_EQ(TimeSources::Unix().NowSeconds(), 1'700'000'000);
    }
    EXPECT_LT(TimeSources::Clock().Now(), 1e6);
}

TEST(TimeSources, NestedScopesPutBackTheOuterSources) {
    ManualClock outer(1), inner(2);
    ScopedTimeSources a(&outer, nullptr, nullptr);
    {
        ScopedTimeSources b(&inner, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(TimeSources::Clock().Now(), 2);
    }
    EXPECT_DOUBLE_EQ(TimeSources::Clock().Now(), 1);
}

}  // namespace ludo
