/*
 * Builds the parts of the snapshot loader's stream, each a command byte followed by low-byte-first
 * words and, for blocks, packed bytes. ImagePart always gives a ROM-paced block and, with fast, a
 * stretch the receiver may take instead. FastOpening starts the receiver on a stretch. RomPaceRest
 * sends, at the ROM's pace, what the receiver did not take and then the stretch's follow-up
 * commands.
 */
#include "loader_stream.h"

#include <stdexcept>

#include "snapshot_packing.h"
#include "spectrum/fast_receiver.h"

namespace {

namespace receiver = spectrum::fast_receiver;

enum TCommand : std::uint8_t { kBlock = 1, kPage = 2, kJump = 3, kFast = 4, kInPlace = 5 };

std::vector<std::uint8_t> BlockCommand(unsigned address, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out = {kBlock};
    PutWord(out, address);
    const std::vector<std::uint8_t> packed = PackBlock(bytes);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace

void PutWord(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

TStreamPart ImagePart(std::uint16_t address, std::span<const std::uint8_t> bytes, bool fast) {
    TStreamPart part;
    part.romPace = BlockCommand(address, bytes);
    if (!fast) return part;
    // This skips the command byte and the address word to reach the packed bytes.
    const std::span<const std::uint8_t> packed = std::span(part.romPace).subspan(3);
    if (const std::optional<std::size_t> start = InPlaceStart(packed, bytes.size())) {
        const auto landing = static_cast<std::uint16_t>(address + *start);
        std::vector<std::uint8_t> then = {kInPlace};
        PutWord(then, landing);
        PutWord(then, address);
        // All but the last packed byte go to landing, and kInPlace with landing and address
        // follows at the ROM's pace.
        part.fast = TFastStretch{landing, {packed.begin(), packed.end() - 1}, then};
    } else {
        // Without an in-place start, the raw bytes go to address and nothing follows.
        part.fast = TFastStretch{address, {bytes.begin(), bytes.end()}, {}};
    }
    return part;
}

TStreamPart PagePart(std::uint8_t value) {
    return {{kPage, value}, std::nullopt};
}

TStreamPart JumpPart(std::uint16_t address) {
    TStreamPart part{{kJump}, std::nullopt};
    PutWord(part.romPace, address);
    return part;
}

std::vector<std::uint8_t> FastOpening(const TFastStretch& stretch, int baud) {
    if (baud != kFastSpeeds[0] && baud != kFastSpeeds[1]) {
        throw std::invalid_argument("the fast receiver has no speed " + std::to_string(baud));
    }
    std::vector<std::uint8_t> out = {kFast};
    PutWord(out, baud == kFastSpeeds[0] ? receiver::kStream_57600 : receiver::kStream_38400);
    PutWord(out, stretch.address);
    PutWord(out, stretch.bytes.size());
    return out;
}

std::vector<std::uint8_t> RomPaceRest(const TFastStretch& stretch, std::size_t taken) {
    std::vector<std::uint8_t> out;
    // For example, with a stretch of 1000 bytes and 600 taken, the last 400 go as a packed block
    // from address + 600. With everything taken, only then is sent.
    if (taken < stretch.bytes.size()) {
        out = BlockCommand(stretch.address + taken, std::span(stretch.bytes).subspan(taken));
    }
    out.insert(out.end(), stretch.then.begin(), stretch.then.end());
    return out;
}
