/*
 * Tests the block streams. Each stream is a 9-byte header followed by the data: a type byte, then
 * little-endian words for length, start and two parameters. The cases compare headers with what
 * SAVE sends and check the scan for where program lines end. They also check that data unable to
 * form a block is refused, that headers are described correctly, and that joined or cut streams
 * split into blocks.
 */
#include "block_stream.h"

#include <gtest/gtest.h>

#include "byte_streams.h"
#include "play_load.h"
#include "tool_errors.h"

namespace {

TBytes Filled(std::size_t size, std::uint8_t seed) {
    TBytes bytes(size);
    // Byte i is seed + 7i, kept to 8 bits, so neighbouring bytes differ.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// One BASIC line: number (high byte first), body length (low byte first), body ending in 13.
TBytes Line(unsigned number, std::size_t bodyLength) {
    TBytes line{static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number),
                static_cast<std::uint8_t>(bodyLength), static_cast<std::uint8_t>(bodyLength >> 8)};
    TBytes body = Filled(bodyLength, 0x20);
    // Only the last body byte is set to 13; the rest come from Filled.
    body.back() = 13;
    return Concat({line, body});
}

// A 409-byte program (two lines) with 19 bytes of variables, 428 bytes in all.
const TBytes kProgram = Concat({Line(10, 200), Line(20, 201), {0x61}, Filled(18, 0x41)});

TBytes HeaderOf(const TBytes& stream) {
    // The header is the first 9 bytes, so the stream must hold at least that many.
    return TBytes(stream.begin(), stream.begin() + 9);
}

TEST(BlockStream, HeadersAreWhatSaveSends) {
    ASSERT_EQ(kProgram.size(), 428u);
    struct Case {
        const char* statement;
        TBytes stream;
        TBytes data;
        TBytes header;
    };
    const TBytes code = Filled(256, 1);
    const TBytes screen = Filled(6912, 2);
    const TBytes numbers = Filled(18, 3);
    const TBytes characters = Filled(7, 4);
    const Case cases[] = {
        {"SAVE *\"b\" CODE 32768,256",
         CodeStream(code, 32768),
         code,
         {0x03, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SAVE *\"b\" SCREEN$",
         ScreenStream(screen),
         screen,
         {0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SAVE *\"b\" LINE 10",
         ProgramStream(kProgram, 10),
         kProgram,
         {0x00, 0xAC, 0x01, 0x05, 0x5D, 0x99, 0x01, 0x0A, 0x00}},
        {"SAVE *\"b\"",
         ProgramStream(kProgram, kNoAutostart),
         kProgram,
         {0x00, 0xAC, 0x01, 0x05, 0x5D, 0x99, 0x01, 0xFF, 0xFF}},
        {"SAVE *\"b\" DATA a()",
         ArrayStream(numbers, TArrayKind::Numbers, 'a', 24244),
         numbers,
         {0x01, 0x12, 0x00, 0xB4, 0x5E, 0x81, 0xFF, 0xFF, 0xFF}},
        {"SAVE *\"b\" DATA b$()",
         ArrayStream(characters, TArrayKind::Characters, 'B', 24265),
         characters,
         {0x02, 0x07, 0x00, 0xC9, 0x5E, 0xC2, 0xFF, 0xFF, 0xFF}},
        {"SAVE *\"b\" CODE 0,0",
         CodeStream({}, 0),
         {},
         {0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderOf(c.stream), c.header) << c.statement;
        EXPECT_EQ(TBytes(c.stream.begin() + 9, c.stream.end()), c.data) << c.statement;
    }
}

TEST(BlockStream, ProgramLinesEndWhereVariablesBegin) {
    // Line(10, 200) takes 204 bytes and Line(20, 201) takes 205, so the lines end at 409.
    EXPECT_EQ(ProgramLinesLength(kProgram), 409u);
    // Each line is a 4-byte head plus its body: 9 + 5 = 14.
    EXPECT_EQ(ProgramLinesLength(Concat({Line(10, 5), Line(9999, 1)})), 14u);  // no variables
    EXPECT_EQ(ProgramLinesLength({0x80}), 0u);  // variables only: the end marker
    EXPECT_EQ(ProgramLinesLength({}), 0u);
    // Line 16383 is the highest a program holds; its first byte is still below 40h.
    EXPECT_EQ(ProgramLinesLength(Concat({Line(16383, 2), {0x40, 1, 0, 'x'}})), 6u);
}

TEST(BlockStream, DataThatCannotBeTheBlockIsRefused) {
    // Removing the final byte leaves the length word pointing past the data.
    TBytes cutLine = Line(10, 20);
    cutLine.pop_back();
    EXPECT_THROW(ProgramLinesLength(cutLine), TBlockError);
    // After a whole 7-byte line, three bytes are too few for the next line's 4-byte head.
    EXPECT_THROW(ProgramLinesLength(Concat({Line(10, 3), {0x00, 0x14, 0x05}})), TBlockError);
    EXPECT_THROW(ScreenStream(Filled(6911, 0)), TBlockError);
    EXPECT_THROW(ScreenStream(Filled(6913, 0)), TBlockError);
    // Code is at most 65535 bytes, the most the header's length word holds.
    EXPECT_THROW(CodeStream(Filled(65536, 0), 0), TBlockError);
    EXPECT_NO_THROW(CodeStream(Filled(65535, 0), 0));
    // A digit is refused as an array name.
    EXPECT_THROW(ArrayStream(Filled(5, 0), TArrayKind::Numbers, '1', 0), TBlockError);
}

TEST(BlockStream, DescribesAHeader) {
    TBlockHeader header;
    const TBytes stream = ProgramStream(kProgram, 10);
    std::copy_n(stream.begin(), 9, header.bytes.begin());
    // The description reads the fields as little-endian words.
    EXPECT_EQ(DescribeHeader(header),
              "type 0 (program), length 428, start 23813, param1 409, param2 10");
    EXPECT_EQ(HexBytes(header.bytes.data(), 9), "00 AC 01 05 5D 99 01 0A 00");
}

TEST(SplitBlocks, ReadsBlocksOneAfterAnother) {
    const TBytes loader = ProgramStream(Line(10, 7), 10);
    const TBytes code = CodeStream(Filled(100, 5), 32768);
    const TBytes stream = Concat({loader, code});

    const std::vector<TLoadedBlock> blocks = SplitBlocks(stream);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].Whole());
    // The second block begins right after the whole first stream.
    EXPECT_EQ(blocks[1].offset, loader.size());
    EXPECT_EQ(blocks[1].header.Start(), 32768);
    EXPECT_TRUE(blocks[1].Whole());
    EXPECT_EQ(DataOnly(stream), Concat({Line(10, 7), Filled(100, 5)}));

    // Keeps all of the loader, the code header and 40 of its 100 data bytes.
    const TBytes cut(stream.begin(), stream.begin() + loader.size() + 9 + 40);
    const std::vector<TLoadedBlock> cutBlocks = SplitBlocks(cut);
    ASSERT_EQ(cutBlocks.size(), 2u);
    EXPECT_FALSE(cutBlocks[1].Whole());
    EXPECT_EQ(cutBlocks[1].dataBytes, 40u);

    // Five header bytes alone still make one block, recorded with the bytes that arrived and no
    // data.
    const TBytes headerOnly(code.begin(), code.begin() + 5);
    ASSERT_EQ(SplitBlocks(headerOnly).size(), 1u);
    EXPECT_EQ(SplitBlocks(headerOnly)[0].headerBytes, 5u);
    EXPECT_TRUE(DataOnly(headerOnly).empty());
    EXPECT_TRUE(SplitBlocks({}).empty());
}

}  // namespace
