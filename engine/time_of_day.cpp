/*
 * Measures elapsed time across midnight from day-stamped clock readings.
 */
#include "time_of_day.h"

namespace {

std::int64_t MsOfDay(const TTimeOfDay& t) {
    return t.hour * 3600000LL + t.minute * 60000LL + t.second * 1000LL + t.millisecond;
}

}  // namespace

std::int64_t ElapsedMs(std::int64_t startDay, const TTimeOfDay& start, std::int64_t endDay,
                       const TTimeOfDay& end) {
    // From day 5 at 23:59:59.500 to day 6 at 00:00:00.250 gives 86400000 + 250 − 86399500 = 750.
    return (endDay - startDay) * 86400000LL + MsOfDay(end) - MsOfDay(start);
}
