/*
 * Checks TBlockHeader's field accessors and MakeHeader over its 9 bytes: a type byte, then length,
 * start, parameter 1 and parameter 2, each 16 bits low byte first. IsScreen holds for type 3 with
 * 6912 bytes at 16384 but not for the same at 32768.
 */
#include "block_header.h"

#include <gtest/gtest.h>

namespace {

TBlockHeader FromBytes(std::array<std::uint8_t, 9> bytes) {
    TBlockHeader header;
    header.bytes = bytes;
    return header;
}

TEST(BlockHeader, ReadsFieldsLowByteFirst) {
    // 0x01AC = 428, 0x5D05 = 23813 and 0x0199 = 409.
    const TBlockHeader program = FromBytes({0x00, 0xAC, 0x01, 0x05, 0x5D, 0x99, 0x01, 0x0A, 0x00});
    EXPECT_EQ(program.Type(), 0);
    EXPECT_EQ(program.Length(), 428);
    EXPECT_EQ(program.Start(), 23813);
    EXPECT_EQ(program.Param1(), 409);
    EXPECT_EQ(program.Param2(), 10);
    EXPECT_FALSE(program.IsScreen());

    const TBlockHeader screen = FromBytes({0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(screen.IsScreen());
    EXPECT_EQ(screen.Length(), 6912);
    EXPECT_EQ(screen.Start(), 16384);

    const TBlockHeader codeElsewhere = FromBytes({3, 0x00, 0x1B, 0x00, 0x80, 0, 0, 0, 0});
    EXPECT_FALSE(codeElsewhere.IsScreen());
}

TEST(BlockHeader, MakeHeaderBuildsTheScreenHeader) {
    TBlockHeader header;
    MakeHeader(header, 3, 16384, 6912, 65535, 65535, '\0');
    const std::array<std::uint8_t, 9> expected{0x03, 0x00, 0x1B, 0x00, 0x40,
                                               0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(header.bytes, expected);
}

TEST(BlockHeader, MakeHeaderLeavesStartAloneAboveType3) {
    TBlockHeader header = FromBytes({9, 9, 9, 0x12, 0x34, 9, 9, 9, 9});
    // For type 4 the start bytes 0x12 0x34 stay as they were; length 2 and parameters 3 and 4 are
    // written.
    MakeHeader(header, 4, 1000, 2, 3, 4, '\0');
    const std::array<std::uint8_t, 9> expected{4, 2, 0, 0x12, 0x34, 3, 0, 4, 0};
    EXPECT_EQ(header.bytes, expected);
}

TEST(BlockHeader, MakeHeaderBuildsArraysAsTheSpectrumSavesThem) {
    // SAVE *"b" DATA a() and DATA b$() from the Spectrum's own headers.
    TBlockHeader header;
    // The name letter goes into the low byte of parameter 1: 'a' for a number array becomes 0x81,
    // and 'B' for a character array becomes 0xC2. Length 18 is 0x12.
    MakeHeader(header, 1, 0x5EB4, 18, 0xFFFF, 0xFFFF, 'a');
    EXPECT_EQ(header.bytes,
              (std::array<std::uint8_t, 9>{0x01, 0x12, 0x00, 0xB4, 0x5E, 0x81, 0xFF, 0xFF, 0xFF}));
    MakeHeader(header, 2, 0x5EC9, 7, 0xFFFF, 0xFFFF, 'B');
    EXPECT_EQ(header.bytes,
              (std::array<std::uint8_t, 9>{0x02, 0x07, 0x00, 0xC9, 0x5E, 0xC2, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
