/*
 * Reads the C library's wall clock and current locale for the log. Now splits one instant into a
 * local day number and a time of day with milliseconds; DateText and TimeText format the local
 * time through strftime; DecimalSeparator reads the locale's decimal point.
 */
#include "clock.h"

#include <chrono>
#include <clocale>
#include <ctime>

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string Format(const char* pattern) {
    const std::tm local = LocalNow();
    char text[64];
    // strftime returns 0 when the text would not fit in 64 characters, which gives an empty
    // string.
    const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, n);
}

}  // namespace

TClockReading TSystemClock::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    TClockReading reading;
    // Adding the zone's offset before dividing gives local days since 1970: at 23:30 UTC with an
    // offset of 3600, the day is already the next one.
    reading.day = (static_cast<std::int64_t>(seconds) + local.tm_gmtoff) / 86400;
    reading.time.hour = static_cast<std::uint16_t>(local.tm_hour);
    reading.time.minute = static_cast<std::uint16_t>(local.tm_min);
    reading.time.second = static_cast<std::uint16_t>(local.tm_sec);
    reading.time.millisecond = static_cast<std::uint16_t>(ms);
    return reading;
}

std::string TSystemClock::DateText() {
    return Format("%x");
}

std::string TSystemClock::TimeText() {
    return Format("%X");
}

std::string TSystemClock::DecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    // Falls back to "." when the locale gives no text or an empty one.
    return conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
}
