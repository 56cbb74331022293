/*
 * Computes TDeadline's waits on the steady clock. An empty at_ means there is no deadline.
 */
#include "deadline.h"

#include <algorithm>
#include <thread>

int TDeadline::PollMs(int limitMs) const {
    if (!at_) return limitMs;
    // Rounded up, so 0.4 ms left polls for 1 ms rather than 0. A deadline already passed clips to
    // 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at_ - Clock::now()).count();
    const long long clipped = std::max<long long>(left, 0);
    if (limitMs >= 0) return static_cast<int>(std::min<long long>(clipped, limitMs));
    // With no limit, the wait is capped at one day so the count fits in an int.
    return static_cast<int>(std::min<long long>(clipped, 24LL * 3600 * 1000));
}

TDeadline TDeadline::Within(std::chrono::milliseconds span) const {
    const Clock::time_point later = Clock::now() + span;
    // The earlier deadline wins, and an existing deadline is kept as it is.
    if (at_ && *at_ < later) return *this;
    return TDeadline(later);
}

bool TDeadline::SleepUntil(Clock::time_point when) const {
    if (at_ && *at_ < when) {
        std::this_thread::sleep_until(*at_);
        return false;
    }
    std::this_thread::sleep_until(when);
    return true;
}
