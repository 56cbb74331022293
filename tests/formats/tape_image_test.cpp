/*
 * Checks the ".tap" and ".tzx" images made from a received block, byte for byte. Each block is a
 * 2-byte little-endian length, a flag, the bytes and an XOR checksum. A ".tzx" image adds a
 * 10-byte signature and 3 bytes before each block. Other tests cover the saved format chosen by
 * extension, the header's 10-character name, program listings coming before the image, and refusal
 * of blocks too long for a tape or of saved files whose size disagrees with their header.
 */
#include "tape_image.h"

#include <filesystem>

#include "receive_fixture.h"
#include "send.h"

namespace {

// The TZX signature: "ZXTape!", then three bytes, 10 bytes in all.
const Bytes kTzxStart = Concat({TextBytes("ZXTape!"), {26, 1, 20}});
// The 3 bytes written before each block in a TZX image.
const Bytes kTzxBlock{16, 232, 3};

using TapeImageTest = ConvertTest;

// Every checksum is the XOR of the flag and the bytes. For example, the data block 255,1,2,3 gives
// 255^1^2^3 = 255, and 255,65 gives 190.
TEST_F(TapeImageTest, WorkedExamplesByteForByte) {
    struct Case {
        const char* name;
        Bytes stream;
        Bytes image;
    };
    const Bytes code = BlockStream(3, 32768, 32768, 0xFFFF, {1, 2, 3});
    // For types of 3 and above, the header's two parameters are the second and third BlockStream
    // arguments, little-endian. For example, 32768 is written as 0,128 and 0x1234 as 0x34,0x12.
    const Case cases[] = {
        {"t.tap", code,
         Concat({{19, 0},
                 {0, 3},
                 TextBytes("t.tap     "),
                 {3, 0, 0, 128, 0, 128, 31},
                 {5, 0},
                 {255, 1, 2, 3, 255}})},
        {"t.tzx", code,
         Concat({kTzxStart,
                 kTzxBlock,
                 {19, 0},
                 {0, 3},
                 TextBytes("t.tzx     "),
                 {3, 0, 0, 128, 0, 128, 12},
                 kTzxBlock,
                 {5, 0},
                 {255, 1, 2, 3, 255}})},
        // Length 0: the data block holds the flag and the checksum alone.
        {"z.tap", BlockStream(3, 32768, 0xFFFF, 0xFFFF, {}),
         Concat({{19, 0},
                 {0, 3},
                 TextBytes("z.tap     "),
                 {0, 0, 0, 128, 0xFF, 0xFF, 0x92},
                 {2, 0},
                 {255, 255}})},
        // A program: the autostart line, then the program length.
        {"GAME.tap", BlockStream(0, 23813, 4, 10, {0, 1, 0, 0}),
         Concat({{19, 0},
                 {0, 0},
                 TextBytes("GAME.tap  "),
                 {4, 0, 10, 0, 4, 0, 0x4F},
                 {6, 0},
                 {255, 0, 1, 0, 0, 254}})},
        // Arrays: the name byte in the high byte of parameter 1, then 32768.
        {"a.tap", BlockStream(1, 0x5EB4, 0xFF81, 0xFFFF, {1, 2}),
         Concat({{19, 0},
                 {0, 1},
                 TextBytes("a.tap     "),
                 {2, 0, 0, 0x81, 0, 128, 0x08},
                 {4, 0},
                 {255, 1, 2, 252}})},
        {"s.TZX", BlockStream(2, 0x5EC9, 0xFFC2, 0xFFFF, {65}),
         Concat({kTzxStart,
                 kTzxBlock,
                 {19, 0},
                 {0, 2},
                 TextBytes("s.TZX     "),
                 {1, 0, 0, 0xC2, 0, 128, 0x6A},
                 kTzxBlock,
                 {3, 0},
                 {255, 65, 190}})},
        // A type above 3 is given the parameters of a code block.
        {"odd.tap", BlockStream(9, 0x1234, 0x5678, 0x9ABC, {0}),
         Concat({{19, 0},
                 {0, 9},
                 TextBytes("odd.tap   "),
                 {1, 0, 0x34, 0x12, 0x78, 0x56, 0x04},
                 {3, 0},
                 {255, 0, 255}})},
    };
    // Only the last two messages are compared, because the program case first converts its
    // listing.
    for (const Case& c : cases) {
        const std::string path = Receive(c.name, c.stream);
        EXPECT_EQ(ReadBytes(path), c.image) << c.name;
        const std::vector<std::string> messages = ConversionMessages();
        EXPECT_EQ(std::vector<std::string>(messages.end() - 2, messages.end()),
                  (std::vector<std::string>{"Converting to Tape Format", "Conversion completed"}))
            << c.name;
        // Each case is removed with its possible listing, so the folder must end empty. Removing a
        // missing ".BAS" is not an error.
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".BAS");
    }
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(TapeImageTest, ExtensionChoosesTheSavedFormat) {
    const Bytes stream = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    struct Case {
        const char* name;
        Bytes start;  // what the saved file begins with
    };
    // ".TZX" matches whatever the letter case. ".hls" keeps only the data. Any other extension, or
    // none, keeps the received stream as it arrived.
    const Case cases[] = {
        {"GAME.tap", {19, 0, 0, 3}}, {"game.TZX", kTzxStart}, {"x.hls", {1, 2, 3}},
        {"x.snp", stream},           {"x.dazov", stream},     {"x", stream},
    };
    for (const Case& c : cases) {
        const Bytes saved = ReadBytes(Receive(c.name, stream));
        ASSERT_GE(saved.size(), c.start.size()) << c.name;
        EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), saved.begin())) << c.name;
    }
    // No temporary file is left behind, and nothing but the saved files was written.
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"GAME.tap", "game.TZX", "x", "x.dazov", "x.hls", "x.snp"}));
}

