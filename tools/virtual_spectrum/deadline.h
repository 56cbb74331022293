#pragma once

#include <chrono>
#include <optional>

// A point in time after which a wait gives up; "never" waits for ever.
class TDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    static TDeadline Never() { return TDeadline(std::nullopt); }
    static TDeadline After(std::chrono::milliseconds span) {
        return TDeadline(Clock::now() + span);
    }

    bool Passed() const { return at_ && Clock::now() >= *at_; }
    // Milliseconds to wait in poll(): the time left, but at most limitMs (-1: no limit).
    int PollMs(int limitMs = -1) const;
    // The earlier of this deadline and one span from now.
    TDeadline Within(std::chrono::milliseconds span) const;
    // Sleeps until `when`, or only until the deadline when that comes first: false then.
    bool SleepUntil(Clock::time_point when) const;

  private:
    explicit TDeadline(std::optional<Clock::time_point> at) : at_(at) {}
    std::optional<Clock::time_point> at_;
};

// How a wait on the PC's end ended.
enum class TEnd { Done, PeerClosed, TimedOut };
