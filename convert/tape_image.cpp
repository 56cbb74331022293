#include "tape_image.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "copy_data.h"
#include "errors.h"
#include "replacement_file.h"
#include "source_file.h"
#include "tape_header.h"

namespace {

// A data block's length field counts the flag and the checksum too, in 16 bits.
constexpr std::size_t kLongestData = kLongestBlockData - 2;

// The TZX signature, its end-of-text mark and version 1.20.
constexpr std::array<std::uint8_t, 10> kTzxSignature = {'Z', 'X', 'T', 'a', 'p',
                                                        'e', '!', 26,  1,   20};
// A TZX standard speed data block with a pause of 1000 ms after it.
constexpr std::array<std::uint8_t, 3> kTzxStandardBlock = {0x10, 0xE8, 0x03};

std::uint8_t Low(std::size_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t High(std::size_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The saved file's own name, extension included, padded with spaces to ten characters.
std::string TapeName(const std::string& fileName) {
    std::string name = std::filesystem::path(fileName).filename().string();
    name.resize(kTapeNameSize, ' ');
    return name;
}

// Everything before the data bytes: the header block, whole, then the data block's
// length and flag, with the TZX signature and block IDs when asked for.
std::vector<std::uint8_t> TapePrologue(const TBlockHeader& header, const std::string& name,
                                       bool tzx) {
    std::vector<std::uint8_t> out;
    if (tzx) {
        out.insert(out.end(), kTzxSignature.begin(), kTzxSignature.end());
        out.insert(out.end(), kTzxStandardBlock.begin(), kTzxStandardBlock.end());
    }
    out.insert(out.end(), {19, 0});
    const std::size_t blockStart = out.size();
    out.insert(out.end(), {kTapeHeaderFlag, header.Type()});
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {header.bytes[1], header.bytes[2]});
    const std::array<std::uint8_t, 4> parameters = TapeParameters(header);
    out.insert(out.end(), parameters.begin(), parameters.end());
    std::uint8_t checksum = 0;
    for (std::size_t i = blockStart; i < out.size(); ++i) checksum ^= out[i];
    out.push_back(checksum);
    if (tzx) out.insert(out.end(), kTzxStandardBlock.begin(), kTzxStandardBlock.end());
    const std::size_t dataBlockLength = header.Length() + 2u;
    out.insert(out.end(), {Low(dataBlockLength), High(dataBlockLength), kTapeDataFlag});
    return out;
}

}  // namespace

void ConvertToTape(TTransferState& state, TActivityLog& log) {
    log.LogMessage("Converting to Tape Format", true);
    TSourceFile source(state.fileName);
    TReplacementFile image(state.fileName + ".$$$", state.fileName, source);
    source.ReadExactly(state.header.bytes.data(), TBlockHeader::kSize);
    if (state.header.Length() > kLongestData) {
        throw TransferError("Cannot make a tape image of " + std::to_string(state.header.Length()) +
                            " data bytes: a tape block holds at most " +
                            std::to_string(kLongestData));
    }
    const std::vector<std::uint8_t> prologue =
        TapePrologue(state.header, TapeName(state.fileName), state.isTzx);
    image.Write(prologue.data(), prologue.size());
    const std::uint8_t checksum = CopyRest(source, image, state.WorkBuffer);
    image.Write(&checksum, 1);
    source.Close();
    image.Commit();
    log.LogMessage("Conversion completed", true);
}
