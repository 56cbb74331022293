/*
 * Tests ReadTapeImage on TAP, TZX and PZX images written into a temporary folder. One test checks
 * the blocks it lists: kind, name, position, flag, data and whether the checksum holds. It also
 * checks the text notes the reader gathers from the image. Another test checks that cut, overlong,
 * non-tape, empty and missing files each throw a TransferError with a prefixed message. The
 * tape_builders.h helpers make every image byte by byte.
 */
#include "tape_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "errors.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

// What the list should hold of one block.
struct TExpectedBlock {
    TTapeBlockKind kind;
    std::string blockName;
    // The block's index among all blocks of the image, counting those the list leaves out. In
    // mixed.tzx the text, archive and pause blocks take indices 0, 1 and 3.
    std::size_t position;
    std::uint8_t flag;
    Bytes data;
    // Whether the block's stored checksum matches its flag and data.
    bool checksumHolds;
};

// A header's data, paired with kCode as the usual header-then-data pair.
const Bytes kHeader = TapeHeaderData(3, "game", 3, 32768, 32768);
const Bytes kCode{1, 2, 3};

struct TGoodCase {
    const char* name;
    Bytes image;
    std::vector<TExpectedBlock> blocks;
    // Text taken from the image's description blocks, in image order.
    std::vector<std::string> notes;
};

TEST(TapeReader, ListsTheBlocksOfTapZxAndPzxImages) {
    using K = TTapeBlockKind;
    Bytes badChecksum = TapBlock(255, kCode);
    // Flipping the low bit of the last byte, the checksum, keeps the data as kCode but makes the
    // checksum fail.
    badChecksum.back() ^= 1;
    const TGoodCase cases[] = {
        {"pair.tap",
         Concat({TapBlock(0, kHeader), TapBlock(255, kCode)}),
         {{K::StandardSpeed, "Standard speed data", 0, 0, kHeader, true},
          {K::StandardSpeed, "Standard speed data", 1, 255, kCode, true}},
         {}},
        {"bad.tap",
         Concat({badChecksum, TapBlock(255, {}), {1, 0, 255}, {0, 0}}),
         {{K::StandardSpeed, "Standard speed data", 0, 255, kCode, false},
          {K::StandardSpeed, "Standard speed data", 1, 255, {}, true},
          // A flag alone, and a block with no bytes at all.
          {K::StandardSpeed, "Standard speed data", 2, 255, {}, false},
          {K::StandardSpeed, "Standard speed data", 3, 0, {}, false}},
         {}},
        {"mixed.tzx",
         TzxImage({TzxText("Side A"), TzxArchiveInfo({{0x00, "Jet Set"}, {0x02, "A. Author"}}),
                   TzxStandard(0, kHeader), TzxPause(500), TzxStandard(255, kCode),
                   TzxPureTone(2168, 3000), TzxTurbo(255, {9, 8})}),
         {{K::StandardSpeed, "Standard speed data", 2, 0, kHeader, true},
          {K::StandardSpeed, "Standard speed data", 4, 255, kCode, true},
          {K::SoundOnly, "Pure tone", 5, 0, {}, false},
          {K::TurboSpeed, "Turbo speed data", 6, 255, {9, 8}, true}},
         {"Side A", "Title: Jet Set", "Author: A. Author"}},
        // The pulses that lead each data block are its pilot and sync, not blocks of
        // their own; a data block at other than the ROM's timing is a turbo one.
        {"tape.pzx",
         PzxImage("Jet Set", {PzxRomPilot(), PzxData(LoaderBytes(0, kHeader)), PzxRomPilot(),
                              PzxData(LoaderBytes(255, kCode)), PzxRomPilot(),
                              PzxData(LoaderBytes(255, {7}), 500, 1000)}),
         {{K::StandardSpeed, "Data", 2, 0, kHeader, true},
          {K::StandardSpeed, "Data", 4, 255, kCode, true},
          {K::TurboSpeed, "Data", 6, 255, {7}, true}},
         {"Title: Jet Set"}},
    };
    // ASSERT on the count stops the case before indexing past the shorter list.
    TTempDir dir;
    for (const TGoodCase& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.image);
        const TTapeImage tape = ReadTapeImage(path);
        ASSERT_EQ(tape.blocks.size(), c.blocks.size()) << c.name;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const TTapeBlock& got = tape.blocks[i];
            const TExpectedBlock& want = c.blocks[i];
            EXPECT_EQ(got.kind, want.kind) << c.name << " block " << i;
            EXPECT_EQ(got.blockName, want.blockName) << c.name << " block " << i;
            EXPECT_EQ(got.positionInImage, want.position) << c.name << " block " << i;
            EXPECT_EQ(got.flag, want.flag) << c.name << " block " << i;
            EXPECT_EQ(got.data, want.data) << c.name << " block " << i;
            EXPECT_EQ(got.checksumHolds, want.checksumHolds) << c.name << " block " << i;
        }
        EXPECT_EQ(tape.notes, c.notes) << c.name;
    }
}

// Each image must throw a TransferError whose message starts "Cannot read tape image "path": " and
// gives a non-empty reason. Only the empty and silent images have a fixed reason; the cut ones
// lose their last two bytes, and the long ones declare 200 data bytes but hold two.
TEST(TapeReader, RefusesWhatIsNotAWholeTape) {
    const Bytes pair = Concat({TapBlock(0, kHeader), TapBlock(255, kCode)});
    const Bytes tzx = TzxImage({TzxStandard(0, kHeader), TzxStandard(255, kCode)});
    const Bytes pzx = PzxImage("x", {PzxRomPilot(), PzxData(LoaderBytes(255, kCode))});
    struct Case {
        const char* name;
        Bytes image;
        std::string what;
    };
    const Case cases[] = {
        {"cut.tap", Bytes(pair.begin(), pair.end() - 2), ""},
        {"cut.tzx", Bytes(tzx.begin(), tzx.end() - 2), ""},
        {"cut.pzx", Bytes(pzx.begin(), pzx.end() - 2), ""},
        {"long.tap", Concat({TapBlock(0, kHeader), {200, 0, 255, 1}}), ""},
        {"long.tzx", TzxImage({TzxStandard(0, kHeader), {0x10, 0, 0, 200, 0, 255, 1}}), ""},
        {"text.tzx", Concat({TextBytes("This is not a tape at all, only some text.")}), ""},
        {"notes.txt", TextBytes("This is not a tape at all, only some text."), ""},
        {"empty.tap", {}, "it holds no blocks"},
        {"silent.tzx", TzxImage({TzxText("nothing"), TzxPause(100)}), "it holds no blocks"},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.image);
        try {
            ReadTapeImage(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const TransferError& error) {
            const std::string prefix = "Cannot read tape image \"" + path + "\": ";
            const std::string message = error.what();
            // rfind with position 0 returns 0 only when the message starts with the prefix.
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            // libspectrum's own words for a damaged file, ours for an empty one.
            const std::string what = message.substr(std::min(prefix.size(), message.size()));
            EXPECT_FALSE(what.empty()) << c.name;
            if (!c.what.empty()) {
                EXPECT_EQ(what, c.what) << c.name;
            }
        }
    }
    // A file that does not exist is refused the same way.
    EXPECT_THROW(ReadTapeImage(dir.Path("missing.tap")), TransferError);
}

}  // namespace
