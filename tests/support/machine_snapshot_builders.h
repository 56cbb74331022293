#pragma once
// Snapshot files written by libspectrum, the library the reader uses, from a TMachineSnapshot.
#include <libspectrum.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine_snapshot.h"

struct TMachineSnapshotFileExtras {
    // Overrides the model the snapshot's machine gives (48K or 128K).
    libspectrum_machine model = LIBSPECTRUM_MACHINE_UNKNOWN;
    bool interface1Paged = false;
    bool customRom = false;
    std::uint32_t frameTStates = 0;
};

// The bytes of a snapshot file in the format of extension (".z80", ".sna", ".szx").
std::vector<std::uint8_t> MachineSnapshotFileBytes(const TMachineSnapshot& snapshot,
                                                   const std::string& extension,
                                                   const TMachineSnapshotFileExtras& extras = {});

// RAM as programs leave it: code and data that repeat themselves, long runs of zeros, noise.
void FillLikeAGame(TMachineSnapshot& snapshot, unsigned seed);
// RAM that no packing can shorten.
void FillWithNoise(TMachineSnapshot& snapshot, unsigned seed);

// A small machine to write: RAM with a pattern of its bank and address, every register
// different.
TMachineSnapshot SampleMachineSnapshot(TMachineModel machine);
