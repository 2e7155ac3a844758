#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(outer.Contains("hello"));
}

TEST(TimeSources, SeededRandomIsRepeatableAndInRange) {
    SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(1, 7);
        EXPECT_EQ(x, b.Range(1, 7));
        EXPECT_GE(x, 1);
        EXPECT_LT(x, 7);
        double v = a.Value();
        b.Value();
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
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
