#pragma once
// What the PC puts on the line for a snapshot load, worked out from the plan alone: for the
// tests that watch a send through a front end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "snapshot_load.h"

// The bootstrap's blocks, then the stream at the ROM's pace.
std::vector<std::uint8_t> RomPaceLineBytes(const TSnapshotLoad& load);
// The bootstrap's blocks, then each part at the ROM's pace or, where it may go fast, its
// opening, its blocks with their check bytes and what follows them: the Spectrum taking
// every block at the first try at 57600 baud. blockEnds, when given, gets where each block
// of the fast receiver ends in them, which the Spectrum answers with an ACK.
std::vector<std::uint8_t> FastLineBytes(const TSnapshotLoad& load,
                                        std::vector<std::size_t>* blockEnds = nullptr);
