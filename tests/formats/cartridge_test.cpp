/*
 * Tests the microdrive cartridge pieces. Sector checksums and .mdr reading and writing are checked
 * against libspectrum. The file also tests the best-read bookkeeping of TCartridgeReads, the
 * catalogue ReadCatalogue builds from record descriptors, whole files written out as TAP or TZX
 * blocks, and TCartridgeLine's framing of bytes from the line. Most tests start from
 * UsersCartridge, a 40-sector formatted cartridge with several file kinds and an erased file. They
 * then flip chosen bytes to reach each checksum verdict or a lost record.
 */
#include <gtest/gtest.h>
#include <libspectrum.h>

#include <filesystem>

#include "cartridge_builders.h"
#include "cartridge_catalogue.h"
#include "cartridge_image.h"
#include "cartridge_line.h"
#include "cartridge_reads.h"
#include "cartridge_tape.h"
#include "errors.h"
#include "tape_reader.h"
#include "temp_dir.h"

namespace {

// Byte i is (i * 7 + 3) mod 256, so 0 gives 3, 1 gives 10 and 37 wraps to 6; the spread of values
// makes misplaced bytes show up in comparisons.
std::vector<std::uint8_t> Counting(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// A cartridge such as a user's: a program, code, a screen, an array, a print file, and an
// erased file whose sectors keep its name.
TCartridgeImage UsersCartridge() {
    TCartridgeImage cartridge = FormattedCartridge("work", 40, true);
    PutFile(cartridge, "prog", SavedFileBytes(0, 23813, 300, 10, Counting(300)), true);
    PutFile(cartridge, "code", SavedFileBytes(3, 40000, 0xFFFF, 0xFFFF, Counting(1100)), true);
    PutFile(cartridge, "pic", SavedFileBytes(3, 16384, 0xFFFF, 0xFFFF, Counting(6912)), true);
    PutFile(cartridge, "nums", SavedFileBytes(1, 0xFFFF, 0xFF81, 0xFFFF, Counting(20)), true);
    // The final false stores raw bytes with no saved-file header, which the catalogue reports as a
    // print file.
    PutFile(cartridge, "notes", Counting(700), false);
    PutFile(cartridge, "gone", SavedFileBytes(3, 30000, 0xFFFF, 0xFFFF, Counting(600)), true);
    // Erasing leaves the name in the sectors but drops the file from the catalogue and returns its
    // sectors to the free count.
    EraseFile(cartridge, "gone");
    return cartridge;
}

// Frees libspectrum's microdrive when the test leaves, including on an early return from a failed
// ASSERT.
struct TLibspectrumImage {
    libspectrum_microdrive* microdrive = libspectrum_microdrive_alloc();
    ~TLibspectrumImage() { libspectrum_microdrive_free(microdrive); }
};

TEST(MicrodriveSectorTest, ChecksumsAgreeWithLibspectrum) {
    TCartridgeImage cartridge = UsersCartridge();
    // One sector spoiled in each part, then one in use whose data fails.
    SectorNumbered(cartridge, 3).bytes[7] ^= 1;
    SectorNumbered(cartridge, 4).bytes[20] ^= 1;
    SectorNumbered(cartridge, 5).bytes[100] ^= 1;
    SectorNumbered(cartridge, 40).bytes[300] ^= 1;
    TTempDir dir;
    WriteCartridgeImage(cartridge, dir.Path("c.mdr"));
    std::vector<std::uint8_t> bytes = ReadBytes(dir.Path("c.mdr"));
    TLibspectrumImage theirs;
    ASSERT_EQ(libspectrum_microdrive_mdr_read(theirs.microdrive, bytes.data(), bytes.size()),
              LIBSPECTRUM_ERROR_NONE);
    ASSERT_EQ(libspectrum_microdrive_cartridge_len(theirs.microdrive), 40);
    for (std::size_t s = 0; s < cartridge.sectors.size(); ++s) {
        const TSector& sector = cartridge.sectors[s];
        // libspectrum indexes sectors by position in the image, which matches the position in
        // cartridge.sectors.
        const int verdict =
            libspectrum_microdrive_checksum(theirs.microdrive, static_cast<libspectrum_byte>(s));
        switch (sector.Check()) {
            case TSectorCheck::Good:
                EXPECT_EQ(verdict, 0) << sector.Number();
                break;
            case TSectorCheck::HeaderBad:
                EXPECT_EQ(verdict, 1) << sector.Number();
                break;
            case TSectorCheck::DescriptorBad:
                EXPECT_EQ(verdict, 2) << sector.Number();
                break;
            case TSectorCheck::DataBad:
                // libspectrum calls an unused sector with failing data erased, and good.
                EXPECT_EQ(verdict, sector.InUse() ? 3 : 0) << sector.Number();
                EXPECT_EQ(sector.Settled(), !sector.InUse()) << sector.Number();
                break;
        }
    }
    EXPECT_EQ(SectorNumbered(cartridge, 3).Check(), TSectorCheck::HeaderBad);
    EXPECT_EQ(SectorNumbered(cartridge, 4).Check(), TSectorCheck::DescriptorBad);
    EXPECT_EQ(SectorNumbered(cartridge, 40).Check(), TSectorCheck::DataBad);
}

TEST(CartridgeImageTest, WritesAndReadsWhatLibspectrumDoes) {
    TTempDir dir;
    for (const bool writeProtected : {false, true}) {
        TCartridgeImage cartridge = UsersCartridge();
        cartridge.writeProtected = writeProtected;
        WriteCartridgeImage(cartridge, dir.Path("c.mdr"));
        const std::vector<std::uint8_t> bytes = ReadBytes(dir.Path("c.mdr"));
        // The image is the 543-byte sectors back to back, then one byte that is nonzero only when
        // the cartridge is write-protected.
        ASSERT_EQ(bytes.size(), 40u * 543 + 1);
        EXPECT_EQ(bytes.back() != 0, writeProtected);
        for (std::size_t s = 0; s < 40; ++s) {
            EXPECT_TRUE(std::equal(cartridge.sectors[s].bytes.begin(),
                                   cartridge.sectors[s].bytes.end(), bytes.begin() + s * 543));
        }
        const TCartridgeImage back = ReadCartridgeImage(dir.Path("c.mdr"));
        EXPECT_EQ(back.writeProtected, writeProtected);
        ASSERT_EQ(back.sectors.size(), 40u);
        for (std::size_t s = 0; s < 40; ++s) {
            EXPECT_EQ(back.sectors[s].bytes, cartridge.sectors[s].bytes);
        }
    }
    // A full cartridge of 254 sectors is the largest image.
    WriteCartridgeImage(FormattedCartridge("big", 254), dir.Path("full.mdr"));
    // 254 * 543 + 1 = 137923 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir.Path("full.mdr")), 137923u);
    EXPECT_EQ(ReadCartridgeImage(dir.Path("full.mdr")).sectors.size(), 254u);
}

TEST(CartridgeImageTest, RefusesFilesThatAreNoImage) {
    TTempDir dir;
    struct Case {
        std::size_t size;
        const char* why;
    } const cases[] = {
        {0, "the file is empty"},
        {1, "an .mdr file holds 1 to 254 sectors"},
        {543, "an .mdr file holds 1 to 254 sectors"},
        {545, "but this one has 545 bytes"},
        {543 * 10, "an .mdr file holds 1 to 254 sectors"},
        {255 * 543 + 1, "it is longer than any real MDR file"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.Path("x.mdr"), std::vector<std::uint8_t>(c.size, 0));
        try {
            ReadCartridgeImage(dir.Path("x.mdr"));
            ADD_FAILURE() << c.size;
        } catch (const TransferError& error) {
            const std::string message = error.what();
            // rfind from position 0 tests that the message starts with this prefix, which names
            // the path.
            EXPECT_EQ(
                message.rfind("Cannot read microdrive image \"" + dir.Path("x.mdr") + "\": ", 0),
                0u)
                << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << message;
        }
    }
    EXPECT_THROW(ReadCartridgeImage(dir.Path("absent.mdr")), TransferError);
    WriteCartridgeImage(FormattedCartridge("named", 10), dir.Path("named.mdr"));
    std::filesystem::copy_file(dir.Path("named.mdr"), dir.Path("named.bin"));
    // The contents are a valid image, yet a path not ending in .mdr is refused.
    EXPECT_THROW(ReadCartridgeImage(dir.Path("named.bin")), TransferError);
    // An image with no sectors is refused before any file is created.
    EXPECT_THROW(WriteCartridgeImage({}, dir.Path("none.mdr")), TransferError);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none.mdr")));
}

TEST(CartridgeReadsTest, KeepsTheBestReadOfEachSectorInTapeOrder) {
    const TCartridgeImage cartridge = UsersCartridge();
    const TSector& good = cartridge.sectors[0];  // number 40, in use
    TSector dataBad = good;
    dataBad.bytes[200] ^= 0xFF;
    TSector descriptorBad = good;
    // Byte 16 lies in the descriptor, byte 6 in the header and byte 200 in the data, giving one
    // read of each verdict for sector 40.
    descriptorBad.bytes[16] ^= 1;
    TSector headerBad = good;
    headerBad.bytes[6] ^= 1;

    TCartridgeReads reads;
    reads.Add(descriptorBad);
    reads.Add(headerBad);
    // Only one sector is counted as seen: the read whose header fails cannot be placed, which is
    // why UnplaceableReads ends at 1.
    EXPECT_EQ(reads.SectorsSeen(), 1u);
    EXPECT_EQ(reads.SectorsSettled(), 0u);
    reads.Add(dataBad);
    // A data-bad read ranks above a descriptor-bad one, so it replaces it as best.
    EXPECT_EQ(reads.Best(40)->bytes, dataBad.bytes);
    reads.Add(good);
    reads.Add(dataBad);  // a worse read later changes nothing
    EXPECT_EQ(reads.Best(40)->bytes, good.bytes);
    EXPECT_EQ(reads.UnplaceableReads(), 1u);
    // Every Add counts as a read, including the unplaceable and the superseded ones.
    EXPECT_EQ(reads.Reads(), 5u);

    // The other sectors come in any order, free ones with failing data settled at once.
    for (std::size_t s = cartridge.sectors.size(); s-- > 1;) reads.Add(cartridge.sectors[s]);
    EXPECT_EQ(reads.SectorsSeen(), 40u);
    EXPECT_EQ(reads.SectorsSettled(), 40u);
    // The argument sets write protection; the sectors come out in the original tape order whatever
    // order they were added in.
    const TCartridgeImage image = reads.Image(true);
    EXPECT_TRUE(image.writeProtected);
    ASSERT_EQ(image.sectors.size(), 40u);
    for (std::size_t s = 0; s < 40; ++s)
        EXPECT_EQ(image.sectors[s].bytes, cartridge.sectors[s].bytes);
}

TEST(CartridgeCatalogueTest, ListsTheFilesAsTheRecordsGiveThem) {
    TCartridgeImage cartridge = UsersCartridge();
    // As FORMAT leaves a sector it passes over: a last record with no name, its data failing.
    TSector& passedOver = cartridge.sectors.back();
    ASSERT_FALSE(passedOver.InUse());
    // The bytes are set before SealSector so the descriptor and header sums hold; flipping byte
    // 542 afterwards fails only the data.
    passedOver.bytes[15] = 0x6A;
    passedOver.bytes[17] = 0x69;
    passedOver.bytes[18] = 0x2D;
    passedOver.bytes[19] = 0;
    SealSector(passedOver);
    passedOver.bytes[542] ^= 1;
    EXPECT_FALSE(passedOver.InUse());
    EXPECT_TRUE(passedOver.Settled());
    const TCartridgeCatalogue catalogue = ReadCatalogue(cartridge.sectors);
    EXPECT_EQ(catalogue.name, "work");
    struct Expected {
        const char* name;
        const char* kind;
        std::size_t length;
        std::size_t records;
    };
    // The files are listed by name. Records follow from 512-byte records: code takes 1109 bytes,
    // so 3 records; the headerless notes take 700 bytes, so 2; pic takes 6921 bytes, so 14.
    const Expected expected[] = {{"code", "code", 1100, 3},
                                 {"notes", "print file", 700, 2},
                                 {"nums", "number array", 20, 1},
                                 {"pic", "screen", 6912, 14},
                                 {"prog", "program", 300, 1}};
    ASSERT_EQ(catalogue.files.size(), std::size(expected));
    std::size_t used = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TCartridgeFile& file = catalogue.files[i];
        EXPECT_EQ(file.name, expected[i].name);
        EXPECT_EQ(file.Kind(), expected[i].kind) << file.name;
        EXPECT_EQ(file.data.size(), expected[i].length) << file.name;
        EXPECT_EQ(file.records, expected[i].records) << file.name;
        EXPECT_TRUE(file.complete) << file.name;
        used += file.records;
    }
    EXPECT_EQ(catalogue.files[4].header.Param2(), 10);
    EXPECT_EQ(catalogue.files[1].data, Counting(700));
    // 21 records are used, leaving 19 free, which counts the erased file's sectors and the
    // passed-over sector.
    EXPECT_EQ(catalogue.freeSectors, 40 - used);

    // A record lost, or one whose data fails, leaves its file incomplete.
    for (TSector& sector : cartridge.sectors) {
        // Byte 17 spoils code record 1's descriptor, so the record is lost; byte 99 spoils pic
        // record 5's data.
        if (sector.RecordName() == "code" && sector.RecordNumber() == 1) sector.bytes[17] ^= 1;
        if (sector.RecordName() == "pic" && sector.RecordNumber() == 5) sector.bytes[99] ^= 1;
    }
    const TCartridgeCatalogue worn = ReadCatalogue(cartridge.sectors);
    EXPECT_FALSE(worn.files[0].complete);
    EXPECT_EQ(worn.files[0].records, 2u);
    EXPECT_FALSE(worn.files[3].complete);
    // Only code and pic are damaged, so prog at index 4 stays complete.
    EXPECT_TRUE(worn.files[4].complete);
}

TEST(CartridgeTapeTest, WholeFilesBecomeTapeBlocksNamedAsOnTheCartridge) {
    TCartridgeImage cartridge = UsersCartridge();
    for (TSector& sector : cartridge.sectors) {
        // Spoiling a pic record leaves 4 whole files, so 4 files and 8 blocks are expected.
        if (sector.RecordName() == "pic" && sector.RecordNumber() == 5) sector.bytes[99] ^= 1;
    }
    const TCartridgeCatalogue catalogue = ReadCatalogue(cartridge.sectors);
    TTempDir dir;
    for (const bool tzx : {false, true}) {
        const std::string path = dir.Path(tzx ? "c.tzx" : "c.tap");
        EXPECT_EQ(WriteCartridgeAsTape(catalogue, path, tzx), 4u);
        const TTapeImage tape = ReadTapeImage(path);
        ASSERT_EQ(tape.blocks.size(), 8u);
        struct Expected {
            std::uint8_t type;
            const char* name;
            std::size_t length;
            std::uint16_t parameter1;
            std::uint16_t parameter2;
        };
        // Names are padded with spaces to ten characters. The headerless notes become CODE at
        // 32768, and prog's header gives autostart then program length.
        const Expected expected[] = {{3, "code      ", 1100, 40000, 65535},
                                     {3, "notes     ", 700, 32768, 65535},
                                     {1, "nums      ", 20, 0x8100, 32768},
                                     {0, "prog      ", 300, 10, 300}};
        for (std::size_t i = 0; i < 4; ++i) {
            const TTapeBlock& header = tape.blocks[2 * i];
            const TTapeBlock& data = tape.blocks[2 * i + 1];
            EXPECT_TRUE(header.checksumHolds && data.checksumHolds);
            EXPECT_EQ(header.flag, 0);
            EXPECT_EQ(data.flag, 255);
            ASSERT_EQ(header.data.size(), 17u);
            EXPECT_EQ(header.data[0], expected[i].type);
            EXPECT_EQ(std::string(header.data.begin() + 1, header.data.begin() + 11),
                      expected[i].name);
            // Header fields are little-endian 16-bit: length at 11, parameter 1 at 13, parameter 2
            // at 15, after the type byte and the ten-byte name.
            EXPECT_EQ(header.data[11] + 256 * header.data[12], expected[i].length);
            EXPECT_EQ(header.data[13] + 256 * header.data[14], expected[i].parameter1);
            EXPECT_EQ(header.data[15] + 256 * header.data[16], expected[i].parameter2);
            EXPECT_EQ(data.data.size(), expected[i].length);
        }
    }
    // Nothing whole on it: no tape at all.
    const TCartridgeCatalogue blank = ReadCatalogue(FormattedCartridge("blank", 20).sectors);
    // No complete file means no tape, and no file is left behind.
    EXPECT_THROW(WriteCartridgeAsTape(blank, dir.Path("b.tap"), false), TransferError);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("b.tap")));
}