TEST_F(TapeImageTest, ProgramGivesItsListingAndThenTheImage) {
    const Bytes stream(CodeAutoloader.begin(), CodeAutoloader.end());
    const std::string path = Receive("prog.tap", stream);
    EXPECT_EQ(ConversionMessages(),
              (std::vector<std::string>{"Converting BASIC into text file", "Conversion completed",
                                        "Converting to Tape Format", "Conversion completed"}));
    const Bytes listing = ReadBytes(path + ".BAS");
    EXPECT_EQ(std::string(listing.begin(), listing.end()), "  10  LOAD *\"b\" CODE \r\n");
    const Bytes image = ReadBytes(path);
    // 21 header bytes, 2 length bytes, the flag, 11 program bytes and the checksum.
    ASSERT_EQ(image.size(), 21u + 2u + 1u + 11u + 1u);
    // Bytes 14 to 19 are the header's three 16-bit fields: 2 length bytes, flag, type and the
    // 10-byte name come first.
    EXPECT_EQ(Bytes(image.begin() + 14, image.begin() + 20),
              (Bytes{11, 0, 10, 0, 11, 0}));  // length, autostart 10, program length 11
    // The data block carries the stream's bytes after its first nine, between the flag and the
    // checksum.
    EXPECT_EQ(Bytes(image.begin() + 24, image.end() - 1), Bytes(stream.begin() + 9, stream.end()));
}

// The name is the saved file's name cut or padded with spaces to 10 bytes. "my game.tap" loses its
// last byte, and the 8-byte UTF-8 name gets two spaces.
TEST_F(TapeImageTest, NameIsTheSavedFileNameInTenCharacters) {
    const struct {
        const char* file;
        std::string name;
    } cases[] = {
        {"game.tap", "game.tap  "},
        {"longname12.tzx", "longname12"},
        {"my game.tap", "my game.ta"},
        {"a.b.c.tap", "a.b.c.tap "},
        // Non-ASCII letters go in as the file system spells them (UTF-8 here).
        {"\xC3\xA4\xC3\xB6.tap", "\xC3\xA4\xC3\xB6.tap  "},
    };
    for (const auto& c : cases) {
        const Bytes image = ReadBytes(Receive(c.file, BlockStream(3, 0, 0, 0, {})));
        // In a TZX image the name follows the 10-byte signature, the 3 block bytes and 4 more (2
        // length bytes, flag, type). In a TAP image it follows those 4 alone.
        const long nameAt = image[0] == 'Z' ? 10 + 3 + 4 : 4;  // after any TZX signature
        ASSERT_GE(image.size(), nameAt + 10u) << c.file;
        EXPECT_EQ(std::string(image.begin() + nameAt, image.begin() + nameAt + 10), c.name)
            << c.file;
    }
}

TEST_F(TapeImageTest, BlockTooLongForATapeIsRefusedAndTheSnapshotKept) {
    // A tape block's length counts the flag and checksum in 16 bits; 65534 data bytes
    // would wrap it to 0.
    const Bytes stream = BlockStream(3, 0, 0, 0, Bytes(65534, 0xAA));
    const std::string path = Receive("big.tap", stream);
    EXPECT_EQ(ConversionMessages(),
              (std::vector<std::string>{"Converting to Tape Format",
                                        "Cannot make a tape image of 65534 data bytes: a tape "
                                        "block holds at most 65533"}));
    // The refused conversion keeps the received stream as the saved file, with no temporary file
    // left.
    EXPECT_EQ(ReadBytes(path), stream);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"big.tap"}));
    EXPECT_FALSE(state.receiving);
}

// Found by fuzzing: the data block's length came from the header and its bytes from the
// file, so a saved file changed since it was received made a tape no loader can read.
TEST_F(TapeImageTest, SavedFileWhoseSizeDisagreesWithItsHeaderIsRefused) {
    // A block announcing 3 data bytes. The cases cut one byte or add one, so 2 or 4 bytes follow.
    const Bytes block = BlockStream(3, 32768, 0, 0, {1, 2, 3});
    const struct {
        Bytes file;
        const char* follow;
    } cases[] = {
        {Bytes(block.begin(), block.end() - 1), "3 data bytes but 2 follow"},
        {Concat({block, {4}}), "3 data bytes but 4 follow"},
    };
    // Each case overwrites the same file, and after each one only that file may be in the folder.
    const std::string path = dir.Path("x.tzx");
    for (const auto& c : cases) {
        WriteBytes(path, c.file);
        try {
            ConvertToTape(path, TSaveFormat::Tzx);
            FAIL() << "no error for " << c.follow;
        } catch (const TransferError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot make a tape image of \"" + path +
                                                     "\": its header announces " + c.follow);
        }
        // The refused file keeps exactly the bytes written before the call.
        EXPECT_EQ(ReadBytes(path), c.file) << c.follow;
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"x.tzx"}) << c.follow;
    }
}

}  // namespace
