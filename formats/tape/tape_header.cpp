/*
 * Converts between the Interface 1 block header and the 17-byte standard tape header.
 * TapeParameters gives the two tape parameter words for a header. InterfaceHeaderFromTape builds a
 * header from tape data, and TapeHeaderName reads the name. For a program the two layouts swap
 * fields: the tape puts the autostart line first and the program length second. The Interface 1
 * header keeps the program length at bytes 5-6 and the autostart line at 7-8.
 */
#include "tape_header.h"

namespace {

// Low byte first: the bytes 00 80 give 32768.
std::uint16_t TapeWord(const TTapeHeader& tapeHeader, std::size_t offset) {
    return static_cast<std::uint16_t>(tapeHeader[offset] + 256 * tapeHeader[offset + 1]);
}

// Offsets in a tape header's data.
constexpr std::size_t kTapeType = 0;
constexpr std::size_t kTapeName = 1;
constexpr std::size_t kTapeLength = 11;
constexpr std::size_t kTapeParameter1 = 13;
constexpr std::size_t kTapeParameter2 = 15;

}  // namespace

std::array<std::uint8_t, 4> TapeParameters(const TBlockHeader& header) {
    const auto& h = header.bytes;
    switch (header.Type()) {
        case 0:  // autostart line, program length
            return {h[7], h[8], h[5], h[6]};
        case 1:
        case 2:  // the array's name in the high byte, then 32768
            // The array's name byte sits in the high byte of parameter 1, and 128 is the high byte
            // of 32768 in parameter 2.
            return {0, h[5], 0, 128};
        default:  // start address, then the header's parameter 1; a type above 3 is given
                  // the parameters of a code block, so the image stays well formed
            return {h[3], h[4], h[5], h[6]};
    }
}

TBlockHeader InterfaceHeaderFromTape(const TTapeHeader& tapeHeader) {
    const std::uint8_t type = tapeHeader[kTapeType];
    const std::uint16_t length = TapeWord(tapeHeader, kTapeLength);
    const std::uint16_t parameter1 = TapeWord(tapeHeader, kTapeParameter1);
    const std::uint16_t parameter2 = TapeWord(tapeHeader, kTapeParameter2);
    TBlockHeader header;
    switch (type) {
        case 0:
            MakeHeader(header, 0, kProgramStart, length, parameter2, parameter1, 0);
            break;
        case 1:
        case 2:
            MakeHeader(header, type, kNoAutostart, length, kNoAutostart, kNoAutostart, 0);
            // The name byte goes back into header byte 5, where TapeParameters reads it from.
            header.bytes[5] = static_cast<std::uint8_t>(parameter1 >> 8);
            break;
        default:
            // Every type above 2, including ones no tape header should carry, becomes a code block
            // starting at parameter 1.
            MakeHeader(header, 3, parameter1, length, kNoAutostart, kNoAutostart, 0);
            break;
    }
    return header;
}

TBlockHeader BytesHeaderAt(std::uint16_t start, std::uint16_t length) {
    TBlockHeader header;
    MakeHeader(header, 3, start, length, kNoAutostart, kNoAutostart, 0);
    return header;
}

std::string TapeHeaderName(const TTapeHeader& tapeHeader) {
    std::string name;
    for (std::size_t i = kTapeName; i < kTapeName + kTapeNameSize; ++i) {
        const std::uint8_t c = tapeHeader[i];
        name += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    // For an all-space name, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // name is erased and an empty string is returned.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}
