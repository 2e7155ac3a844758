#pragma once
// Time helpers of the reward timers, on the injectable wall clock (TimeSources::Unix):
//
//     int64_t due = PlayerModule::TodayCoinReward();
//     bool claimedToday = due >= TimeUtil::LastNightStamp();
//     std::string left = TimeUtil::FormatTime(secondsLeft, "mm:ss");  // a countdown
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo {

class TimeUtil {
public:
    // Now, in Unix seconds.
    static int64_t Timestamp();
    // Today's local midnight, in Unix seconds.
    static int64_t LastNightStamp();
    // A Unix time taken as a UTC moment, in a date-time pattern: yyyy, yy, MM, M, dd, d, HH, H,
    // hh, h, mm, m, ss, s, tt; text in single quotes and any other character stand as written.
    static std::string FormatTime(int64_t timestamp, std::string_view format = "yyyy-MM-dd HH:mm:ss");
};

}  // namespace ludo
