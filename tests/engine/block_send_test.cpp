/*
 * Tests SendBlocks, which sends a list of header-and-data blocks over the fixture's fake link as
 * one transfer. It logs the file name and notes, then the port, then for each block its header
 * dump and completion, with a wait line before every block after the first. The fake link records
 * the bytes written and how often it opened and closed. It can also hold at a byte offset for a
 * number of steps, standing for a Spectrum that stops taking bytes. TStopWhen cancels through
 * ISendControl. The tests check the exact bytes on the link, the outline of the log, and that the
 * port ends closed once.
 */
#include "block_send.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "byte_streams.h"
#include "errors.h"
#include "fakes.h"

namespace {

TOutgoingBlock Block(std::uint8_t type, std::uint16_t start, const Bytes& data) {
    // Parameters are 0xFFFF. Only the first 9 bytes of the stream are copied as the header, and
    // the data is kept apart as given.
    const Bytes stream = BlockStream(type, start, 0xFFFF, 0xFFFF, data);
    TOutgoingBlock block;
    std::copy_n(stream.begin(), TBlockHeader::kSize, block.header.bytes.begin());
    block.data = data;
    return block;
}

// What the link should have got for the given blocks: each header followed by its data, with
// nothing in between.
Bytes Wire(const std::vector<TOutgoingBlock>& blocks) {
    Bytes wire;
    for (const TOutgoingBlock& block : blocks) {
        wire.insert(wire.end(), block.header.bytes.begin(), block.header.bytes.end());
        wire.insert(wire.end(), block.data.begin(), block.data.end());
    }
    return wire;
}

// A control that says stop once a condition holds, counting how often it was asked.
struct TStopWhen : ISendControl {
    explicit TStopWhen(std::function<bool(int)> stop) : stop_(std::move(stop)) {}
    // asked is counted before the check, so the condition sees 1 on the first question. Pause asks
    // the same way, so waiting steps count too.
    bool KeepGoing() override { return !stop_(++asked); }
    bool Pause(std::chrono::milliseconds) override { return KeepGoing(); }
    int asked = 0;

  private:
    std::function<bool(int)> stop_;
};

class BlockSendTest : public ::testing::Test {
  protected:
    void Send(ISendControl& control) {
        SendBlocks(f.context, settings, "game.tap", {"Line 10: a note"}, blocks, control);
    }

    long Count(const std::string& message) const {
        const auto messages = f.view.Messages();
        return std::count(messages.begin(), messages.end(), message);
    }

    void ExpectIdle() {
        EXPECT_FALSE(f.state.sending);
        EXPECT_FALSE(f.link.open);
        EXPECT_EQ(f.link.closes, 1);
    }

    TEngineFixture f;
    TLineSettings settings{"ttyUSB0", 9600, 8192};
    std::vector<TOutgoingBlock> blocks{Block(0, 23813, PatternBytes(5, 3, 1)),
                                       Block(3, 16384, PatternBytes(6912, 7, 2)),
                                       Block(3, 32768, PatternBytes(40, 5, 3))};
    // Where block 2 starts on the wire, and a byte in its middle.
    const long block2 = 9 + 5;
    const long middleOfBlock2 = block2 + 9 + 3000;
};

TEST_F(BlockSendTest, SendsEachBlockAsASendOfItsOwnWaitingBeforeEachAfterTheFirst) {
    Send(f.uninterrupted);
    EXPECT_EQ(f.link.written, Wire(blocks));
    const auto messages = f.view.Messages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "game.tap");
    EXPECT_EQ(messages[1], "Line 10: a note");
    EXPECT_EQ(messages[2], "Initializing ttyUSB0");
    std::vector<std::string> outline;
    for (const std::string& message : messages) {
        // Only header, wait and completion lines are kept. Each is cut before " (" so rates drop
        // out; "Starting Transfer (Put)" does not start with any of the prefixes.
        if (message.rfind("Block Type", 0) == 0 || message.rfind("Waiting", 0) == 0 ||
            message.rfind("Number of Bytes", 0) == 0 || message.rfind("Transfer", 0) == 0) {
            outline.push_back(message.substr(0, message.find(" (")));
        }
    }
    EXPECT_EQ(outline, (std::vector<std::string>{
                           "Block Type      : 0",
                           "Number of Bytes : 5",
                           "Transfer completed",
                           "Waiting for the Spectrum to load block 2 of 3",
                           "Block Type      : 3",
                           "Number of Bytes : 6912",
                           "Transfer completed",
                           "Waiting for the Spectrum to load block 3 of 3",
                           "Block Type      : 3",
                           "Number of Bytes : 40",
                           "Transfer completed",
                       }));
    EXPECT_EQ(Count("Starting Transfer (Put)"), 3);
    // 40 is the last block's data length, so the bar is reset for each block.
    EXPECT_EQ(f.view.maximum, 40) << "the progress follows the block being sent";
    EXPECT_EQ(f.view.percent, "100%");
    ExpectIdle();
}

