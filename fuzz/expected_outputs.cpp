/*
 * Works out, apart from the conversion code, the bytes a saved file should become, and checks the
 * form of a BASIC listing. MainOutputOf chooses by the saved name's output: the file itself, its
 * data after the 9-byte header, or a TAP or TZX image. TapeImageOf builds that image from two
 * TapBlock blocks: a header made from the file's header fields and the saved name, then the data.
 */
#include "expected_outputs.h"

#include "block_header.h"

namespace {

// A tape block's length field counts the flag and checksum too, in 16 bits.
constexpr std::size_t kLongestTapeData = 65533;

// Low byte first: 0x1234 gives 0x34, then 0x12.
void AddWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// A tape block as TAP stores it: its length, then flag, body and exclusive-or checksum.
Bytes TapBlock(std::uint8_t flag, const Bytes& body) {
    Bytes block;
    // A 17-byte header body gives length word 19, then the flag, 17 bytes and the checksum, 21
    // bytes in all.
    AddWord(block, static_cast<unsigned>(body.size() + 2));
    block.push_back(flag);
    std::uint8_t checksum = flag;
    for (const std::uint8_t b : body) {
        block.push_back(b);
        checksum ^= b;
    }
    block.push_back(checksum);
    return block;
}

Bytes TapeImageOf(const Bytes& snapshot, const std::string& savedName, bool tzx) {
    const Bytes& h = snapshot;
    // Reads a low-byte-first word. The highest offset used is 7, which reads byte 8 and stays
    // inside the header; MainOutputOf checks that the header is whole before calling.
    const auto word = [&h](int at) { return h[at] + 256u * h[at + 1]; };
    Bytes body{h[0]};
    // Padding and then taking 10 characters fills short names with spaces and cuts long ones:
    // "longname12.tzx" becomes "longname12".
    std::string name = savedName + "          ";
    body.insert(body.end(), name.begin(), name.begin() + 10);
    AddWord(body, word(1));
    switch (h[0]) {
        case 0:
            AddWord(body, word(7));
            AddWord(body, word(5));
            break;
        case 1:
        case 2:
            AddWord(body, h[5] * 256u);
            AddWord(body, 32768);
            break;
        default:
            AddWord(body, word(3));
            AddWord(body, word(5));
            break;
    }
    const Bytes header = TapBlock(0, body);
    const Bytes data = TapBlock(255, DataOf(snapshot));
    if (!tzx) return Concat({header, data});
    // The TZX form is the signature, then the same three-byte prefix before each of the two TAP
    // blocks.
    const Bytes signature{'Z', 'X', 'T', 'a', 'p', 'e', '!', 26, 1, 20};
    const Bytes standardBlock{0x10, 0xE8, 0x03};
    return Concat({signature, standardBlock, header, standardBlock, data});
}

}  // namespace

Bytes DataOf(const Bytes& snapshot) {
    return {snapshot.begin() + TBlockHeader::kSize, snapshot.end()};
}

std::optional<Bytes> MainOutputOf(const Bytes& file, const TSavedName& saved) {
    if (saved.output == TMainOutput::kSnapshot) return file;
    if (file.size() < TBlockHeader::kSize) return std::nullopt;
    if (saved.output == TMainOutput::kHeaderless) return DataOf(file);
    // The header's bytes 1 and 2 give the length, low byte first, and it must equal the number of
    // data bytes.
    const std::size_t announced = file[1] + 256u * file[2];
    if (announced > kLongestTapeData || announced != file.size() - TBlockHeader::kSize)
        return std::nullopt;
    return TapeImageOf(file, saved.name, saved.output == TMainOutput::kTzx);
}

bool IsWellFormedListing(const std::string& listing) {
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find("\r\n", at);
        // Text after the last CR LF makes the whole listing fail; an empty listing passes.
        if (end == std::string::npos) return false;
        const std::string line = listing.substr(at, end - at);
        if (line.size() < 5 || line[4] != ' ') return false;
        const std::size_t digits = line.find_first_not_of(' ');
        // Digits must start within the first four characters and run unbroken up to index 4: "  10
        // PRINT" passes, "1 0 X" and "    X" fail.
        if (digits >= 4 || line.find_first_not_of("0123456789", digits) != 4) return false;
        for (const char c : line) {
            if (c < 32 || c > 126) return false;
        }
        at = end + 2;
    }
    return true;
}
