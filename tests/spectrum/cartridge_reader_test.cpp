#include "spectrum/cartridge_reader.h"

#include <gtest/gtest.h>

#include "cartridge_builders.h"
#include "reader_run.h"

namespace {

constexpr std::uint64_t kSecond = 3'500'000;

std::vector<std::uint8_t> Pattern(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + 1);
    return bytes;
}

// 180 sectors, as a real cartridge holds, about half of them in use.
TCartridgeImage FullCartridge() {
    TCartridgeImage cartridge = FormattedCartridge("archive", 180, true);
    PutFile(cartridge, "prog", SavedFileBytes(0, 23813, 2000, 10, Pattern(2000, 3)), true);
    PutFile(cartridge, "screen", SavedFileBytes(3, 16384, 0xFFFF, 0xFFFF, Pattern(6912, 5)), true);
    PutFile(cartridge, "code", SavedFileBytes(3, 32768, 0xFFFF, 0xFFFF, Pattern(30000, 7)), true);
    PutFile(cartridge, "text", Pattern(5000, 11), false);
    return cartridge;
}

void ExpectSameSectors(const TCartridgeImage& read, const TCartridgeImage& original) {
    ASSERT_EQ(read.sectors.size(), original.sectors.size());
    for (std::size_t s = 0; s < read.sectors.size(); ++s) {
        EXPECT_EQ(read.sectors[s].bytes, original.sectors[s].bytes)
            << "sector " << original.sectors[s].Number();
    }
}

TEST(CartridgeReaderTest, ReadsEverySectorOfAGoodCartridgeInBatches) {
    TCartridgeImage cartridge = FullCartridge();
    cartridge.writeProtected = true;
    TReaderRun run(cartridge);
    run.machine.memory[spectrum::cartridge_reader::kDrive] = 3;
    ASSERT_TRUE(run.Run(600 * kSecond));
    EXPECT_EQ(run.selectedDrive, 3);
    ASSERT_TRUE(run.line.Finished());
    EXPECT_EQ(run.line.LastPass().ending, TReaderEnding::AllSettled);
    EXPECT_TRUE(run.line.LastPass().writeProtected);
    EXPECT_EQ(run.line.SkippedBytes(), 0u);
    // RAM holds fewer sectors than the cartridge: the reader had to stop and send, and go on.
    EXPECT_LT(spectrum::cartridge_reader::kBatchSize, 180);
    EXPECT_GE(run.motorStarts, 3);
    EXPECT_EQ(run.reads.SectorsSettled(), 180u);
    // Every sector is sent once: settled sectors are skipped on later passes.
    EXPECT_EQ(run.reads.Reads(), 180u);
    ExpectSameSectors(run.reads.Image(true), cartridge);
}

TEST(CartridgeReaderTest, ReadsWornSectorsAgainAndReportsThoseThatNeverHold) {
    TCartridgeImage cartridge = FullCartridge();
    // Sector 170 holds part of a file and reads badly on the first two turns; 150 (in use)
    // never reads cleanly; 20 is free and its data is always spoilt, which does not matter;
    // the header of 100 never reads at all.
    TReaderRun run(cartridge);
    run.drive.spoilt = [](int number, std::uint64_t turn) {
        return (number == 170 && turn < 2) || number == 150 || number == 20;
    };
    run.drive.headerSpoilt = [](int number, std::uint64_t) { return number == 100; };
    ASSERT_TRUE(SectorNumbered(cartridge, 170).InUse());
    ASSERT_TRUE(run.Run(1200 * kSecond));
    ASSERT_TRUE(run.line.Finished());
    EXPECT_EQ(run.line.LastPass().ending, TReaderEnding::TurnLimit);
    EXPECT_FALSE(run.line.LastPass().writeProtected);
    EXPECT_GT(run.line.LastPass().badReads, 0);
    EXPECT_EQ(run.reads.SectorsSeen(), 179u);
    EXPECT_EQ(run.reads.SectorsSettled(), 178u);
    EXPECT_EQ(run.reads.Best(170)->bytes, SectorNumbered(cartridge, 170).bytes);
    EXPECT_EQ(run.reads.Best(150)->Check(), TSectorCheck::DataBad);
    EXPECT_FALSE(run.reads.Best(100).has_value());
    TCartridgeImage expected = cartridge;
    expected.sectors.erase(expected.sectors.begin() + (180 - 100));
    const TCartridgeImage image = run.reads.Image(false);
    ASSERT_EQ(image.sectors.size(), 179u);
    for (std::size_t s = 0; s < image.sectors.size(); ++s) {
        const int number = expected.sectors[s].Number();
        if (number == 150 || number == 20) continue;
        EXPECT_EQ(image.sectors[s].bytes, expected.sectors[s].bytes) << number;
    }
}

TEST(CartridgeReaderTest, EndsWhenNoSectorReads) {
    TReaderRun run(FormattedCartridge("blank", 180));
    run.drive.headerSpoilt = [](int, std::uint64_t) { return true; };
    ASSERT_TRUE(run.Run(120 * kSecond));
    ASSERT_TRUE(run.line.Finished());
    EXPECT_EQ(run.line.LastPass().ending, TReaderEnding::NoSectors);
    EXPECT_EQ(run.reads.Reads(), 0u);
}

}  // namespace
