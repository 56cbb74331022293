#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "activity_log.h"
#include "cli_options.h"
#include "machine_snapshot.h"

// A tape loaded in Dazov's Spectrum, as --machine, --rom and --after ask, and what the
// user should know of it.
struct TEmulatedLoad {
    TMachineSnapshot snapshot;
    std::uint32_t frameTState = 0;
    std::vector<std::string> notes;
};

// Logs the machine, the ROMs and each block as it starts to play. ROMs that cannot be
// found are a usage error; a program that never reads the tape a failure.
TEmulatedLoad LoadTapeInSpectrum(const std::string& tapePath, const TCliOptions& options,
                                 TActivityLog& log);

// The options that go only with a tape loaded in Dazov's Spectrum: a usage error otherwise.
void RefuseEmulationOptions(const TCliOptions& options, const std::string& why);
