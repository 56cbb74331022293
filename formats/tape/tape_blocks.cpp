/*
 * Appends TAP or TZX blocks to a byte vector. AddBlock is AddBlockStart followed by the data and
 * an XOR checksum. TapeHeaderData builds the 17 data bytes that a header block carries.
 */
#include "tape_blocks.h"

#include <algorithm>

#include "tape_header.h"

void AddTzxSignature(std::vector<std::uint8_t>& out) {
    out.insert(out.end(), kTzxSignature.begin(), kTzxSignature.end());
}

void AddBlockStart(std::vector<std::uint8_t>& out, std::uint8_t flag, std::size_t dataLength,
                   bool tzx) {
    // 0x10 is the standard speed block's ID, and E8 03 is its 1000 ms pause, low byte first.
    if (tzx) out.insert(out.end(), {0x10, 0xE8, 0x03});
    const std::size_t length = dataLength + 2;
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
    out.push_back(flag);
}

void AddBlock(std::vector<std::uint8_t>& out, std::uint8_t flag,
              const std::vector<std::uint8_t>& data, bool tzx) {
    AddBlockStart(out, flag, data.size(), tzx);
    // The checksum is the XOR of the flag and every data byte: flag 0 with data 03 05 gives 06.
    std::uint8_t checksum = flag;
    for (const std::uint8_t byte : data) checksum ^= byte;
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(checksum);
}

std::vector<std::uint8_t> TapeHeaderData(const TBlockHeader& header, std::string name) {
    // Filled in place: GCC 12 sees phantom overflows in inserts onto a one-byte vector.
    name.resize(kTapeNameSize, ' ');
    std::vector<std::uint8_t> data(kTapeHeaderSize);
    data[0] = header.Type();
    std::copy(name.begin(), name.end(), data.begin() + 1);
    // Tape bytes 11-12 take the Interface 1 header's bytes 1-2, the block's length, unchanged.
    data[11] = header.bytes[1];
    data[12] = header.bytes[2];
    const std::array<std::uint8_t, 4> parameters = TapeParameters(header);
    std::copy(parameters.begin(), parameters.end(), data.begin() + 13);
    return data;
}
