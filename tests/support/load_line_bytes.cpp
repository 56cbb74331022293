/*
 * Rebuilds, from a load's plan alone, the bytes the PC is expected to write: the bootstrap's
 * headers and data first, then either the whole ROM-pace stream or, part by part, ROM-pace bytes
 * or the fast receiver's opening, framed blocks and trailing bytes. FastLineBytes can also record
 * where each block ends, together with the first-try ACK the Spectrum would return, and FastAcks
 * joins those answers into one sequence.
 */
#include "load_line_bytes.h"

#include "code_bootstrap.h"
#include "fast_block.h"
#include "spectrum/fast_receiver.h"

namespace {

std::vector<std::uint8_t> BootstrapLineBytes(const TSnapshotLoad& load) {
    std::vector<std::uint8_t> bytes;
    for (const TOutgoingBlock& block : BootstrapBlocks(load.loaderAddress, load.loader)) {
        bytes.insert(bytes.end(), block.header.bytes.begin(), block.header.bytes.end());
        bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    }
    return bytes;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::size_t BootstrapLineLength(const TSnapshotLoad& load) {
    return BootstrapLineBytes(load).size();
}

std::vector<std::uint8_t> FastFrames(const TFastStretch& stretch) {
    std::vector<std::uint8_t> frames;
    for (std::size_t n = 0; n < FastBlockCount(stretch.bytes.size()); ++n) {
        Append(frames, FastBlockFrame(FastBlockData(stretch.bytes, n), n));
    }
    return frames;
}

std::vector<std::uint8_t> RomPaceLineBytes(const TSnapshotLoad& load) {
    std::vector<std::uint8_t> bytes = BootstrapLineBytes(load);
    Append(bytes, RomPaceStream(load));
    return bytes;
}

std::vector<std::uint8_t> FastLineBytes(const TSnapshotLoad& load,
                                        std::vector<TFastBlockAnswer>* answers) {
    std::vector<std::uint8_t> bytes = BootstrapLineBytes(load);
    for (const TStreamPart& part : load.stream) {
        if (!part.fast) {
            Append(bytes, part.romPace);
            continue;
        }
        const TFastStretch& stretch = *part.fast;
        // The opening always names the first of kFastSpeeds, the speed the whole fast stretch is
        // assumed to run at.
        Append(bytes, FastOpening(stretch, kFastSpeeds[0]));
        for (std::size_t block = 0; block < FastBlockCount(stretch.bytes.size()); ++block) {
            Append(bytes, FastBlockFrame(FastBlockData(stretch.bytes, block), block));
            if (answers != nullptr) {
                const std::uint8_t ack = spectrum::fast_receiver::kACK;
                // end is the line's length just after this block's frame, so a fake port can hold
                // the ACK back until that many bytes have gone; its check is built from the
                // block's number and the receiver's tries count.
                answers->push_back(
                    {bytes.size(),
                     {ack, FastAnswerCheck(ack, block, spectrum::fast_receiver::kTries)}});
            }
        }
        Append(bytes, stretch.then);
    }
    return bytes;
}

std::vector<std::uint8_t> FastAcks(const TSnapshotLoad& load) {
    std::vector<TFastBlockAnswer> answers;
    // Only the recorded answers are wanted here; the line bytes returned are dropped.
    FastLineBytes(load, &answers);
    std::vector<std::uint8_t> acks;
    for (const TFastBlockAnswer& answer : answers) Append(acks, answer.ack);
    return acks;
}
