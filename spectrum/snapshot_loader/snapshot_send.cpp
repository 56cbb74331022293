#include "snapshot_send.h"

#include <cmath>

#include "address_text.h"
#include "code_bootstrap.h"
#include "fast_block.h"

namespace {

// The Interface 1 ROM takes a byte in about 16.4 of its bit times: the byte's own eleven
// and the listening for one more that it does after each (1174 bytes a second at 19200).
constexpr double kBitTimesPerByte = 16.4;
// A standard tape carries about 171 bytes a second, after a header and a pilot tone.
constexpr double kTapeBytesPerSecond = 171;
// At the fast receiver's speed a byte takes eleven bit times (two stop bits). A block of
// the receiver's adds its two check bytes, the receiver's wait for a quiet line and the
// answer, and the PC's turn; a stretch adds a change of speed each way.
constexpr double kFastBitTimesPerByte = 11;
constexpr double kFastBlockSeconds = 0.008;
constexpr double kFastStretchSeconds = 0.025;

}  // namespace

std::string MachineName(const TMachineSnapshot& snapshot) {
    return snapshot.Is128K() ? "128K Spectrum or +2" : "48K Spectrum";
}

std::string SnapshotLoadCommand(int baud) {
    return "FORMAT \"b\";" + std::to_string(baud) + ": LOAD *\"b\"";
}

std::vector<TOutgoingBlock> SnapshotSendBlocks(const TSnapshotLoad& load) {
    std::vector<TOutgoingBlock> blocks = BootstrapBlocks(load.loaderAddress, load.loader);
    TOutgoingBlock stream;
    stream.data = RomPaceStream(load);
    stream.headerless = true;
    blocks.push_back(std::move(stream));
    return blocks;
}

double EstimatedSendSeconds(const std::vector<TOutgoingBlock>& blocks, int baud) {
    std::size_t bytes = 0;
    for (const TOutgoingBlock& block : blocks) {
        bytes += block.data.size() + (block.headerless ? 0 : TBlockHeader::kSize);
    }
    return static_cast<double>(bytes) * kBitTimesPerByte / baud;
}

double EstimatedLoadSeconds(const TSnapshotLoad& load, int baud) {
    std::vector<TOutgoingBlock> romPace = BootstrapBlocks(load.loaderAddress, load.loader);
    TOutgoingBlock stream;
    stream.headerless = true;
    double fastSeconds = 0;
    for (const TStreamPart& part : load.stream) {
        std::vector<std::uint8_t>& bytes = stream.data;
        if (!part.fast) {
            bytes.insert(bytes.end(), part.romPace.begin(), part.romPace.end());
            continue;
        }
        const TFastStretch& stretch = *part.fast;
        const std::vector<std::uint8_t> opening = FastOpening(stretch, kFastSpeeds[0]);
        bytes.insert(bytes.end(), opening.begin(), opening.end());
        bytes.insert(bytes.end(), stretch.then.begin(), stretch.then.end());
        const std::size_t blocks = FastBlockCount(stretch.bytes.size());
        fastSeconds += static_cast<double>(stretch.bytes.size() + 2 * blocks) *
                           kFastBitTimesPerByte / kFastSpeeds[0] +
                       static_cast<double>(blocks) * kFastBlockSeconds + kFastStretchSeconds;
    }
    romPace.push_back(std::move(stream));
    return EstimatedSendSeconds(romPace, baud) + fastSeconds;
}

double TapeLoadSeconds(const TMachineSnapshot& snapshot) {
    const double ram = snapshot.Is128K() ? 8 * kBankSize : 3 * kBankSize;
    return ram / kTapeBytesPerSecond;
}

std::string DurationText(double seconds) {
    const long whole = std::lround(seconds);
    if (whole < 60) return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::vector<std::string> SnapshotSummary(const TMachineSnapshot& snapshot,
                                         const TSnapshotLoad& load, int baud) {
    const TZ80Registers& r = snapshot.registers;
    std::vector<std::string> lines;
    lines.push_back("Machine: " + MachineName(snapshot));
    lines.push_back("Resumes at " + Hex(r.pc) + " with SP " + Hex(r.sp) + ", IM " +
                    std::to_string(r.interruptMode) + ", interrupts " +
                    (r.iff1 ? "enabled" : "disabled"));
    lines.push_back("Packed " + std::to_string(load.imageBytes) + " bytes of RAM into " +
                    std::to_string(load.packedBytes) + "; about " +
                    DurationText(EstimatedLoadSeconds(load, baud)) + " at " + std::to_string(baud) +
                    " baud" +
                    (UsesFastReceiver(load)
                         ? " and " + std::to_string(kFastSpeeds[0]) + " through the fast receiver"
                         : "") +
                    " (a tape takes " + DurationText(TapeLoadSeconds(snapshot)) + ")");
    for (const std::string& note : load.notes) lines.push_back(note);
    return lines;
}
