#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine_snapshot.h"

// The snapshot as a .z80, .sna or .szx file (the format by extension, in any case),
// written by libspectrum. frameTStates is where in the television frame the machine
// stood. Returns what the format could not hold, one sentence each; throws TransferError
// when it cannot be written.
std::vector<std::string> WriteMachineSnapshot(const TMachineSnapshot& snapshot,
                                              std::uint32_t frameTStates, const std::string& path);

// Whether path names a snapshot format WriteMachineSnapshot writes.
bool IsWritableMachineSnapshotPath(const std::string& path);
