#pragma once

#include <string>

#include "cartridge_catalogue.h"

// Where a print file's bytes are put when its Bytes block is loaded: it has no address of its
// own, and 32768 lies clear of BASIC and the screen on every model.
inline constexpr std::uint16_t kPrintFileStart = 32768;

// Writes the cartridge's files as tape blocks, a header and a data block each, named as on
// the cartridge: programs, code and arrays as they were saved, a print file as a Bytes block
// at kPrintFileStart. TAP, or TZX when tzx. Files missing records or holding a sector whose
// checksums fail are left out (the catalogue tells them). Returns how many were written;
// a cartridge with no whole file throws TransferError and writes nothing.
std::size_t WriteCartridgeAsTape(const TCartridgeCatalogue& catalogue, const std::string& path,
                                 bool tzx);
