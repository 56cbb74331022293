#pragma once

#include <chrono>

// What a transfer asks of whoever started it: whether to go on, asked between bytes and at
// every step of a wait, and a pause that ends early when the answer turns to stop.
class ISendControl {
  public:
    virtual ~ISendControl() = default;
    // False ends a send with "Transfer cancelled" and a read or a receive as stopped.
    virtual bool KeepGoing() = 0;
    // Waits span, or less once the transfer is to stop; returns KeepGoing().
    virtual bool Pause(std::chrono::milliseconds span) = 0;
};
