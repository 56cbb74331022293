#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "send_control.h"
#include "serial_link.h"

// How long one byte may wait for the Spectrum: 100 ms per byte plus 1000 ms per write.
inline constexpr std::chrono::milliseconds kWriteTimeout{1100};
// The wait is taken in steps this long, so a front end hears from the send meanwhile.
inline constexpr std::chrono::milliseconds kWaitStep{50};

// How long the Spectrum may take before it starts on a block.
enum class TBlockStart {
    WithinTimeout,  // it is waiting already: every byte has kWriteTimeout
    WithoutLimit,   // its loader may run first, or a loading screen wait for a key
};

enum class TByteResult { Sent, NotTaken, Stopped };

// Writes the bytes of a send one at a time, each once it is known that the one before has
// left the PC. A block may start without a time limit; the limit then applies from the
// moment the Spectrum has surely taken a byte of it. A link that holds bytes where it
// cannot see (an adapter's FIFO, a pseudo-terminal's queue) reports them gone early, so
// the bytes it may be holding do not count as taken: with no known bound to what it holds,
// the wait for such a block never runs out.
class TByteWriter {
  public:
    TByteWriter(ISerialLink& link, ISendControl& control) : link_(link), control_(control) {}

    void StartBlock(TBlockStart start);
    // A byte not sent when the wait ends (not taken, or stopped by the control) is
    // discarded, so it cannot follow later, when the Spectrum no longer expects it. The
    // byte is written once: waiting longer never puts it on the line twice.
    TByteResult Write(std::uint8_t byte);
    // Bytes of the current block that have left the PC.
    std::size_t GoneInBlock() const { return goneInBlock_; }

  private:
    bool WaitsWithoutLimit() const;

    ISerialLink& link_;
    ISendControl& control_;
    TBlockStart start_ = TBlockStart::WithinTimeout;
    std::size_t goneInBlock_ = 0;
};
