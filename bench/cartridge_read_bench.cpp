// The emulated time the cartridge reader takes over a full cartridge on a 48K Spectrum: the
// reader's own Z80 code on libz80ex, a drive model turning once in 8 s, and every byte sent
// at the speed of the Interface 1 ROM at 19200 baud.
#include <cstdio>

#include "cartridge_builders.h"
#include "reader_run.h"
#include "spectrum/cartridge_reader.h"

namespace {

constexpr double kTStatesPerSecond = 3'500'000.0;

void Report(const char* what, TReaderRun& run) {
    if (!run.Run(3600 * 3'500'000ULL)) {
        std::printf("%s: the reader did not finish within an hour\n", what);
        return;
    }
    const double total = static_cast<double>(run.machine.TStates()) / kTStatesPerSecond;
    const double sending = static_cast<double>(run.sendingTStates) / kTStatesPerSecond;
    std::printf(
        "%-34s %6.1f s in all (%5.1f s reading, %5.1f s sending), %d passes, %zu reads of %zu "
        "sectors, %zu settled\n",
        what, total, total - sending, sending, run.line.LastPass().passes, run.reads.Reads(),
        run.reads.SectorsSeen(), run.reads.SectorsSettled());
}

TCartridgeImage Cartridge(int sectors) {  // nearly all of it one file
    TCartridgeImage cartridge = FormattedCartridge("bench", sectors, true);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sectors) * 512 - 1000, 0x5A);
    PutFile(cartridge, "all", SavedFileBytes(3, 32768, 0xFFFF, 0xFFFF, bytes), true);
    return cartridge;
}

}  // namespace

int main() {
    std::printf("Batch of %d sectors in RAM\n", int{spectrum::cartridge_reader::kBatchSize});
    TReaderRun full(Cartridge(180));
    Report("full cartridge, 180 sectors", full);
    TReaderRun worn(Cartridge(180));
    // One sector in ten reads badly on its first turn; one never reads cleanly.
    worn.drive.spoilt = [](int number, std::uint64_t turn) {
        return (number % 10 == 0 && turn == 0) || number == 77;
    };
    Report("worn cartridge, 180 sectors", worn);
    return 0;
}
