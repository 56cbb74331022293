// Prints how long a 48K snapshot takes to load into a real Spectrum at 19200 baud: the
// loader runs on libz80ex, every byte it takes through the Interface 1 ROM counted at the
// ROM's measured 2980 T-states, beside a standard tape and the ROM's own LOAD *"b" of the
// same RAM unpacked. Then the same with the fast receiver, the PC's side of the send (as the
// window and the CLI run it) feeding it bit by bit at 57600 baud. Seconds are emulated:
// frames of 69888 T, 50 a second.
#include <cstdio>

#include "linked_load.h"
#include "loader_run.h"
#include "machine_snapshot_builders.h"
#include "snapshot_send.h"

namespace {

constexpr double kTStatesPerSecond = 69888.0 * 50;
// The PC's pause before each change of speed, and the change itself, both ways; the Z80
// waits through them.
constexpr double kSpeedChangesSeconds = 0.025;

double Seconds(double tstates) {
    return tstates / kTStatesPerSecond;
}

void Measure(const char* what, const TMachineSnapshot& snapshot) {
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    const double bootstrap = static_cast<double>(TLinkedLoad::BootstrapBytes(load)) *
                             TLoaderRun::kRomTStatesPerByteAt19200;
    TLoaderRun run(false);
    if (!run.Run(load, snapshot.registers.pc)) {
        std::printf("%s: the load did not reach the program\n", what);
        return;
    }
    std::printf("%s\n", what);
    std::printf(
        "  packed %zu bytes of RAM into %zu (%.0f%%)\n", load.imageBytes, load.packedBytes,
        100.0 * static_cast<double>(load.packedBytes) / static_cast<double>(load.imageBytes));
    std::printf("  at the ROM's pace, 19200 baud:     %6.1f s\n",
                Seconds(static_cast<double>(run.machine.TStates()) + bootstrap));

    const TSnapshotLoad fastLoad = PlanSnapshotLoad(snapshot, true);
    TLinkedLoad fast(fastLoad, false);
    if (fast.Send().end != TSendEnd::Completed ||
        !fast.run.Finish(fastLoad, snapshot.registers.pc)) {
        std::printf("  the fast load did not reach the program\n");
        return;
    }
    std::size_t stretches = 0;
    for (const TStreamPart& part : fastLoad.stream) stretches += part.fast ? 1 : 0;
    const double fastSeconds =
        Seconds(static_cast<double>(fast.run.machine.TStates()) + bootstrap) +
        static_cast<double>(stretches) * kSpeedChangesSeconds;
    std::printf(
        "  fast, 57600 baud:                  %6.1f s (%.1f s of it through the fast "
        "receiver, %zu stretches)\n",
        fastSeconds, Seconds(static_cast<double>(fast.link.fastTStates)), stretches);
    std::printf(
        "  LOAD *\"b\" of 48 KB unpacked:       %6.1f s\n",
        Seconds(static_cast<double>(3 * kBankSize) * TLoaderRun::kRomTStatesPerByteAt19200));
    std::printf("  standard tape:                     %6.1f s\n", TapeLoadSeconds(snapshot));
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
