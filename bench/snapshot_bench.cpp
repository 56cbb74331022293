// Prints how long a 48K snapshot takes to load into a real Spectrum at 19200 baud, paced by
// the Interface 1 ROM: the loader runs on libz80ex, every byte it takes from the line
// counted at the ROM's measured 2980 T-states, beside a standard tape and the ROM's own
// LOAD *"b" of the same RAM unpacked. Seconds are emulated: frames of 69888 T, 50 a second.
#include <cstdio>

#include "loader_run.h"
#include "machine_snapshot_builders.h"
#include "snapshot_send.h"

namespace {

constexpr double kTStatesPerSecond = 69888.0 * 50;
constexpr double kRomTStatesPerByte = 2980;  // LOAD *"b" at 19200: 1174 bytes a second

void Measure(const char* what, const TMachineSnapshot& snapshot) {
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot);
    TLoaderRun run(false);
    if (!run.Run(load, snapshot.registers.pc)) {
        std::printf("%s: the load did not reach the program\n", what);
        return;
    }
    std::size_t bootstrapBytes = 0;
    for (const TOutgoingBlock& block : SnapshotSendBlocks(load)) {
        if (!block.headerless) bootstrapBytes += TBlockHeader::kSize + block.data.size();
    }
    const double lineBytes = static_cast<double>(bootstrapBytes + run.bytesTaken);
    const double seconds =
        (static_cast<double>(run.machine.TStates()) + lineBytes * kRomTStatesPerByte) /
        kTStatesPerSecond;
    const double unpacked =
        static_cast<double>(3 * kBankSize) * kRomTStatesPerByte / kTStatesPerSecond;
    std::printf("%s\n", what);
    std::printf(
        "  packed %zu bytes of RAM into %zu (%.0f%%), %zu bytes with the bootstrap\n",
        load.imageBytes, load.packedBytes,
        100.0 * static_cast<double>(load.packedBytes) / static_cast<double>(load.imageBytes),
        static_cast<std::size_t>(lineBytes));
    std::printf("  at the ROM's pace, 19200 baud: %6.1f s\n", seconds);
    std::printf("  LOAD *\"b\" of 48 KB unpacked:  %6.1f s\n", unpacked);
    std::printf("  standard tape:                %6.1f s\n", TapeLoadSeconds(snapshot));
}

}  // namespace

int main() {
    TMachineSnapshot game = SampleMachineSnapshot(TMachineModel::Spectrum48K);
    FillLikeAGame(game, 1982);
    Measure("A typical 48K game (code, data, runs of zeros and some noise)", game);
    TMachineSnapshot noise = SampleMachineSnapshot(TMachineModel::Spectrum48K);
    FillWithNoise(noise, 1982);
    Measure("An incompressible 48K image", noise);
    return 0;
}
