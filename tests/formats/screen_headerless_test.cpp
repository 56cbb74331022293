/*
 * Checks the ".SCR" file made when a received code block is a screen: 6912 bytes at 16384. ".snp"
 * keeps the stream, ".hls" keeps only the data, and ".tzx" becomes a tape image; the latter two
 * each add a second conversion after the screen. Blocks at another address, of another type or
 * size, never give a screen. A receive one byte short never completes. ConvertToScr on a cut file
 * throws and leaves the file unchanged.
 */
#include <filesystem>

#include "receive_fixture.h"
#include "screen_file.h"

namespace {

using ScreenHeaderlessTest = ConvertTest;

TEST_F(ScreenHeaderlessTest, ScreenBlockGivesAnScrFileBesideEveryFormat) {
    const Bytes data = ScreenData();
    const Bytes stream = BlockStream(3, 16384, 0xFFFF, 0xFFFF, data);
    struct Case {
        const char* name;
        Bytes saved;
        std::vector<std::string> messages;
    };
    // The ".tzx" case has no expected saved bytes; its image is checked only by its size after the
    // loop.
    const Case cases[] = {
        {"x.snp", stream, {"Converting to SCR", "Conversion completed"}},
        {"y.hls",
         data,
         {"Converting to SCR", "Conversion completed", "Converting to Headerless",
          "Conversion completed"}},
        {"z.tzx",
         {},
         {"Converting to SCR", "Conversion completed", "Converting to Tape Format",
          "Conversion completed"}},
    };
    for (const Case& c : cases) {
        const std::string path = Receive(c.name, stream);
        EXPECT_EQ(ReadBytes(path + ".SCR"), data) << c.name;
        // An empty expectation skips the comparison of the saved file.
        if (!c.saved.empty()) {
            EXPECT_EQ(ReadBytes(path), c.saved) << c.name;
        }
        EXPECT_EQ(ConversionMessages(), c.messages) << c.name;
    }
    // The TZX image's size: 10-byte signature, 3 bytes before the header block, the 21-byte header
    // block (2 length bytes, flag, 17 header bytes, checksum), 3 more before the data block, then
    // the 6912 data bytes with 2 length bytes, flag and checksum.
    EXPECT_EQ(ReadBytes(dir.Path("z.tzx")).size(), 10u + 3u + 21u + 3u + 6912u + 4u);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"x.snp", "x.snp.SCR", "y.hls", "y.hls.SCR",
                                                       "z.tzx", "z.tzx.SCR"}));
}

// Address, type and length must all match: a wrong address, type 0, or 6144 bytes each give no
// screen file.
TEST_F(ScreenHeaderlessTest, OnlyTheDisplayFileIsAScreen) {
    const Bytes data = ScreenData();
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"6912 bytes elsewhere", BlockStream(3, 32768, 0xFFFF, 0xFFFF, data)},
        {"a program of 6912 bytes", BlockStream(0, 16384, 0, 0, data)},
        {"fewer bytes at 16384", BlockStream(3, 16384, 0, 0, Bytes(6144, 1))},
    };
    for (const auto& c : cases) {
        const std::string path = Receive("code.snp", c.stream);
        EXPECT_FALSE(std::filesystem::exists(path + ".SCR")) << c.what;
    }
}

// An ".hls" file holds only the block's data, with no header. Each case must leave no other file
// behind, even for 40000 bytes.
TEST_F(ScreenHeaderlessTest, HeaderlessFileHoldsTheDataAlone) {
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"length 0", {}},
        {"one byte", {42}},
        {"more than one piece of copying", Bytes(40000, 0x5A)},
    };
    for (const auto& c : cases) {
        const std::string path = Receive("x.hls", BlockStream(3, 32768, 0, 0, c.data));
        EXPECT_EQ(ReadBytes(path), c.data) << c.what;
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"x.hls"})) << c.what;
    }
}

TEST_F(ScreenHeaderlessTest, ShortScreenNeverCompletesTheReceive) {
    const Bytes stream = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    // Dropping the last byte leaves the screen unfinished. The receive stays open and no
    // conversion runs.
    const std::string path = Receive("x.snp", Bytes(stream.begin(), stream.end() - 1));
    EXPECT_TRUE(state.receiving);
    EXPECT_FALSE(std::filesystem::exists(path + ".SCR"));
}

TEST_F(ScreenHeaderlessTest, SnapshotShorterThanAScreenFailsCleanly) {
    // A saved file cut short after the receive: the screen file cannot be made.
    const std::string path = dir.Path("x.snp");
    const Bytes stream = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    const Bytes cut(stream.begin(), stream.end() - 1);
    WriteBytes(path, cut);
    try {
        // Called directly on the cut file; it must throw a TransferError rather than write a
        // partial screen.
        ConvertToScr(path);
        FAIL() << "no error";
    } catch (const TransferError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read file \"" + path + "\": read beyond end of file");
    }
    // The failed conversion must leave the cut file untouched and no temporary file beside it.
    EXPECT_EQ(ReadBytes(path), cut);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"x.snp"}));
}

}  // namespace
