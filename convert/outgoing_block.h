#pragma once

#include <cstdint>
#include <vector>

#include "block_header.h"

// A block as LOAD *"b" reads it: the 9-byte header, then header.Length() data bytes.
struct TOutgoingBlock {
    TBlockHeader header;
    std::vector<std::uint8_t> data;
};
