#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loader_stream.h"
#include "machine_snapshot.h"

// How a snapshot reaches a real Spectrum through LOAD *"b": the first stage of the loader
// (a CODE block for loaderAddress) and the stream it then reads, which restores the whole
// machine and resumes the snapshot's program; with the fast receiver, the stream first puts
// it in place, and most of the RAM may then come at its speed. docs/SNAPSHOT_LOADER.md
// tells the stages.
struct TSnapshotLoad {
    std::uint16_t loaderAddress = 0;
    std::vector<std::uint8_t> loader;
    std::vector<TStreamPart> stream;
    // RAM the program finds holding the loader's last instructions rather than its own
    // bytes: changedLength bytes from changedStart, always ending at the stack pointer.
    std::uint16_t changedStart = 0;
    std::size_t changedLength = 0;
    // Bytes of RAM the stream restores, and the length of the stream at the ROM's pace.
    std::size_t imageBytes = 0;
    std::size_t packedBytes = 0;
    // What cannot be kept exactly, for the user: the snapshot's warnings, then the loader's.
    std::vector<std::string> notes;
};

// Plans the load, with the fast receiver or without. A snapshot that leaves the loader no
// place throws TransferError.
TSnapshotLoad PlanSnapshotLoad(const TMachineSnapshot& snapshot, bool withFastReceiver);

// True when some of the stream may go through the fast receiver.
bool UsesFastReceiver(const TSnapshotLoad& load);

// The whole stream at the ROM's pace.
std::vector<std::uint8_t> RomPaceStream(const TSnapshotLoad& load);
