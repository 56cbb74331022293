#pragma once

#include <cstdint>
#include <string>

#include "byte_streams.h"

// Tape images built byte by byte, as the formats define them, for the reader's tests.

// A standard tape header's 17 data bytes; the name is padded with spaces to 10.
Bytes TapeHeaderData(std::uint8_t type, const std::string& name, std::uint16_t length,
                     std::uint16_t parameter1, std::uint16_t parameter2);

// The bytes a loader reads: flag, data, checksum.
Bytes LoaderBytes(std::uint8_t flag, const Bytes& data);

// A TAP block: its length, then the loader's bytes.
Bytes TapBlock(std::uint8_t flag, const Bytes& data);

// A whole TZX image of the given blocks, and its blocks.
Bytes TzxImage(std::initializer_list<Bytes> blocks);
Bytes TzxStandard(std::uint8_t flag, const Bytes& data);
Bytes TzxTurbo(std::uint8_t flag, const Bytes& data);
Bytes TzxPureTone(std::uint16_t pulse, std::uint16_t count);
Bytes TzxPause(std::uint16_t milliseconds);
Bytes TzxText(const std::string& text);
// Archive information: (ID, text) entries.
Bytes TzxArchiveInfo(std::initializer_list<std::pair<std::uint8_t, std::string>> entries);

// A whole PZX image: its header block with the title, then the given blocks.
Bytes PzxImage(const std::string& title, std::initializer_list<Bytes> blocks);
// The pilot tone and sync pulses of the ROM's loader.
Bytes PzxRomPilot();
// A data block whose 0 and 1 bits are two pulses each of the given lengths.
Bytes PzxData(const Bytes& bytes, std::uint16_t zeroPulse = 855, std::uint16_t onePulse = 1710);

// A TAP image of count code blocks of size bytes each, at 32768, and what LOAD *"b"
// reads when they are sent: the streams of the blocks, one after another.
struct TCodeTape {
    Bytes image;
    Bytes stream;
};
TCodeTape CodeTape(unsigned count, std::uint16_t size);
