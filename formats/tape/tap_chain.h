#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A TAP file is nothing but blocks end to end, each a 2-byte length (low byte first) and
// that many bytes: the flag, the data and the checksum as a loader reads them.
struct TTapChain {
    std::vector<std::span<const std::uint8_t>> blocks;  // each block's bytes, length left off
    // Why the bytes are no such chain ("its first block runs past the end of the file");
    // empty when they are one.
    std::string fault;
};

TTapChain ReadTapChain(std::span<const std::uint8_t> file);
