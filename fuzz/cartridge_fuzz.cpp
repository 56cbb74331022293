// Harness: the .mdr reader, the catalogue and the tape made of it on any file, and the
// reader's line protocol on any bytes cut anyhow. The reader refuses a file with a message
// or gives exactly its sectors; the catalogue and the tape stay within what was read; the
// line never takes a sector that was not sent whole.
#include "cartridge_catalogue.h"
#include "cartridge_image.h"
#include "cartridge_line.h"
#include "cartridge_tape.h"
#include "errors.h"
#include "fuzz_check.h"
#include "tape_reader.h"

namespace {

constexpr std::size_t kFrameSize = 1 + kSectorSize + 2;

void CheckCatalogue(const TCartridgeImage& image, const std::string& tapePath) {
    const TCartridgeCatalogue catalogue = ReadCatalogue(image.sectors);
    std::size_t records = 0;
    for (const TCartridgeFile& file : catalogue.files) {
        Require(file.records >= 1, "a file has a record");
        Require(file.data.size() <= file.records * kRecordDataSize,
                "a file holds no more than its records");
        records += file.records;
    }
    Require(records + catalogue.freeSectors <= image.sectors.size(),
            "files and free sectors come from the sectors");
    std::size_t whole = 0;
    try {
        whole = WriteCartridgeAsTape(catalogue, tapePath, false);
    } catch (const TransferError&) {
        return;
    }
    Require(ReadTapeImage(tapePath).blocks.size() == 2 * whole,
            "a header and a data block for each whole file");
    std::filesystem::remove(tapePath);
}

void CheckImage(const Bytes& file) {
    TTempDir dir;
    const std::string path = dir.Path("x.mdr");
    WriteBytes(path, file);
    TCartridgeImage image;
    try {
        image = ReadCartridgeImage(path);
    } catch (const TransferError& error) {
        Require(std::string(error.what()).rfind("Cannot read microdrive image \"", 0) == 0,
                "a refused image says why");
        return;
    }
    Require(image.sectors.size() * kSectorSize + 1 == file.size(),
            "an image read is whole sectors and one byte");
    for (std::size_t s = 0; s < image.sectors.size(); ++s) {
        Require(std::equal(image.sectors[s].bytes.begin(), image.sectors[s].bytes.end(),
                           file.begin() + static_cast<std::ptrdiff_t>(s * kSectorSize)),
                "every sector is the file's bytes");
    }
    Require(image.writeProtected == (file.back() != 0), "the last byte is the write-protect");
    CheckCatalogue(image, dir.Path("x.tap"));
}

void CheckLine(std::uint8_t seed, const Bytes& bytes) {
    TChoices choices(seed);
    TCartridgeReads reads;
    TCartridgeLine line(reads);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t count = std::min(choices.UpTo(700), bytes.size() - at);
        line.Feed(bytes.data() + at, count);
        at += count;
    }
    Require(reads.Reads() <= bytes.size() / kFrameSize, "no sector without its whole frame");
    Require(line.SkippedBytes() <= bytes.size(), "no more skipped than came");
    Require(reads.SectorsSettled() <= reads.SectorsSeen(), "settled sectors were seen");
}

}  // namespace

// The first byte: bit 0 chooses an .mdr file (0) or bytes on the line (1), the rest of it
// how the line's bytes are cut.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t mode = input.TakeByte();
    if ((mode & 1) == 0) {
        CheckImage(input.TakeRest());
    } else {
        CheckLine(mode, input.TakeRest());
    }
    return 0;
}
