/*
 * Builds the 9-byte block headers and names their types: MakeHeader writes each field as a
 * little-endian word, and BlockTypeName gives the word shown to the user.
 */
#include "block_header.h"

#include <cctype>

void MakeHeader(TBlockHeader& header, std::uint8_t type, std::uint16_t start, std::uint16_t length,
                std::uint16_t param1, std::uint16_t param2, char name) {
    header.bytes[0] = type;
    header.SetWord(1, length);
    if (type <= 3) header.SetWord(3, start);
    header.SetWord(5, param1);
    header.SetWord(7, param2);
    if (type == 1 || type == 2) {
        // As the Spectrum saves an array: its name byte in byte 5, where the tape image
        // takes it from.
        const int letter = std::toupper(static_cast<unsigned char>(name)) - 64;
        // This runs after param1 is written and overwrites its low byte: 'b' becomes 'B' - 64 = 2,
        // so 130 for a number array and 194 for a character array.
        header.bytes[5] = static_cast<std::uint8_t>(letter + (type == 1 ? 128 : 192));
    }
}

const char* BlockTypeName(std::uint8_t type) {
    switch (type) {
        case 0:
            return "program";
        case 1:
            return "number array";
        case 2:
            return "character array";
        case 3:
            return "code";
        default:
            return "unknown";
    }
}
