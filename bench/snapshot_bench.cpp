// Prints how long a 48K snapshot takes to load into a real Spectrum at 19200 baud, paced by
// the Interface 1 ROM: the loader runs on libz80ex, every byte it takes from the line
// counted at the ROM's measured 2980 T-states, beside a standard tape and the ROM's own
// LOAD *"b" of the same RAM unpacked. Beside it, the fast receiver on libz80ex taking the
// same stream bit by bit at 38400 and 57600. Seconds are emulated: frames of 69888 T, 50 a
// second.
#include <chrono>
#include <cstdio>

#include "fast_send.h"
#include "loader_run.h"
#include "machine_snapshot_builders.h"
#include "snapshot_send.h"
#include "spectrum/fast_receiver.h"
#include "z80_port.h"

namespace {

constexpr double kTStatesPerSecond = 69888.0 * 50;
constexpr double kRomTStatesPerByte = 2980;  // LOAD *"b" at 19200: 1174 bytes a second

// T-states the fast receiver takes for the stream, its answers and waits included.
double FastStreamTStates(const std::vector<std::uint8_t>& stream, int baud) {
    namespace receiver = spectrum::fast_receiver;
    constexpr std::uint16_t kReturn = 0x7000;
    TZ80Machine machine;
    machine.Load(receiver::kStream_57600, receiver::kCode);
    machine.Set(regSP, 0x7F00);
    machine.Push(kReturn);
    machine.Set(regPC, baud == 57600 ? receiver::kStream_57600 : receiver::kStream_38400);
    machine.Set(regHL, 0x8600);
    machine.Set(regDE, static_cast<std::uint16_t>(stream.size()));
    TZ80Port port(machine, kReturn, {baud, 1.0, 0, 2});
    TUninterruptedSend uninterrupted;
    const TFastSendOutcome outcome = SendFast(port, stream, std::chrono::milliseconds(100), uninterrupted);
    if (!port.returned) machine.RunUntil(kReturn, TZ80Port::kAnswerWithin);
    if (outcome.fellBack) std::printf("  (the fast receiver gave up)\n");
    return static_cast<double>(machine.TStates());
}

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
    // The fast path would keep the bootstrap and the loader's own work at the ROM's pace
    // and take the stream through the fast receiver instead; it is not yet part of the load.
    const double others = static_cast<double>(run.machine.TStates()) +
                          static_cast<double>(bootstrapBytes) * kRomTStatesPerByte;
    // Only the part within the Spectrum's 48 KB can go through the receiver at once.
    std::vector<std::uint8_t> stream = load.stream;
    if (stream.size() > 0x7A00) stream.resize(0x7A00);
    const double scale =
        static_cast<double>(load.stream.size()) / static_cast<double>(stream.size());
    for (int baud : {38400, 57600}) {
        std::printf("  fast receiver at %d, estimated: %4.1f s (its stream alone %.1f s)\n", baud,
                    (others + FastStreamTStates(stream, baud) * scale) / kTStatesPerSecond,
                    FastStreamTStates(stream, baud) * scale / kTStatesPerSecond);
    }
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
