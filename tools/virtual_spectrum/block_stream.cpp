/*
 * Builds the byte streams a SAVE *"b" would send: a nine-byte header followed by the data. Stream
 * writes the type byte and the little-endian length over a buffer filled with FF. Each public
 * builder then overwrites only the header words its block kind uses: start at offset 3,
 * program-lines length at 5, autostart line at 7, array name at 5. ProgramLinesLength walks BASIC
 * line headers to find where the variables begin. DescribeHeader and HexBytes format headers for
 * messages.
 */
#include "block_stream.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tool_errors.h"

namespace {

// Low byte first: 6912 (1B00h) is written as 00 then 1B, as in a screen header's 03 00 1B.
void PutWord(TBytes& stream, std::size_t offset, std::uint16_t value) {
    stream[offset] = static_cast<std::uint8_t>(value & 0xFF);
    stream[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Header bytes the ROM leaves at FF: it fills its variables with FF before every command.
TBytes Stream(std::uint8_t type, const TBytes& data) {
    // The length goes into a 16-bit word, so 65536 bytes or more could not be described.
    if (data.size() > 0xFFFF) {
        throw TBlockError("holds " + std::to_string(data.size()) +
                          " bytes; a block holds at most 65535");
    }
    // Filled with FF so that every header byte no builder sets stays FF.
    TBytes stream(TBlockHeader::kSize + data.size(), 0xFF);
    stream[0] = type;
    PutWord(stream, 1, static_cast<std::uint16_t>(data.size()));
    std::copy(data.begin(), data.end(), stream.begin() + TBlockHeader::kSize);
    return stream;
}

}  // namespace

TBytes CodeStream(const TBytes& data, std::uint16_t start) {
    // Type 3. Offset 3 gets the start address; bytes 5 to 8 stay FF.
    TBytes stream = Stream(3, data);
    PutWord(stream, 3, start);
    return stream;
}

TBytes ScreenStream(const TBytes& data) {
    if (data.size() != kScreenLength) {
        throw TBlockError("holds " + std::to_string(data.size()) +
                          " bytes; a screen is exactly 6912");
    }
    return CodeStream(data, kScreenStart);
}

TBytes ProgramStream(const TBytes& data, std::uint16_t line, std::uint16_t start) {
    TBytes stream = Stream(0, data);
    PutWord(stream, 3, start);
    // Offset 5 holds where the variables begin within data. ProgramLinesLength finds it and throws
    // if a line runs past the end.
    PutWord(stream, 5, static_cast<std::uint16_t>(ProgramLinesLength(data)));
    PutWord(stream, 7, line);
    return stream;
}

TBytes ArrayStream(const TBytes& data, TArrayKind kind, char name, std::uint16_t start) {
    if (!std::isalpha(static_cast<unsigned char>(name))) {
        throw TBlockError(std::string("an array's name is a letter, not '") + name + "'");
    }
    const bool numbers = kind == TArrayKind::Numbers;
    TBytes stream = Stream(numbers ? 1 : 2, data);
    PutWord(stream, 3, start);
    // Gives 1 to 26 for either case: 'a' and 'A' both give 65 - 64 = 1.
    const int letter = std::toupper(static_cast<unsigned char>(name)) - 64;
    // Numbers add 128 and characters add 192, so name A becomes 129 or 193. Bytes 6 to 8 stay FF.
    stream[5] = static_cast<std::uint8_t>(letter + (numbers ? 128 : 192));
    return stream;
}

std::size_t ProgramLinesLength(const TBytes& data) {
    std::size_t at = 0;
    // Each line is a line number (high byte first), a body length (low byte first) and then the
    // body. For 00 0A 05 00, five body bytes, then 41h, the result is 9.
    while (at < data.size() && data[at] < 0x40) {
        if (data.size() - at < 4) {
            throw TBlockError("ends inside the line header at byte " + std::to_string(at));
        }
        const std::size_t body = data[at + 2] + 256u * data[at + 3];
        const unsigned number = 256u * data[at] + data[at + 1];
        // Compared as what remains minus 4, which is valid because at least 4 bytes remain. This
        // way a large body length cannot wrap an addition.
        if (data.size() - at - 4 < body) {
            throw TBlockError("line " + std::to_string(number) + " at byte " + std::to_string(at) +
                              " runs past the end");
        }
        at += 4 + body;
    }
    return at;
}

std::string DescribeHeader(const TBlockHeader& header) {
    return "type " + std::to_string(header.Type()) + " (" + BlockTypeName(header.Type()) +
           "), length " + std::to_string(header.Length()) + ", start " +
           std::to_string(header.Start()) + ", param1 " + std::to_string(header.Param1()) +
           ", param2 " + std::to_string(header.Param2());
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char hex[4];
        // Two hex digits and the terminator fit in hex[4]. Bytes are joined by single spaces, with
        // none at the end.
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        if (i > 0) text += ' ';
        text += hex;
    }
    return text;
}
