#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cartridge_image.h"

// Cartridges built sector by sector, as FORMAT and SAVE leave them, for the tests.

// A formatted cartridge of count free sectors, numbered from count down to 1 along the tape.
// Its free sectors' data checksums hold unless dirtyFreeData, as the real FORMAT leaves them.
TCartridgeImage FormattedCartridge(const std::string& name, int count, bool dirtyFreeData = false);

// Puts a file into the free sectors from the highest number down, 512 bytes a record, as
// SAVE (saved: the nine header bytes lead the data) or PRINT# makes it.
void PutFile(TCartridgeImage& cartridge, const std::string& name,
             const std::vector<std::uint8_t>& bytes, bool saved);

// The nine-byte header SAVE puts before a file's data.
std::vector<std::uint8_t> SavedFileBytes(std::uint8_t type, std::uint16_t start,
                                         std::uint16_t param1, std::uint16_t param2,
                                         const std::vector<std::uint8_t>& data);

// A file erased as ERASE leaves it: its sectors free, their names kept.
void EraseFile(TCartridgeImage& cartridge, const std::string& name);

TSector& SectorNumbered(TCartridgeImage& cartridge, int number);
