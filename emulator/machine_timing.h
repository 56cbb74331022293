#pragma once

#include <cstdint>

#include "machine_snapshot.h"

// The television frame and the clock of each machine, as its ULA keeps them.
struct TMachineTiming {
    std::uint32_t clockHz;
    std::uint32_t frameTStates;
    std::uint32_t lineTStates;
    std::uint32_t firstContended;   // the frame's first T-state that may be held back
    std::uint32_t interruptLength;  // how long the frame's interrupt is held
};

const TMachineTiming& TimingOf(TMachineModel machine);

// How many T-states the ULA holds back an access to contended memory at this T-state of
// the frame: during each of the 192 screen lines, for the first 128 T-states of the line,
// 6, 5, 4, 3, 2, 1, 0, 0 in an 8-T-state cycle.
std::uint32_t ContentionDelay(const TMachineTiming& timing, std::uint32_t frameTState);
