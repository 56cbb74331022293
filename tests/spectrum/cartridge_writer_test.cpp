/*
 * Tests the Spectrum-side cartridge writer by running it through TWriterRun against a modelled
 * drive, then reading the tape back and comparing it with the image it was meant to hold. Each
 * test builds the target image with FormattedCartridge and PutFile and starts from a blank or an
 * old cartridge. run.exchange holds what the writer reported: sectors formatted, files it could
 * not place, sectors written and sectors that never read back. ExpectWritten compares sector by
 * sector and then file by file through the catalogue.
 */
#include "spectrum/cartridge_writer.h"

#include <gtest/gtest.h>

#include "cartridge_builders.h"
#include "cartridge_catalogue.h"
#include "writer_run.h"

namespace {

// T-states in one second of a 3.5 MHz Spectrum; every time limit below is counted in these.
constexpr std::uint64_t kSecond = 3'500'000;

// Byte i is i * seed + 1 cut to eight bits: seed 3 gives 1, 4, 7, 10 and so on, so files made with
// different seeds hold different data.
std::vector<std::uint8_t> Pattern(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + 1);
    return bytes;
}

// An image of 170 sectors (all on any cartridge of 8 s) with a program, code and a print file, as a
// user's archive holds.
TCartridgeImage Image(int sectors = 170) {
    TCartridgeImage image = FormattedCartridge("archive", sectors);
    PutFile(image, "prog", SavedFileBytes(0, 23813, 2000, 10, Pattern(2000, 3)), true);
    PutFile(image, "code", SavedFileBytes(3, 32768, 0xFFFF, 0xFFFF, Pattern(20000, 7)), true);
    PutFile(image, "text", Pattern(3000, 11), false);
    return image;
}

// The sectors the writer must write, compared with the writer's own sectorsWritten.
std::size_t UsedSectors(const TCartridgeImage& image) {
    std::size_t used = 0;
    for (const TSector& sector : image.sectors) used += sector.InUse() ? 1 : 0;
    return used;
}

// What the reader reads back: every used sector of the image, byte for byte, under its own
// number; every other sector free, named as the image, its checksums holding.
void ExpectWritten(TWriterRun& run, const TCartridgeImage& image) {
    TCartridgeReads reads;
    // An ASSERT here ends only this helper; the calling test still runs its own checks after it.
    ASSERT_TRUE(run.ReadBack(reads, 600 * kSecond));
    const TCartridgeImage read = reads.Image(false);
    for (const TSector& sector : image.sectors) {
        if (!sector.InUse()) continue;
        ASSERT_TRUE(reads.Best(sector.Number()).has_value()) << sector.Number();
        EXPECT_EQ(reads.Best(sector.Number())->bytes, sector.bytes) << sector.Number();
    }
    // Counting in-use sectors of the read image catches sectors left in use beyond the image's
    // own, such as an old cartridge's files.
    std::size_t inUse = 0;
    for (const TSector& sector : read.sectors) {
        EXPECT_EQ(sector.Check(), TSectorCheck::Good) << sector.Number();
        EXPECT_EQ(sector.CartridgeName(), "archive") << sector.Number();
        inUse += sector.InUse() ? 1 : 0;
    }
    EXPECT_EQ(inUse, UsedSectors(image));
    const TCartridgeCatalogue written = ReadCatalogue(read.sectors);
    const TCartridgeCatalogue meant = ReadCatalogue(image.sectors);
    // Files are compared by position, so both catalogues must list them in the same order.
    ASSERT_EQ(written.files.size(), meant.files.size());
    for (std::size_t f = 0; f < meant.files.size(); ++f) {
        EXPECT_EQ(written.files[f].name, meant.files[f].name);
        EXPECT_TRUE(written.files[f].complete) << meant.files[f].name;
        EXPECT_EQ(written.files[f].data, meant.files[f].data) << meant.files[f].name;
    }
}

TEST(CartridgeWriterTest, FormatsABlankCartridgeAndWritesEveryUsedSector) {
    const TCartridgeImage image = Image();
    // An empty image as the old cartridge gives the drive a blank tape, which the writer must
    // format before it writes.
    TWriterRun run(TCartridgeImage{}, image);
    ASSERT_TRUE(run.Run(600 * kSecond));
    EXPECT_FALSE(run.exchange.writeProtected);
    // A turn of 8 s holds about 180 sectors as the writer formats them.
    EXPECT_GE(run.exchange.formatted.size(), 175u);
    EXPECT_LE(run.exchange.formatted.size(), 186u);
    EXPECT_TRUE(run.exchange.unplaced.empty());
    EXPECT_EQ(run.exchange.sectorsWritten, UsedSectors(image));
    EXPECT_TRUE(run.exchange.failedSectors.empty());
    // Every block the writer put down began with the ten 0 and two FF that the drive syncs on.
    EXPECT_EQ(run.drive.unsyncedWrites, 0);
    ExpectWritten(run, image);
    std::printf(
        "[ figures  ] %zu used sectors written and verified in %.1f s of Spectrum time "
        "(%.1f s receiving at 19200 baud)\n",
        UsedSectors(image), static_cast<double>(run.machine.TStates()) / kSecond,
        static_cast<double>(run.receivingTStates) / kSecond);
}

