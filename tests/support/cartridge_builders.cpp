/*
 * Builds cartridge images for tests by writing header and record fields straight into sector bytes
 * and resealing each changed sector with SealSector. FormattedCartridge makes the free sectors,
 * which PutFile then fills in tape order while skipping those in use. EraseFile clears the record
 * fields of every sector holding a named file. SectorNumbered finds a sector by its number or
 * throws.
 */
#include "cartridge_builders.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Pads with spaces to kCartridgeNameSize and cuts longer names to that size, so an empty name
// gives all spaces.
void SetName(TSector& sector, std::size_t at, const std::string& name) {
    for (std::size_t i = 0; i < kCartridgeNameSize; ++i) {
        sector.bytes[at + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    }
}

}  // namespace

TCartridgeImage FormattedCartridge(const std::string& name, int count, bool dirtyFreeData) {
    TCartridgeImage cartridge;
    // Counting down puts the highest number first along the tape, so PutFile's tape-order walk
    // takes sectors from the highest number down.
    for (int number = count; number >= 1; --number) {
        TSector sector;
        sector.bytes[0] = 1;
        sector.bytes[1] = static_cast<std::uint8_t>(number);
        SetName(sector, 4, name);
        SetName(sector, 19, "");
        // Fills the 512 data bytes, offsets 30 to 541, with 0xFC.
        std::fill(sector.bytes.begin() + 30, sector.bytes.begin() + 542, 0xFC);
        SealSector(sector);
        // The change comes after SealSector, so whatever sealing stored at 542 no longer matches
        // the data.
        if (dirtyFreeData) sector.bytes[542] ^= 0x55;
        cartridge.sectors.push_back(sector);
    }
    return cartridge;
}

void PutFile(TCartridgeImage& cartridge, const std::string& name,
             const std::vector<std::uint8_t>& bytes, bool saved) {
    // Every file takes at least one record, even an empty one. For example, 1025 bytes need 3
    // records.
    const std::size_t records = std::max<std::size_t>(1, (bytes.size() + 511) / 512);
    std::size_t record = 0;
    for (TSector& sector : cartridge.sectors) {
        if (record == records) break;
        if (sector.InUse()) continue;
        const std::size_t from = record * 512;
        // Each record takes 512 bytes except the last, which takes what remains. With 1025 bytes,
        // record 2 holds 1 byte.
        const std::size_t length = std::min<std::size_t>(512, bytes.size() - from);
        const bool last = record + 1 == records;
        // In byte 15, bit value 2 marks the last record and 4 marks a saved file.
        sector.bytes[15] = static_cast<std::uint8_t>((last ? 2 : 0) | (saved ? 4 : 0));
        sector.bytes[16] = static_cast<std::uint8_t>(record);
        sector.bytes[17] = static_cast<std::uint8_t>(length & 0xFF);
        sector.bytes[18] = static_cast<std::uint8_t>(length >> 8);
        SetName(sector, 19, name);
        std::fill(sector.bytes.begin() + 30, sector.bytes.begin() + 542, 0);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), length,
                    sector.bytes.begin() + 30);
        SealSector(sector);
        ++record;
    }
    // Sectors already filled before the cartridge ran out stay changed when this throws.
    if (record != records) throw std::runtime_error("the cartridge is full");
}

std::vector<std::uint8_t> SavedFileBytes(std::uint8_t type, std::uint16_t start,
                                         std::uint16_t param1, std::uint16_t param2,
                                         const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(9 + data.size());
    bytes.push_back(type);
    for (const std::uint16_t word :
         {static_cast<std::uint16_t>(data.size()), start, param1, param2}) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

void EraseFile(TCartridgeImage& cartridge, const std::string& name) {
    for (TSector& sector : cartridge.sectors) {
        if (!sector.InUse() || sector.RecordName() != name) continue;
        // Clears the flags and the record length, but the name and data bytes stay in place.
        sector.bytes[15] = 0;
        sector.bytes[17] = 0;
        sector.bytes[18] = 0;
        SealSector(sector);
    }
}

TSector& SectorNumbered(TCartridgeImage& cartridge, int number) {
    for (TSector& sector : cartridge.sectors) {
        if (sector.Number() == number) return sector;
    }
    throw std::runtime_error("no sector " + std::to_string(number));
}
