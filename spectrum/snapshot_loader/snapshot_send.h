#pragma once

#include <string>
#include <vector>

#include "machine_snapshot.h"
#include "outgoing_block.h"
#include "snapshot_load.h"

// "48K Spectrum" or "128K Spectrum or +2".
std::string MachineName(const TMachineSnapshot& snapshot);

// What to type on the Spectrum before a machine snapshot goes: FORMAT "b";baud: LOAD *"b".
std::string SnapshotLoadCommand(int baud);

// What the send puts on the line: the bootstrap (a BASIC program that runs itself, then the
// loader's first stage as CODE), then the stream that stage reads.
std::vector<TOutgoingBlock> SnapshotSendBlocks(const TSnapshotLoad& load);

// Seconds the Spectrum takes for the blocks at baud, paced by the Interface 1 ROM; and the
// same for the snapshot's RAM from a standard tape, for comparison.
double EstimatedSendSeconds(const std::vector<TOutgoingBlock>& blocks, int baud);
// The same for a snapshot's whole load, the parts that may go fast at the fast receiver's
// fastest speed.
double EstimatedLoadSeconds(const TSnapshotLoad& load, int baud);
double TapeLoadSeconds(const TMachineSnapshot& snapshot);
// "18 s", "4 min 50 s".
std::string DurationText(double seconds);

// The summary shown before anything goes: the machine, where it resumes, what cannot be
// kept exactly, the estimated time.
std::vector<std::string> SnapshotSummary(const TMachineSnapshot& snapshot,
                                         const TSnapshotLoad& load, int baud);
