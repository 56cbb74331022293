#pragma once

#include <string>
#include <vector>

#include "machine_snapshot.h"

// The ROM images a machine runs, and where they were found.
struct TRomSet {
    std::vector<TMemoryBank> pages;  // 48K: one; 128K: 0 then 1
    std::vector<std::string> files;
    // Set when a free replacement stands in for the original: what the user should know.
    std::string note;
};

// The folders looked in, in order: $DAZOV_ROMS, ~/.local/share/dazov/roms, then
// /usr/share/spectrum-roms (where Debian's packages put them).
std::vector<std::string> RomFolders();

// The ROMs for machine: the files given (48K: one; 128K: two, 0 then 1), else 48.rom or
// 128-0.rom and 128-1.rom in the first of folders holding them; a 48K falls back to OpenSE
// BASIC (opense.rom). Throws TransferError naming the files and the places when none fit,
// or when a file is not a 16 KB ROM image.
TRomSet FindRoms(TMachineModel machine, const std::vector<std::string>& given,
                 const std::vector<std::string>& folders);
