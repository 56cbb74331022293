#pragma once

#include <chrono>
#include <cstdint>

#include "send_control.h"
#include "serial_link.h"

// How long one byte may wait for the Spectrum: 100 ms per byte plus 1000 ms per write.
inline constexpr std::chrono::milliseconds kWriteTimeout{1100};
// The wait is taken in steps this long, so a front end hears from the send meanwhile.
inline constexpr std::chrono::milliseconds kWaitStep{50};

enum class TByteWait {
    WithinTimeout,  // a byte the Spectrum has not taken after kWriteTimeout is not taken
    WithoutLimit,   // the Spectrum may take its time, as between the blocks of a tape
};

enum class TByteResult { Sent, NotTaken, Stopped };

// Writes one byte and waits until it has left the PC. A byte not sent when the wait ends
// (not taken, or stopped by the control) is discarded, so it cannot follow later, when
// the Spectrum no longer expects it. The byte is written once: waiting longer never puts
// it on the line twice.
TByteResult WriteByte(ISerialLink& link, ISendControl& control, std::uint8_t byte,
                      TByteWait wait = TByteWait::WithinTimeout);
