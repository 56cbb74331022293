#include "tape_image.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "copy_data.h"
#include "errors.h"
#include "replacement_file.h"
#include "source_file.h"
#include "tape_blocks.h"
#include "tape_header.h"

namespace {

// A data block's length field counts the flag and the checksum too, in 16 bits.
constexpr std::size_t kLongestData = kLongestBlockData - 2;

// The name given, or else the saved file's own name, extension included.
std::string TapeName(const std::string& fileName, const std::string& given) {
    return given.empty() ? std::filesystem::path(fileName).filename().string() : given;
}

// Everything before the data bytes: the header block, whole, then the data block's
// length and flag, with the block IDs for a TZX image and its signature when asked for.
std::vector<std::uint8_t> TapePrologue(const TBlockHeader& header, const std::string& name,
                                       bool tzx, bool signature) {
    std::vector<std::uint8_t> out;
    if (tzx && signature) AddTzxSignature(out);
    AddBlock(out, kTapeHeaderFlag, TapeHeaderData(header, name), tzx);
    AddBlockStart(out, kTapeDataFlag, header.Length(), tzx);
    return out;
}

// Writes the snapshot's header block and data block, named after imagePath; the TZX
// signature first when asked for.
void WriteBlocks(TSourceFile& source, TReplacementFile& image, const std::string& imagePath,
                 const std::string& blockName, bool tzx, bool signature) {
    TBlockHeader header;
    source.ReadExactly(header.bytes.data(), TBlockHeader::kSize);
    if (header.Length() > kLongestData) {
        throw TransferError("Cannot make a tape image of " + std::to_string(header.Length()) +
                            " data bytes: a tape block holds at most " +
                            std::to_string(kLongestData));
    }
    // The data block's length comes from the header, its bytes from the file: a file whose
    // header disagrees with its size (changed since it was received) would give a broken tape.
    const std::int64_t follow = source.BytesLeft();
    if (follow != header.Length()) {
        throw TransferError("Cannot make a tape image of \"" + source.Path() + "\": its header " +
                            "announces " + std::to_string(header.Length()) + " data bytes but " +
                            std::to_string(follow) + " follow");
    }
    const std::vector<std::uint8_t> prologue =
        TapePrologue(header, TapeName(imagePath, blockName), tzx, signature);
    image.Write(prologue.data(), prologue.size());
    const std::uint8_t checksum = CopyRest(source, image);
    image.Write(&checksum, 1);
}

}  // namespace

void WriteTapeImage(const TConversionPaths& paths, TSaveFormat format,
                    const std::string& blockName) {
    TSourceFile source(paths.snapshot);
    TReplacementFile image(paths.temporary, paths.target);
    WriteBlocks(source, image, paths.target, blockName, format == TSaveFormat::Tzx, true);
    source.Close();
    image.Commit();
}

void ConvertToTape(const std::string& savedPath, TSaveFormat format) {
    WriteTapeImage(BesideSavedFile(savedPath, savedPath), format);
}

void AppendToTapeImage(const std::string& snapshotPath, const std::string& imagePath,
                       TSaveFormat format, const std::string& blockName) {
    TSourceFile block(snapshotPath);
    TSourceFile image(imagePath);
    TReplacementFile extended(IntoFile(snapshotPath, imagePath).temporary, imagePath);
    CopyRest(image, extended);
    image.Close();
    WriteBlocks(block, extended, imagePath, blockName, format == TSaveFormat::Tzx, false);
    block.Close();
    extended.Commit();
}

void AppendTapeBytes(const std::vector<std::uint8_t>& blocks, const std::string& imagePath) {
    TSourceFile image(imagePath);
    TReplacementFile extended(IntoFile(imagePath, imagePath).temporary, imagePath);
    CopyRest(image, extended);
    image.Close();
    extended.Write(blocks.data(), blocks.size());
    extended.Commit();
}
