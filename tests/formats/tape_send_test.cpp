/*
 * Checks how PlanTapeSend turns the rows a user chose into the blocks to send, each a 9-byte
 * header plus data, and the errors it raises for a choice that cannot go. Rows come from a real
 * TAP file read through ReadTapeImage and TapeRows, and StartAddressProblem is checked at the
 * edges of memory.
 */
#include "tape_send.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "tape_builders.h"
#include "tape_header.h"
#include "temp_dir.h"

namespace {

const Bytes kProgram = PatternBytes(30, 3, 1);
const Bytes kCode = PatternBytes(40, 5, 2);
const Bytes kLoose = PatternBytes(20, 7, 3);

// Joins header and data into the stream that goes out, so that one comparison checks both.
Bytes Stream(const TOutgoingBlock& block) {
    return Concat({Bytes(block.header.bytes.begin(), block.header.bytes.end()), block.data});
}

// A program, code at 32768, bytes without a header, and a header whose data is missing,
// read through the real reader.
class TapeSendPlanTest : public ::testing::Test {
  protected:
    TapeSendPlanTest() {
        WriteBytes(
            dir.Path("game.tap"),
            Concat({TapBlock(0, TapeHeaderData(0, "loader", 30, 10, 30)), TapBlock(255, kProgram),
                    TapBlock(0, TapeHeaderData(3, "game", 40, 32768, 32768)), TapBlock(255, kCode),
                    TapBlock(255, kLoose),
                    TapBlock(0, TapeHeaderData(3, "orphan", 5, 40000, 32768))}));
        // This gives four rows: 1 the program, 2 the code at 32768, 3 the loose bytes as
        // headerless and 4 the orphan header with no data.
        rows = TapeRows(ReadTapeImage(dir.Path("game.tap")));
    }

    TTempDir dir;
    std::vector<TTapeRow> rows;
};

TEST_F(TapeSendPlanTest, SendsTheChosenRowsInTheOrderOfTheTape) {
    ASSERT_EQ(rows.size(), 4u);
    // Rows are chosen as 3, 1, 2 but planned in tape order 1, 2, 3. Row 3's start 40000 is 0x9C40,
    // written 0x40 0x9C.
    const TTapeSendPlan plan = PlanTapeSend(rows, {{{3, 40000}, {1, {}}, {2, {}}}, false});
    ASSERT_EQ(plan.blocks.size(), 3u);
    EXPECT_EQ(Stream(plan.blocks[0]), Concat({{0, 30, 0, 0x05, 0x5D, 30, 0, 10, 0}, kProgram}))
        << "the program as it is, without the rewrite";
    EXPECT_EQ(Stream(plan.blocks[1]),
              Concat({{3, 40, 0, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, kCode}));
    EXPECT_EQ(Stream(plan.blocks[2]),
              Concat({{3, 20, 0, 0x40, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}, kLoose}))
        << "bytes without a header go as code at the start address given";
    EXPECT_TRUE(plan.notes.empty());
}

TEST_F(TapeSendPlanTest, AChoiceThatCannotBeSentIsRefused) {
    const struct {
        std::vector<TChosenRow> rows;
        const char* message;
    } cases[] = {
        {{}, "No block of the tape is chosen"},
        {{{5, {}}}, "Block 5 is not on the tape"},
        {{{0, {}}}, "Block 0 is not on the tape"},
        {{{2, {}}, {2, {}}}, "Block 2 is chosen twice"},
        {{{4, {}}}, "Block 4 cannot be sent: its data block is missing"},
        {{{3, {}}}, "Block 3 needs a start address"},
        {{{3, 16383}}, "Block 3: a start address below 16384 lies in the ROM"},
        {{{3, 65517}}, "Block 3: 20 bytes at 65517 run past the top of memory"},
    };
    // Row numbers count from 1, so 0 and 5 miss. Row 3 holds 20 bytes, and 65517 + 20 = 65537
    // passes 65536.
    for (const auto& c : cases) {
        try {
            PlanTapeSend(rows, {c.rows, true});
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const TransferError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // 65516 + 20 - 1 = 65535, the last address. A full screen of 6912 bytes at 16384 also fits.
    EXPECT_EQ(StartAddressProblem(65516, 20), "") << "the last byte at 65535";
    EXPECT_EQ(StartAddressProblem(16384, 6912), "");
}

}  // namespace
