/*
 * Builds byte vectors for tests: Interface 1 style blocks with a header, repeating patterns,
 * concatenations and text.
 */
#include "byte_streams.h"

Bytes BlockStream(std::uint8_t type, std::uint16_t start, std::uint16_t param1,
                  std::uint16_t param2, const Bytes& data) {
    const auto length = static_cast<std::uint16_t>(data.size());
    // The nine-byte header is the type, then the length, start, param1 and param2 as little-endian
    // words. For example, 3 bytes of data at start 0x8000 give a header ending in 03 00 00 80. The
    // length keeps only its low 16 bits.
    Bytes bytes{type,
                static_cast<std::uint8_t>(length & 0xFF),
                static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(start & 0xFF),
                static_cast<std::uint8_t>(start >> 8),
                static_cast<std::uint8_t>(param1 & 0xFF),
                static_cast<std::uint8_t>(param1 >> 8),
                static_cast<std::uint8_t>(param2 & 0xFF),
                static_cast<std::uint8_t>(param2 >> 8)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes PatternBytes(std::size_t size, unsigned step, unsigned offset) {
    Bytes bytes(size);
    // Each byte wraps mod 256. With step 3 and offset 250, i = 2 gives 256, which is stored as 0.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * step + offset);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
