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
    std::size_t position;
    std::uint8_t flag;
    Bytes data;
    bool checksumHolds;
};

const Bytes kHeader = TapeHeaderData(3, "game", 3, 32768, 32768);
const Bytes kCode{1, 2, 3};

struct TGoodCase {
    const char* name;
    Bytes image;
    std::vector<TExpectedBlock> blocks;
    std::vector<std::string> notes;
};

TEST(TapeReader, ListsTheBlocksOfTapZxAndPzxImages) {
    using K = TTapeBlockKind;
    Bytes badChecksum = TapBlock(255, kCode);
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
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            // libspectrum's own words for a damaged file, ours for an empty one.
            const std::string what = message.substr(std::min(prefix.size(), message.size()));
            EXPECT_FALSE(what.empty()) << c.name;
            if (!c.what.empty()) {
                EXPECT_EQ(what, c.what) << c.name;
            }
        }
    }
    EXPECT_THROW(ReadTapeImage(dir.Path("missing.tap")), TransferError);
}

// Inputs that once crashed the reader, ran it out of memory, or had good tapes refused or
// misread, when the library guessed each file's format from its bytes. Each is read as a
// TAP parse of it says, or refused with a message; none crashes.
TEST(TapeReader, ReadsFilesAsTheirNameSaysNotAsTheirBytesLook) {
    struct TPart {
        std::uint8_t flag;
        Bytes data;
        bool checksumHolds;
    };
    // A code header whose name holds FF bytes, where another tape format keeps its
    // signature; a headerless block of FF bytes does the same.
    const Bytes ffName = TapeHeaderData(3, "GAME\xFF\xFF\xFF\xFF", 3, 32768, 32768);
    const Bytes ffData(18, 0xFF);
    // 89 empty blocks after a real one.
    Bytes emptyBlocks = TapBlock(255, kCode);
    for (int i = 0; i < 89; ++i) emptyBlocks.insert(emptyBlocks.end(), {0, 0});
    std::vector<TPart> emptyParts = {{255, kCode, true}};
    emptyParts.resize(90, {0, {}, false});
    // A good TAP whose first block's length and flag spell the gzip signature.
    const Bytes gzipLikeData(0x8B1F - 2, 0x55);
    const Bytes bzip2 = TextBytes("BZh");
    // Damaged files that read as another tape format made its reader free our tape, read
    // past its buffer, or ask for gigabytes.
    Bytes freesTheTape(5, 0);
    freesTheTape.resize(15, 0xFF);
    freesTheTape.insert(freesTheTape.end(), {0, 0, 0, 0x46});
    Bytes readsPastItsBuffer(7, 0);
    readsPastItsBuffer.resize(12, 0xFF);
    readsPastItsBuffer.resize(17, 0);
    readsPastItsBuffer.push_back(0xD8);
    readsPastItsBuffer.resize(58, 0);
    readsPastItsBuffer.push_back(0xD8);
    const Bytes asksForGigabytes = {0,    0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0xF6};
    struct Case {
        const char* name;
        Bytes image;
        std::vector<TPart> parts;  // none: refused
    };
    const Case cases[] = {
        {"ff-name.tap",
         Concat({TapBlock(0, ffName), TapBlock(255, kCode)}),
         {{0, ffName, true}, {255, kCode, true}}},
        {"ff-block.tap", TapBlock(255, ffData), {{255, ffData, true}}},
        {"empty-blocks.tap", emptyBlocks, emptyParts},
        {"gzip-like.tap", TapBlock(0x08, gzipLikeData), {{0x08, gzipLikeData, true}}},
        {"bzip2.tap", bzip2, {}},
        {"bzip2.tzx", bzip2, {}},
        {"bzip2.pzx", bzip2, {}},
        {"frees-the-tape.tap", freesTheTape, {}},
        {"frees-the-tape.tzx", freesTheTape, {}},
        {"reads-past-its-buffer.tap", readsPastItsBuffer, {}},
        {"asks-for-gigabytes.tap", asksForGigabytes, {}},
        {"asks-for-gigabytes.pzx", asksForGigabytes, {}},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Path(c.name);
        WriteBytes(path, c.image);
        if (c.parts.empty()) {
            try {
                ReadTapeImage(path);
                ADD_FAILURE() << c.name << " was read";
            } catch (const TransferError& error) {
                EXPECT_EQ(std::string(error.what()).rfind("Cannot read tape image \"", 0), 0u)
                    << error.what();
            }
            continue;
        }
        const TTapeImage tape = ReadTapeImage(path);
        ASSERT_EQ(tape.blocks.size(), c.parts.size()) << c.name;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const TTapeBlock& got = tape.blocks[i];
            EXPECT_EQ(got.positionInImage, i) << c.name;
            EXPECT_EQ(got.flag, c.parts[i].flag) << c.name << " block " << i;
            EXPECT_EQ(got.data, c.parts[i].data) << c.name << " block " << i;
            EXPECT_EQ(got.checksumHolds, c.parts[i].checksumHolds) << c.name << " block " << i;
        }
    }
}

}  // namespace
