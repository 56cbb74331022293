#pragma once

#include <cstdint>
#include <string>

#include "block_header.h"

// What a snapshot file holds: its header and how many data bytes follow it.
struct TSnapshotFacts {
    TBlockHeader header;
    std::int64_t dataBytes = 0;
    bool Complete() const { return dataBytes == header.Length(); }
};

// Reads the snapshot at path. Throws TCliFailure (kExitUsage) when it cannot be read or is
// shorter than a header.
TSnapshotFacts ReadSnapshotFacts(const std::string& path);
