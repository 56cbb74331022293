/*
 * Splits a TAP file's bytes into its blocks. Each block is a span into the caller's bytes, which
 * must outlive the chain. Any shortfall returns no blocks at all and a reason.
 */
#include "tap_chain.h"

namespace {

std::string BlockOrdinal(std::size_t index) {
    return index == 0 ? "first block" : "block " + std::to_string(index + 1);
}

}  // namespace

TTapChain ReadTapChain(std::span<const std::uint8_t> file) {
    TTapChain chain;
    std::size_t at = 0;
    while (at < file.size()) {
        // A single leftover byte cannot hold a two-byte length.
        if (file.size() - at < 2) return {{}, "a stray byte follows its last block"};
        const std::size_t length = file[at] + 256u * file[at + 1];
        at += 2;
        if (length > file.size() - at) {
            return {{},
                    "its " + BlockOrdinal(chain.blocks.size()) + " runs past the end of the file"};
        }
        chain.blocks.push_back(file.subspan(at, length));
        at += length;
    }
    return chain;
}
