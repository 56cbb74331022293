/*
 * Builds tape images byte by byte for the reader's tests. Little-endian word and dword writers
 * feed small block builders, and the image builders concatenate those blocks after a format
 * header. TAP blocks and standard TZX blocks share TapBlock, which wraps LoaderBytes' flag, data
 * and XOR checksum in a length word. PZX blocks go through PzxBlock's tag-and-size framing.
 * CodeTape pairs a TAP image with the byte stream the same blocks should yield, so a test can
 * check both against each other.
 */
#include "tape_builders.h"

namespace {

// Low byte first, as each multi-byte field here is written.
void PutWord(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// Two words, low word first, so 0x00012345 is written as 45 23 01 00.
void PutDword(Bytes& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}
void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// The size covers only the body, not the four tag bytes and four size bytes in front of it.
Bytes PzxBlock(const std::string& tag, const Bytes& body) {
    Bytes out;
    PutText(out, tag);
    PutDword(out, static_cast<std::uint32_t>(body.size()));
    return Concat({out, body});
}

}  // namespace

Bytes TapeHeaderData(std::uint8_t type, const std::string& name, std::uint16_t length,
                     std::uint16_t parameter1, std::uint16_t parameter2) {
    Bytes out{type};
    std::string padded = name;
    // Shorter names are padded with spaces and longer ones are cut, so the field is always 10
    // bytes and the result 17: type, name, three words.
    padded.resize(10, ' ');
    PutText(out, padded);
    PutWord(out, length);
    PutWord(out, parameter1);
    PutWord(out, parameter2);
    return out;
}

Bytes LoaderBytes(std::uint8_t flag, const Bytes& data) {
    Bytes out{flag};
    out.insert(out.end(), data.begin(), data.end());
    // The checksum is the XOR of the flag and every data byte, so all the loader bytes together
    // XOR to 0. For example, flag 0 with data {1, 2} gives checksum 3.
    std::uint8_t checksum = 0;
    for (std::uint8_t b : out) checksum ^= b;
    out.push_back(checksum);
    return out;
}

Bytes TapBlock(std::uint8_t flag, const Bytes& data) {
    Bytes out;
    // The length counts the flag and checksum too, so 17 header bytes give 19.
    PutWord(out, static_cast<std::uint16_t>(data.size() + 2));
    return Concat({out, LoaderBytes(flag, data)});
}

Bytes TzxImage(std::initializer_list<Bytes> blocks) {
    Bytes out;
    PutText(out, "ZXTape!");
    // The signature text is followed by three fixed bytes: a marker and the format's version.
    out.insert(out.end(), {26, 1, 20});
    for (const Bytes& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes TzxStandard(std::uint8_t flag, const Bytes& data) {
    Bytes out{0x10};
    // The pause after the block, in milliseconds; the rest of the body is exactly a TAP block.
    PutWord(out, 1000);
    return Concat({out, TapBlock(flag, data)});
}

Bytes TzxTurbo(std::uint8_t flag, const Bytes& data) {
    const Bytes bytes = LoaderBytes(flag, data);
    Bytes out{0x11};
    // Six timing words in the block's field order, then used bits, pause and length.
    for (std::uint16_t pulse : {1800, 500, 550, 400, 800, 3000}) PutWord(out, pulse);
    out.push_back(8);  // used bits of the last byte
    PutWord(out, 1000);
    // The length field is three bytes long: the size's low 16 bits, then a zero third byte.
    PutWord(out, static_cast<std::uint16_t>(bytes.size()));
    out.push_back(0);
    return Concat({out, bytes});
}

Bytes TzxPureTone(std::uint16_t pulse, std::uint16_t count) {
    Bytes out{0x12};
    PutWord(out, pulse);
    PutWord(out, count);
    return out;
}

Bytes TzxPause(std::uint16_t milliseconds) {
    Bytes out{0x20};
    PutWord(out, milliseconds);
    return out;
}

Bytes TzxText(const std::string& text) {
    // The length is a single byte, so only the size's low 8 bits are kept.
    Bytes out{0x30, static_cast<std::uint8_t>(text.size())};
    PutText(out, text);
    return out;
}

Bytes TzxArchiveInfo(std::initializer_list<std::pair<std::uint8_t, std::string>> entries) {
    // The entry count and each text length are single bytes. The size word written before the body
    // covers the count as well.
    Bytes body{static_cast<std::uint8_t>(entries.size())};
    for (const auto& [id, text] : entries) {
        body.push_back(id);
        body.push_back(static_cast<std::uint8_t>(text.size()));
        PutText(body, text);
    }
    Bytes out{0x32};
    PutWord(out, static_cast<std::uint16_t>(body.size()));
    return Concat({out, body});
}

Bytes PzxImage(const std::string& title, std::initializer_list<Bytes> blocks) {
    // The header body is the version bytes, then the title, then a terminating zero.
    Bytes header{1, 0};  // version 1.0
    PutText(header, title);
    header.push_back(0);
    Bytes out = PzxBlock("PZXT", header);
    for (const Bytes& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes PzxRomPilot() {
    Bytes body;
    // A word with bit 15 set carries a repeat count, and the word after it is the pulse length.
    // The last two words lack that bit, so each is a single pulse.
    PutWord(body, 0x8000 + 8063);  // 8063 pulses of 2168 T-states
    PutWord(body, 2168);
    PutWord(body, 667);
    PutWord(body, 735);
    return PzxBlock("PULS", body);
}

Bytes PzxData(const Bytes& bytes, std::uint16_t zeroPulse, std::uint16_t onePulse) {
    Bytes body;
    // The bit count as a dword, then the tail pulse, then 2 and 2. These are the pulse counts for
    // a 0 bit and a 1 bit, each followed by that many pulse lengths.
    PutDword(body, static_cast<std::uint32_t>(bytes.size() * 8));
    PutWord(body, 945);  // tail pulse
    body.insert(body.end(), {2, 2});
    PutWord(body, zeroPulse);
    PutWord(body, zeroPulse);
    PutWord(body, onePulse);
    PutWord(body, onePulse);
    return PzxBlock("DATA", Concat({body, bytes}));
}

TCodeTape CodeTape(unsigned count, std::uint16_t size) {
    TCodeTape tape;
    for (unsigned block = 0; block < count; ++block) {
        // Each block gets its own name (part1, part2 and so on) and a type 3 header at 32768. Its
        // stream is appended in the same order as its TAP blocks.
        const Bytes data = PatternBytes(size, 7 + block, block);
        const Bytes header =
            TapeHeaderData(3, "part" + std::to_string(block + 1), size, 32768, 32768);
        tape.image = Concat({tape.image, TapBlock(0, header), TapBlock(255, data)});
        tape.stream = Concat({tape.stream, BlockStream(3, 32768, 0xFFFF, 0xFFFF, data)});
    }
    return tape;
}
