#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "block_header.h"

// The two directions between the Interface 1 header and a standard tape header, kept
// together so each is the other's inverse.

// A standard tape header's data: type, 10-character name, data length, tape parameters
// 1 and 2 (two-byte numbers low byte first), without the flag and the checksum.
inline constexpr std::size_t kTapeHeaderSize = 17;
inline constexpr std::size_t kTapeNameSize = 10;
using TTapeHeader = std::array<std::uint8_t, kTapeHeaderSize>;
// The flag bytes of a header block and of the data block that follows it.
inline constexpr std::uint8_t kTapeHeaderFlag = 0;
inline constexpr std::uint8_t kTapeDataFlag = 255;

// Tape parameters 1 and 2, low byte first, for the block a header announces.
std::array<std::uint8_t, 4> TapeParameters(const TBlockHeader& header);

// The Interface 1 header that LOAD *"b" expects for the data a tape header announces
// (types 0-3):
//   program: type 0, length, start 23813, program length (tape parameter 2), autostart
//            line (tape parameter 1, kept as it is);
//   code:    type 3, length, start (tape parameter 1), FF FF FF FF as the Interface 1's
//            own SAVE writes;
//   arrays:  type 1 or 2, length, start FF FF (the tape does not keep where the array lay,
//            and LOAD *"b" DATA puts it among the variables whatever the header says),
//            the name byte (high byte of tape parameter 1), FF FF FF.
TBlockHeader InterfaceHeaderFromTape(const TTapeHeader& tapeHeader);

// The header for bytes that came with no usable tape header, sent as code at start.
TBlockHeader BytesHeaderAt(std::uint16_t start, std::uint16_t length);

// The tape header's name as text, trailing spaces dropped; characters outside printable
// ASCII become '?'.
std::string TapeHeaderName(const TTapeHeader& tapeHeader);
