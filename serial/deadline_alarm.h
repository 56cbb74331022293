#pragma once

#include <chrono>
#include <ctime>
#include <thread>

// Interrupts the blocking system calls of the thread that made it (they fail with EINTR)
// once an armed time has passed, and again every few milliseconds after it, so that a call
// entered just after the first signal is interrupted as well.
class TDeadlineAlarm {
  public:
    TDeadlineAlarm();
    ~TDeadlineAlarm();
    TDeadlineAlarm(const TDeadlineAlarm&) = delete;
    TDeadlineAlarm& operator=(const TDeadlineAlarm&) = delete;

    bool ForCallingThread() const { return thread_ == std::this_thread::get_id(); }
    void Arm(std::chrono::milliseconds after);
    void Disarm();

  private:
    timer_t timer_{};
    std::thread::id thread_;
};

// Keeps an alarm armed for as long as it lives.
class TArmedAlarm {
  public:
    TArmedAlarm(TDeadlineAlarm& alarm, std::chrono::milliseconds after) : alarm_(alarm) {
        alarm_.Arm(after);
    }
    ~TArmedAlarm() { alarm_.Disarm(); }
    TArmedAlarm(const TArmedAlarm&) = delete;
    TArmedAlarm& operator=(const TArmedAlarm&) = delete;

  private:
    TDeadlineAlarm& alarm_;
};