// A frame is a type letter, the payload, then the 16-bit sum of type and payload bytes, low byte
// first; a 543-byte sector becomes a 546-byte frame.
std::vector<std::uint8_t> Frame(char type, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(type)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (const std::uint8_t byte : frame) sum += byte;
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
    return frame;
}

TEST(CartridgeLineTest, TakesWholeFramesAndSkipsWhatTheLineGarbled) {
    const TCartridgeImage cartridge = UsersCartridge();
    std::vector<std::uint8_t> bytes{0x13, 0x37};  // noise before the first frame
    for (std::size_t s = 0; s < 3; ++s) {
        const auto& sector = cartridge.sectors[s].bytes;
        std::vector<std::uint8_t> frame = Frame('S', {sector.begin(), sector.end()});
        // Flipping one payload byte breaks the sum, so the line skips the whole 546-byte frame.
        if (s == 1) frame[200] ^= 0x10;  // its sum fails: the sector is not taken
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    // The 'P' frame ends the stream: Finished becomes true only after it, and LastPass reports
    // what it carried.
    const std::vector<std::uint8_t> pass = Frame('P', {1, 4, 7, 2});
    bytes.insert(bytes.end(), pass.begin(), pass.end());
    // Cut anyhow, as the port hands bytes over.
    TCartridgeReads reads;
    TCartridgeLine line(reads);
    // Feeding 97 bytes at a time splits frames across Feed calls, so the line must carry partial
    // frames between calls.
    for (std::size_t at = 0; at < bytes.size(); at += 97) {
        EXPECT_FALSE(line.Finished());
        line.Feed(bytes.data() + at, std::min<std::size_t>(97, bytes.size() - at));
    }
    ASSERT_TRUE(line.Finished());
    EXPECT_EQ(reads.Reads(), 2u);
    EXPECT_TRUE(reads.Best(cartridge.sectors[0].Number()).has_value());
    EXPECT_FALSE(reads.Best(cartridge.sectors[1].Number()).has_value());
    EXPECT_TRUE(reads.Best(cartridge.sectors[2].Number()).has_value());
    // The 2 bytes of noise plus the one garbled 546-byte frame.
    EXPECT_EQ(line.SkippedBytes(), 2u + 546u);
    EXPECT_TRUE(line.LastPass().writeProtected);
    EXPECT_EQ(line.LastPass().passes, 4);
    EXPECT_EQ(line.LastPass().badReads, 7);
    EXPECT_EQ(line.LastPass().ending, TReaderEnding::TurnLimit);
}

}  // namespace
