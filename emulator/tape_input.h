#pragma once

#include <cstdint>
#include <limits>

// What the ULA's EAR input hears, and who learns of the program's reads of the tape port.
// T-states count from the machine's start.
class ITapeInput {
  public:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

    virtual ~ITapeInput() = default;
    // The program reads the port at tstate: the level then.
    virtual bool Read(std::uint64_t tstate) = 0;
    // The level at tstate, and until which T-state it surely stays so: the next edge, kNever
    // when no edge will come, or tstate itself when reads decide what happens next (a
    // stopped deck waits for the program to poll). Not a read.
    struct TSteadyLevel {
        bool level = false;
        std::uint64_t until = kNever;
    };
    virtual TSteadyLevel SteadyFrom(std::uint64_t tstate) = 0;
    // The program kept reading the port in its edge loop up to tstate, hearing no change:
    // the reads a skipped stretch of the loop would have made, reads of them, the last at tstate
    // (the machine's registers and instruction address are then as at that read).
    virtual void PolledUntil(std::uint64_t tstate, unsigned reads) = 0;
};
