// The emulated time the cartridge writer takes on a 48K Spectrum: the writer's own Z80 code
// on libz80ex, a drive model turning once in 8 s, every byte to and from the PC at the speed
// of the Interface 1 ROM at 19200 baud, the PC's half answering at once.
#include <cstdio>

#include "cartridge_builders.h"
#include "spectrum/cartridge_writer.h"
#include "writer_run.h"

namespace {

constexpr double kTStatesPerSecond = 3'500'000.0;

void Report(const char* what, const TCartridgeImage& image) {
    TWriterRun run(TCartridgeImage{}, image);
    if (!run.Run(3600 * 3'500'000ULL)) {
        std::printf("%s: the writer did not finish within an hour\n", what);
        return;
    }
    const double total = static_cast<double>(run.machine.TStates()) / kTStatesPerSecond;
    const double receiving = static_cast<double>(run.receivingTStates) / kTStatesPerSecond;
    std::printf(
        "%-36s %6.1f s in all (%5.1f s taking sectors from the line), %zu sectors formatted, "
        "%zu of %zu written and read back\n",
        what, total, receiving, run.exchange.formatted.size(), run.exchange.sectorsWritten,
        run.exchange.sectorsToWrite);
}

TCartridgeImage Image(int sectors, std::size_t bytes) {
    TCartridgeImage image = FormattedCartridge("bench", sectors);
    PutFile(image, "all",
            SavedFileBytes(3, 32768, 0xFFFF, 0xFFFF, std::vector<std::uint8_t>(bytes, 0x5A)), true);
    return image;
}

}  // namespace

int main() {
    std::printf("Batch of %d sectors in RAM\n", int{spectrum::cartridge_writer::kBatchSize});
    Report("a game, 20 sectors used of 170", Image(170, 20 * 512 - 100));
    Report("half full, 85 sectors used of 170", Image(170, 85 * 512 - 100));
    Report("full, 170 sectors used of 170", Image(170, 170 * 512 - 100));
    return 0;
}
