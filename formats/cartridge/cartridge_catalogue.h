#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_header.h"
#include "microdrive_sector.h"

// A file on a cartridge, put together from its records.
struct TCartridgeFile {
    std::string name;
    // Made by SAVE: header holds its first nine bytes and data the rest. Made by PRINT#:
    // data holds every byte and header is unused.
    bool saved = false;
    TBlockHeader header;
    std::vector<std::uint8_t> data;
    std::size_t records = 0;
    // Every record from the first to the last was found with its checksums holding.
    bool complete = false;

    // "program", "code", "screen", "number array", "character array" or "print file".
    std::string Kind() const;
};

struct TCartridgeCatalogue {
    std::string name;
    std::vector<TCartridgeFile> files;  // by name
    std::size_t freeSectors = 0;
};

// The catalogue as the records of the sectors give it. Only sectors whose header and
// descriptor checksums hold take part.
TCartridgeCatalogue ReadCatalogue(const std::vector<TSector>& sectors);
