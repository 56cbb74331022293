/*
 * Writes a catalogue's whole files as pairs of tape blocks, a header then the data, after the TZX
 * signature when asked. All blocks are built in memory and reach the disk only after the loop, so
 * a cartridge with no whole file throws before any file is touched.
 */
#include "cartridge_tape.h"

#include <array>
#include <vector>

#include "errors.h"
#include "replacement_file.h"
#include "tape_blocks.h"
#include "tape_header.h"

namespace {

// The Interface 1 header a print file would have had as a Bytes file.
TBlockHeader HeaderOf(const TCartridgeFile& file) {
    if (file.saved) return file.header;
    return BytesHeaderAt(kPrintFileStart, static_cast<std::uint16_t>(file.data.size()));
}

bool Fits(const TCartridgeFile& file) {
    // The 2 are the flag and checksum bytes a block adds: a 6912-byte file needs room for 6914.
    return file.complete && file.data.size() + 2 <= kLongestBlockData;
}

}  // namespace

std::size_t WriteCartridgeAsTape(const TCartridgeCatalogue& catalogue, const std::string& path,
                                 bool tzx) {
    std::vector<std::uint8_t> out;
    if (tzx) AddTzxSignature(out);
    std::size_t written = 0;
    for (const TCartridgeFile& file : catalogue.files) {
        if (!Fits(file)) continue;
        AddBlock(out, kTapeHeaderFlag, TapeHeaderData(HeaderOf(file), file.name), tzx);
        AddBlock(out, kTapeDataFlag, file.data, tzx);
        ++written;
    }
    if (written == 0) {
        throw TransferError("Cannot make a tape of the cartridge \"" + catalogue.name +
                            "\": it holds no whole file");
    }
    TReplacementFile image(path + ".$$$", path);
    image.Write(out.data(), out.size());
    image.Commit();
    return written;
}
