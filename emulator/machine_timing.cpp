/*
 * Keeps the frame timing of the 48K and 128K machines, and turns a T-state of the frame into its
 * memory contention delay.
 */
#include "machine_timing.h"

namespace {

constexpr TMachineTiming k48K{3500000, 69888, 224, 14335, 32};
constexpr TMachineTiming k128K{3546900, 70908, 228, 14361, 36};
constexpr std::uint32_t kScreenLines = 192;
constexpr std::uint32_t kContendedPerLine = 128;
constexpr std::uint32_t kDelays[8] = {6, 5, 4, 3, 2, 1, 0, 0};

}  // namespace

const TMachineTiming& TimingOf(TMachineModel machine) {
    return machine == TMachineModel::Spectrum128K ? k128K : k48K;
}

std::uint32_t ContentionDelay(const TMachineTiming& timing, std::uint32_t frameTState) {
    if (frameTState < timing.firstContended) return 0;
    const std::uint32_t sinceFirst = frameTState - timing.firstContended;
    if (sinceFirst / timing.lineTStates >= kScreenLines) return 0;
    const std::uint32_t inLine = sinceFirst % timing.lineTStates;
    return inLine < kContendedPerLine ? kDelays[inLine % 8] : 0;
}
