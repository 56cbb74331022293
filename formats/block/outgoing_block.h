#pragma once

#include <cstdint>
#include <vector>

#include "block_header.h"

// A block as LOAD *"b" reads it: the 9-byte header, then header.Length() data bytes. A
// headerless block is read by a loader of ours already running on the Spectrum: its data
// alone, any length, and no header.
struct TOutgoingBlock {
    TBlockHeader header;
    std::vector<std::uint8_t> data;
    bool headerless = false;
};
