#pragma once

#include <cstdint>

struct TTimeOfDay {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
};

// A clock reading: the time of day and the day it belongs to, so that a transfer
// running across midnight still measures a positive time.
struct TClockReading {
    std::int64_t day = 0;  // any day count that grows by one each midnight
    TTimeOfDay time;
};

// Milliseconds from start to end. Within one day this is the plain time-of-day difference.
std::int64_t ElapsedMs(std::int64_t startDay, const TTimeOfDay& start, std::int64_t endDay,
                       const TTimeOfDay& end);
