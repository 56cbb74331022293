#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "send_control.h"

// Stops a transfer running on another thread: set from the front end's thread (a Cancel
// button, the window closing, Ctrl-C), read by the transfer between bytes and inside its
// waits, which are short and end at their deadline.
class TCancelToken final : public ISendControl {
  public:
    // The transfer ends at its next look; a pause in progress ends at once.
    void Cancel();
    // As Cancel, but only sets the flag: safe in a signal handler. A pause runs its course.
    void CancelFromSignal() noexcept { cancelled_.store(true); }
    // A receive that still waits for its first byte ends; once bytes have come it goes on.
    void StopWaiting() { stopWaiting_.store(true); }

    bool Cancelled() const { return cancelled_.load(); }
    bool WaitingStopped() const { return stopWaiting_.load(); }

    bool KeepGoing() override { return !Cancelled(); }
    bool Pause(std::chrono::milliseconds span) override;

  private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> stopWaiting_{false};
    std::mutex mutex_;
    std::condition_variable cancelledChanged_;
};