TEST_F(BlockSendTest, OnlyTheFirstByteOfALaterBlockWaitsWithoutALimit) {
    // 100 steps of the wait are far past the time-out of a byte. A failed send says why
    // after "Transfer Error".
    const std::string stopped = " of this block: it stopped loading, or BREAK was pressed";
    // Block 1's first byte fails after its time-out, naming all 14 of its bytes. Block 2's first
    // byte completes despite being held for 100 steps. Its second byte fails counting 6921 = 9 +
    // 6912 bytes. The middle case reports byte 3023 - 14 = 3009.
    const struct {
        const char* where;
        long at;
        std::string end;
    } cases[] = {
        {"first byte of block 1", 0,
         "The Spectrum took none of the 14 bytes of this block within 1.1 s: it is not "
         "loading (type LOAD *\"b\" first), or BREAK was pressed"},
        {"first byte of block 2", block2, "Transfer completed"},
        {"second byte of block 2", block2 + 1,
         "The Spectrum took no byte for 1.1 s after byte 1 of 6921" + stopped},
        {"a data byte of block 2", middleOfBlock2,
         "The Spectrum took no byte for 1.1 s after byte " +
             std::to_string(middleOfBlock2 - block2) + " of 6921" + stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        f.link.written.clear();
        f.link.closes = 0;
        // The hold is set per case, and written and closes are cleared, so each case is checked on
        // its own.
        f.link.holdAt = c.at;
        f.link.holdSteps = 100;
        Send(f.uninterrupted);
        const auto messages = f.view.Messages();
        const std::string last = messages.back();
        const bool failed = last.rfind("The Spectrum", 0) == 0;
        EXPECT_EQ(failed ? last : last.substr(0, last.find(" (")), c.end);
        if (failed) {
            EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
        }
        const Bytes wire = Wire(blocks);
        // A failed send writes only the bytes before the held one; a completed send writes the
        // whole wire.
        const Bytes expected = failed ? Bytes(wire.begin(), wire.begin() + c.at) : wire;
        EXPECT_EQ(f.link.written, expected) << "each byte written once";
        ExpectIdle();
    }
}

TEST_F(BlockSendTest, TheControlCancelsInTheWaitAndInTheMiddleOfABlock) {
    // A Spectrum that never asks for block 2: the wait goes on until the user cancels.
    f.link.holdAt = block2;
    // The link never takes byte 14, so only the control can end the wait, and it does so on its
    // 1001st question.
    f.link.holdSteps = LONG_MAX;
    TStopWhen cancelInTheWait([](int asked) { return asked > 1000; });
    Send(cancelInTheWait);
    EXPECT_EQ(f.view.Messages().back(), "Transfer cancelled");
    const Bytes wire = Wire(blocks);
    EXPECT_EQ(f.link.written, Bytes(wire.begin(), wire.begin() + block2))
        << "the waiting byte is taken back";
    EXPECT_EQ(Count("Waiting for the Spectrum to load block 2 of 3"), 1);
    EXPECT_EQ(f.view.percent, "0%");
    ExpectIdle();

    f.link.holdAt = -1;
    f.link.written.clear();
    f.link.closes = 0;
    TStopWhen cancelInTheMiddle(
        [this](int) { return static_cast<long>(f.link.written.size()) == middleOfBlock2; });
    Send(cancelInTheMiddle);
    EXPECT_EQ(f.view.Messages().back(), "Transfer cancelled");
    EXPECT_EQ(f.link.written.size(), static_cast<std::size_t>(middleOfBlock2));
    ExpectIdle();
}

TEST_F(BlockSendTest, BlocksThatCannotBeSentAreRefusedBeforeThePortOpens) {
    // Dropping one byte leaves 39 data bytes under a header that still announces 40.
    TOutgoingBlock shortBlock = blocks[2];
    shortBlock.data.pop_back();
    const struct {
        std::vector<TOutgoingBlock> blocks;
        const char* message;
    } cases[] = {
        {{}, "No block to send"},
        {{blocks[0], shortBlock}, "A block of 39 bytes under a header announcing 40"},
    };
    for (const auto& c : cases) {
        try {
            SendBlocks(f.context, settings, "game.tap", {}, c.blocks, f.uninterrupted);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const TransferError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Across both cases, the port was never opened and nothing was logged.
    EXPECT_EQ(f.link.opens, 0);
    EXPECT_TRUE(f.view.lines.empty());
    EXPECT_FALSE(f.state.sending);
}

}  // namespace
