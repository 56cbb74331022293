#pragma once

#include <string>
#include <vector>

#include "microdrive_sector.h"

// A microdrive cartridge as an .mdr image keeps it: its sectors in the order they follow each
// other on the tape, and whether the cartridge is write-protected.
struct TCartridgeImage {
    std::vector<TSector> sectors;
    bool writeProtected = false;
};

// An .mdr image holds one to 254 sectors.
inline constexpr std::size_t kMostImageSectors = 254;

// Reads an .mdr image. A file that is not one throws TransferError
// "Cannot read microdrive image "<path>": <what is wrong>".
TCartridgeImage ReadCartridgeImage(const std::string& path);

// Writes the image to path in one step: the old file, if any, stays until the new one is
// complete. An image of no sectors, or of more than an .mdr can hold, throws TransferError.
void WriteCartridgeImage(const TCartridgeImage& image, const std::string& path);
