#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// One sector of a microdrive cartridge as the .mdr image keeps it: the 15-byte header and the
// 528-byte record, without the preambles and gaps of the tape.
inline constexpr std::size_t kSectorHeaderSize = 15;
inline constexpr std::size_t kSectorRecordSize = 528;
inline constexpr std::size_t kSectorSize = kSectorHeaderSize + kSectorRecordSize;
inline constexpr std::size_t kRecordDataSize = 512;
inline constexpr std::size_t kCartridgeNameSize = 10;
// Sector numbers run from 1 to 254; 0 and 255 never occur on a formatted cartridge.
inline constexpr int kLowestSectorNumber = 1;
inline constexpr int kHighestSectorNumber = 254;

using TSectorBytes = std::array<std::uint8_t, kSectorSize>;

// Which of a sector's three checksums fails first, or none.
enum class TSectorCheck { Good, HeaderBad, DescriptorBad, DataBad };

// The microdrive checksum: the sum of the bytes modulo 255.
std::uint8_t MicrodriveChecksum(const std::uint8_t* bytes, std::size_t count);

struct TSector {
    TSectorBytes bytes{};

    TSectorCheck Check() const;
    int Number() const { return bytes[1]; }
    // The cartridge's name from the header, and the file's name from the record, as text
    // without trailing spaces; characters outside printable ASCII become '?'.
    std::string CartridgeName() const;
    std::string RecordName() const;
    std::uint8_t RecordFlag() const { return bytes[15]; }
    int RecordNumber() const { return bytes[16]; }
    int RecordLength() const { return bytes[17] + 256 * bytes[18]; }
    const std::uint8_t* Data() const { return bytes.data() + 30; }
    // A sector holds part of a file when it is a file's last record or a full one; erased
    // and free sectors are neither, whatever name they still carry. A last record whose
    // name starts with a zero byte is no file either: the Interface 1 ROM passes it over as
    // it does a free sector (FORMAT leaves such sectors).
    bool InUse() const;
    bool LastRecord() const { return (RecordFlag() & 0x02) != 0; }
    // Made by SAVE (its first nine bytes are the file's header), not by OPEN#/PRINT#.
    bool Saved() const { return (RecordFlag() & 0x04) != 0; }
    // A sector needs no better read once its header and descriptor hold and its data holds
    // or does not matter (a free sector's data is whatever FORMAT left).
    bool Settled() const;
};

// The sector's checksums made to hold: for images built in tests and by conversions that
// make cartridges, never for sectors read from a real cartridge.
void SealSector(TSector& sector);
