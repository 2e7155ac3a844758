/*
 * Supplies the current time, the start of the local day and a pattern formatter. The first two
 * read the injectable clock, so a test can set the time; FormatTime depends on its arguments
 * alone.
 */
#include "economy/player/TimeUtil.h"

#include <ctime>

#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

// Pads but never cuts: 2024 at width 3 stays 2024.
std::string Padded(int value, size_t width) {
    std::string s = std::to_string(value);
    while (s.size() < width) s.insert(s.begin(), '0');
    return s;
}

}  // namespace

int64_t TimeUtil::Timestamp() { return TimeSources::Unix().NowSeconds(); }

int64_t TimeUtil::LastNightStamp() {
    std::time_t now = std::time_t(Timestamp());
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // midnight may be on the other side of a daylight-saving change
    return int64_t(std::mktime(&local));
}

std::string TimeUtil::FormatTime(int64_t timestamp, std::string_view format) {
    std::time_t t = std::time_t(timestamp);
    std::tm tm{};
    // UTC keeps the local zone out of countdowns: 75 with "mm:ss" gives 01:15. Larger units not in
    // the pattern are dropped, so 3700 gives 01:40.
    gmtime_r(&t, &tm);
    std::string out;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'') {
            size_t end = format.find('\'', i + 1);
            // An unclosed quote takes the rest of the pattern as text.
            if (end == std::string_view::npos) end = format.size();
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // The length of a run of equal letters sets the width, so "H" gives 7 and "HH" gives 07.
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
        switch (c) {
        case 'y':
            out += run >= 3 ? Padded(tm.tm_year + 1900, run) : Padded((tm.tm_year + 1900) % 100, run);
            break;
        case 'M': out += Padded(tm.tm_mon + 1, run); break;
        case 'd': out += Padded(tm.tm_mday, run); break;
        case 'H': out += Padded(tm.tm_hour, run); break;
        case 'h': out += Padded(hour12, run); break;
        case 'm': out += Padded(tm.tm_min, run); break;
        case 's': out += Padded(tm.tm_sec, run); break;
        case 't': out += run == 1 ? (tm.tm_hour < 12 ? "A" : "P") : (tm.tm_hour < 12 ? "AM" : "PM"); break;
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

}  // namespace ludo
