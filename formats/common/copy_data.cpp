/*
 * Copies the source in 16000-byte pieces until a read returns nothing, folding each piece into an
 * exclusive-or that starts from the data flag.
 */
#include "copy_data.h"

#include <cstddef>
#include <vector>

#include "tape_header.h"

namespace {

constexpr std::size_t kPieceSize = 16000;

}  // namespace

std::uint8_t CopyRest(TSourceFile& source, TReplacementFile& target) {
    std::vector<std::uint8_t> buffer(kPieceSize);
    std::uint8_t checksum = kTapeDataFlag;
    for (;;) {
        const std::size_t got = source.ReadUpTo(buffer.data(), kPieceSize);
        if (got == 0) return checksum;
        target.Write(buffer.data(), got);
        for (std::size_t i = 0; i < got; ++i) checksum ^= buffer[i];
    }
}
