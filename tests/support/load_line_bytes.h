#pragma once
// What the PC puts on the line for a snapshot load, worked out from the plan alone: for the
// tests that watch a send through a front end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "snapshot_load.h"

// A stretch's blocks with their check bytes, as the PC sends them.
std::vector<std::uint8_t> FastFrames(const TFastStretch& stretch);

// Bytes of the bootstrap's blocks, after which the PC waits for the first stage's answer.
std::size_t BootstrapLineLength(const TSnapshotLoad& load);

// The bootstrap's blocks, then the stream at the ROM's pace.
std::vector<std::uint8_t> RomPaceLineBytes(const TSnapshotLoad& load);
// Where a block of the fast receiver ends in the bytes on the line, and the answer the
// Spectrum gives when it takes the block at the first try.
struct TFastBlockAnswer {
    std::size_t end = 0;
    std::vector<std::uint8_t> ack;
};

// The bootstrap's blocks, then each part at the ROM's pace or, where it may go fast, its
// opening, its blocks with their check bytes and what follows them: the Spectrum taking
// every block at the first try at 57600 baud. answers, when given, gets each block's end
// and ACK.
std::vector<std::uint8_t> FastLineBytes(const TSnapshotLoad& load,
                                        std::vector<TFastBlockAnswer>* answers = nullptr);
// The ACKs of all those blocks, in order, as a fake port may hold them ready.
std::vector<std::uint8_t> FastAcks(const TSnapshotLoad& load);
