/*
 * Checks that moments are turned into text by pattern, and that the current second and the last
 * local midnight follow the clock and zone in force. Formatting is tested on fixed UTC values. The
 * midnight checks replace the wall clock for the whole test and the process's TZ variable one
 * block at a time, so each zone is undone before the next is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "economy/player/TimeUtil.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

TEST(TimeUtilTest, FormatsAUtcMomentByItsPattern) {
    struct Case {
        int64_t at;
        const char* format;
        const char* text;
    };
    // 2021-03-04 05:06:07 UTC
    constexpr int64_t t = 1614834367;
    for (const Case& c : {
             Case{t, "yyyy-MM-dd HH:mm:ss", "2021-03-04 05:06:07"},
             Case{t, "yy/M/d H:m:s", "21/3/4 5:6:7"},
             Case{t + 12 * 3600, "hh:mm tt", "05:06 PM"},
             Case{t, "h 'o''clock' tt", "5 oclock AM"},
             Case{0, "yyyy-MM-dd HH:mm:ss", "1970-01-01 00:00:00"},
             // A countdown: a duration read as a moment, hours dropped as the menu expects.
             Case{125, "mm:ss", "02:05"},
             Case{3725, "mm:ss", "02:05"},
             Case{t, "'unclosed", "unclosed"},
         }) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TimeUtil::FormatTime(c.at, c.format), c.text);
    }
    EXPECT_EQ(TimeUtil::FormatTime(t), "2021-03-04 05:06:07");
}

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* tz) {
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(TimeUtilTest, NowAndLastMidnightFollowTheWallClockAndTheLocalZone) {
    // The 999 ms show that Timestamp drops the fraction: rounding would give 1614834368.
    ManualUnixClock clock(int64_t(1614834367) * 1000 + 999);  // 2021-03-04 05:06:07.999 UTC
    ScopedTimeSources sources(nullptr, &clock, nullptr);
    EXPECT_EQ(TimeUtil::Timestamp(), 1614834367);
    {
        TimeZoneScope utc("UTC0");
        EXPECT_EQ(TimeUtil::LastNightStamp(), 1614816000);  // 2021-03-04 00:00 UTC
    }
    {
        // Eight hours ahead: 13:06 local on the 4th, so midnight was 16:00 UTC on the 3rd.
        TimeZoneScope east("CST-8");
        // A POSIX TZ offset is what is added to local time to reach UTC, so the minus sign means
        // east.
        EXPECT_EQ(TimeUtil::LastNightStamp(), 1614816000 - 8 * 3600);
    }
    {
        // Eight hours behind: 21:06 local on the 3rd.
        TimeZoneScope west("PST8");
        EXPECT_EQ(TimeUtil::LastNightStamp(), 1614816000 - 86400 + 8 * 3600);
    }
}

}  // namespace
}  // namespace ludo
