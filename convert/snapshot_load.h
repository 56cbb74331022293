#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine_snapshot.h"

// How a snapshot reaches a real Spectrum through LOAD *"b": the first stage of the loader
// (a CODE block for loaderAddress) and the stream it then reads, which restores the whole
// machine and resumes the snapshot's program. docs/SNAPSHOT_LOADER.md tells the stages.
struct TSnapshotLoad {
    std::uint16_t loaderAddress = 0;
    std::vector<std::uint8_t> loader;
    std::vector<std::uint8_t> stream;
    // RAM the program finds holding the loader's last instructions rather than its own
    // bytes: changedLength bytes from changedStart, always ending at the stack pointer.
    std::uint16_t changedStart = 0;
    std::size_t changedLength = 0;
    // Bytes of RAM the stream restores, and the length of the stream.
    std::size_t imageBytes = 0;
    std::size_t packedBytes = 0;
    // What cannot be kept exactly, for the user: the snapshot's warnings, then the loader's.
    std::vector<std::string> notes;
};

// Plans the load. A snapshot that leaves the loader no place throws TransferError.
TSnapshotLoad PlanSnapshotLoad(const TMachineSnapshot& snapshot);
