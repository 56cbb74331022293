/*
 * Writes the whole files of a cartridge catalogue out as a tape image, TAP or, when tzx, TZX.
 * WriteCartridgeAsTape passes over each file that Fits refuses. For every other file it appends a
 * header block built by TapeHeaderBlock and then a data block of the file's bytes, both framed by
 * AddBlock. The image goes through a TReplacementFile, so the target is replaced only once every
 * block is written.
 */
#include "cartridge_tape.h"

#include <array>
#include <vector>

#include "errors.h"
#include "replacement_file.h"
#include "tape_header.h"

namespace {

// The TZX signature, version 1.20, and a standard speed block with a pause of 1000 ms.
constexpr std::array<std::uint8_t, 10> kTzxSignature = {'Z', 'X', 'T', 'a', 'p',
                                                        'e', '!', 26,  1,   20};
constexpr std::array<std::uint8_t, 3> kTzxStandardBlock = {0x10, 0xE8, 0x03};

void AddBlock(std::vector<std::uint8_t>& out, std::uint8_t flag,
              const std::vector<std::uint8_t>& data, bool tzx) {
    if (tzx) out.insert(out.end(), kTzxStandardBlock.begin(), kTzxStandardBlock.end());
    // The length field counts the flag and the checksum too: 6912 data bytes give 6914, stored low
    // byte first as 0x02 0x1B.
    const std::size_t length = data.size() + 2;
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    // The checksum is the XOR of the flag and every data byte, so XORing the whole block including
    // the checksum gives 0.
    std::uint8_t checksum = flag;
    out.push_back(flag);
    for (const std::uint8_t byte : data) checksum ^= byte;
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(checksum);
}

// The Interface 1 header a print file would have had as a Bytes file.
TBlockHeader HeaderOf(const TCartridgeFile& file) {
    if (file.saved) return file.header;
    // A file that was never saved has no header of its own, so one is made for its data length at
    // kPrintFileStart.
    return BytesHeaderAt(kPrintFileStart, static_cast<std::uint16_t>(file.data.size()));
}

std::vector<std::uint8_t> TapeHeaderBlock(const TCartridgeFile& file) {
    const TBlockHeader header = HeaderOf(file);
    std::vector<std::uint8_t> data{header.Type()};
    std::string name = file.name;
    name.resize(kTapeNameSize, ' ');
    data.insert(data.end(), name.begin(), name.end());
    data.insert(data.end(), {header.bytes[1], header.bytes[2]});
    const std::array<std::uint8_t, 4> parameters = TapeParameters(header);
    data.insert(data.end(), parameters.begin(), parameters.end());
    return data;
}

bool Fits(const TCartridgeFile& file) {
    // The 2 is the flag and the checksum, which share the block's 16-bit length field with the
    // data.
    return file.complete && file.data.size() + 2 <= kLongestBlockData;
}

}  // namespace

std::size_t WriteCartridgeAsTape(const TCartridgeCatalogue& catalogue, const std::string& path,
                                 bool tzx) {
    std::vector<std::uint8_t> out;
    if (tzx) out.insert(out.end(), kTzxSignature.begin(), kTzxSignature.end());
    std::size_t written = 0;
    for (const TCartridgeFile& file : catalogue.files) {
        if (!Fits(file)) continue;
        AddBlock(out, kTapeHeaderFlag, TapeHeaderBlock(file), tzx);
        AddBlock(out, kTapeDataFlag, file.data, tzx);
        ++written;
    }
    // Throwing before the replacement file is created leaves any existing target untouched.
    if (written == 0) {
        throw TransferError("Cannot make a tape of the cartridge \"" + catalogue.name +
                            "\": it holds no whole file");
    }
    TReplacementFile image(path + ".$$$", path);
    image.Write(out.data(), out.size());
    image.Commit();
    return written;
}