// The old cartridge's 40000-byte file and its name must be gone: ExpectWritten finds every sector
// named archive and only the image's sectors in use.
TEST(CartridgeWriterTest, ACartridgeHoldingOtherFilesKeepsNoneOfThem) {
    TCartridgeImage old = FormattedCartridge("old", 170);
    PutFile(old, "junk", SavedFileBytes(3, 30000, 0xFFFF, 0xFFFF, Pattern(40000, 5)), true);
    const TCartridgeImage image = Image();
    TWriterRun run(old, image);
    ASSERT_TRUE(run.Run(600 * kSecond));
    EXPECT_EQ(run.exchange.sectorsWritten, UsedSectors(image));
    ExpectWritten(run, image);
}

// The drive takes no erase or write on a write-protected cartridge, so comparing every sector's
// bytes before and after shows nothing changed; the writer must also report the tab and format
// nothing.
TEST(CartridgeWriterTest, RefusesAWriteProtectedCartridgeAndWritesNothing) {
    TCartridgeImage old = FormattedCartridge("old", 170);
    PutFile(old, "keep", Pattern(3000, 5), false);
    old.writeProtected = true;
    TWriterRun run(old, Image());
    const std::vector<TSector> before = run.drive.Sectors();
    ASSERT_TRUE(run.Run(60 * kSecond));
    EXPECT_TRUE(run.exchange.writeProtected);
    EXPECT_TRUE(run.exchange.formatted.empty());
    const std::vector<TSector> after = run.drive.Sectors();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t s = 0; s < after.size(); ++s) EXPECT_EQ(after[s].bytes, before[s].bytes);
}

TEST(CartridgeWriterTest, ATapeTooShortForTheImageIsNamedFileByFile) {
    // A loop of about 100 sectors: the code (41 records) fits once moved to lower numbers,
    // the big file does not.
    const std::uint64_t shortTurn = TMicrodriveModel::kTurnTStates * 100 / 180;
    // shortTurn is 28,000,000 * 100 / 180 = 15,555,555 T-states, about 4.4 s, so at the writer's
    // spacing of about 180 sectors a full turn the loop takes about 100, within the limit of 104.
    TCartridgeImage image = FormattedCartridge("archive", 180);
    PutFile(image, "code", SavedFileBytes(3, 32768, 0xFFFF, 0xFFFF, Pattern(20000, 7)), true);
    {
        TWriterRun run(TCartridgeImage{}, image, shortTurn);
        ASSERT_TRUE(run.Run(600 * kSecond));
        EXPECT_LE(run.exchange.formatted.size(), 104u);
        EXPECT_TRUE(run.exchange.unplaced.empty());
        EXPECT_EQ(run.exchange.sectorsWritten, UsedSectors(image));
        TCartridgeReads reads;
        ASSERT_TRUE(run.ReadBack(reads, 600 * kSecond));
        const TCartridgeCatalogue catalogue = ReadCatalogue(reads.Image(false).sectors);
        ASSERT_EQ(catalogue.files.size(), 1u);
        EXPECT_TRUE(catalogue.files[0].complete);
        EXPECT_EQ(catalogue.files[0].data, Pattern(20000, 7));
    }
    // With big added, the image no longer fits: the writer names only big as unplaced and writes
    // no sector at all, not even those of code, which fitted on its own.
    PutFile(image, "big", SavedFileBytes(3, 16384, 0xFFFF, 0xFFFF, Pattern(40000, 3)), true);
    TWriterRun run(TCartridgeImage{}, image, shortTurn);
    ASSERT_TRUE(run.Run(600 * kSecond));
    EXPECT_EQ(run.exchange.unplaced, std::vector<std::string>{"big"});
    EXPECT_EQ(run.exchange.sectorsWritten, 0u);
}

TEST(CartridgeWriterTest, ASectorThatDoesNotReadBackIsWrittenAgain) {
    const TCartridgeImage image = Image();
    TWriterRun run(TCartridgeImage{}, image);
    // Once formatted, the record of sector 170 reads badly after its first two writes; the
    // record of 160 never reads back.
    int badReads170 = 0;
    // Returns false until the writer has reported its format, so reads made while formatting are
    // never spoilt. The short-circuit increments the counter on every read of 170 and on no other,
    // so the count also tells how often 170 was read.
    run.drive.spoilt = [&](int number, std::uint64_t) {
        if (run.exchange.formatted.empty()) return false;
        return number == 160 || (number == 170 && ++badReads170 <= 2);
    };
    // A longer limit than the other tests leaves time for the rewrites of 170 and the repeated
    // tries on 160.
    ASSERT_TRUE(run.Run(900 * kSecond));
    EXPECT_EQ(run.exchange.failedSectors, std::vector<int>{160});
    EXPECT_EQ(run.exchange.sectorsWritten, UsedSectors(image) - 1);
    EXPECT_EQ(badReads170, 3);  // two spoilt reads, then the one that held
}

}  // namespace
