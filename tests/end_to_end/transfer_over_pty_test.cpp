/*
 * Drives the real receive and send engine through the Qt serial link against a pseudo-terminal
 * whose far end the tests read and write by hand. Each test gets its own temporary directory,
 * peer, recording view and fixed-clock activity log. They also share one transfer state and
 * context, which StartReceive, ReceiveBlock and SendFile all read and update. A receive is
 * StartReceive followed by ReceiveBlock, while the peer is fed from a background thread. A send
 * runs SendFile on the test thread while a background thread drains the peer. Each test then
 * checks the bytes on disk or at the peer, the log lines, the percent shown and whether the link
 * is still open.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "byte_streams.h"
#include "cancel_token.h"
#include "fakes.h"
#include "pty_peer.h"
#include "qt_serial_link.h"
#include "receive.h"
#include "send.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Builds a block stream as the given header followed by length bytes from PatternBytes(length, 13,
// 5). An empty header gives just the data, as the screen-file test uses.
Bytes Block(const Bytes& header, std::size_t length) {
    return Concat({header, PatternBytes(length, 13, 5)});
}

// The real engine and link over a pseudo-terminal whose master plays the Spectrum, run as
// the window's transfers run them.
class TransferOverPtyTest : public ::testing::Test {
  protected:
    // Waits for one block through ReceiveBlock, with quiet passed through as its time-out. A 300
    // ms value lets a receive end Quiet with only part of a block in, as the vanishing-peer test
    // needs.
    TReceiveOutcome Receive(std::optional<std::chrono::milliseconds> quiet = 20s) {
        return ReceiveBlock(context, 4096, uninterrupted, TAfterBlock::Drop, quiet);
    }

    // Sends the file while the Spectrum end reads; returns what it got.
    Bytes Send(const std::string& path, bool autoload, std::size_t expected) {
        // The reader starts before SendFile because SendFile does not return until it has written
        // everything. A pseudo-terminal nobody reads fills up and stops taking bytes.
        auto spectrum = std::async(std::launch::async, [&] { return peer.Read(expected, 20s); });
        SendFile(context, settings, path, autoload, uninterrupted);
        Bytes got = spectrum.get();
        // A further 50 ms of silence shows nothing was sent past the expected bytes.
        EXPECT_TRUE(peer.NothingMoreWithin(50ms));
        EXPECT_FALSE(state.sending);
        EXPECT_FALSE(link.IsOpen());
        return got;
    }

    TTempDir dir;
    TPtyPeer peer;
    TRecordingView view;
    TFixedClock clock;
    TActivityLog log{view, clock};
    TTransferState state;
    TQtSerialLink link;
    // The context holds state, log and link, so those members must be declared above it. The empty
    // last argument is where the virtual Spectrum test passes StandardConversions().
    TTransferContext context{state, log, link, {}};
    TCancelToken uninterrupted;
    // Members initialise in declaration order, so peer comes before this line, which asks it for
    // its port path.
    TLineSettings settings{peer.PortPath(), 19200, 4096};
};

TEST_F(TransferOverPtyTest, ReceivesEachBlockKindDeliveredInOddChunks) {
    const struct {
        const char* kind;
        Bytes stream;
    } cases[] = {
        {"program", Block({0x00, 0xAC, 0x01, 0x05, 0x5D, 0x99, 0x01, 0x0A, 0x00}, 428)},
        {"code", Block({0x03, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, 256)},
        {"screen", Block({0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}, 6912)},
        {"number array", Block({0x01, 0x12, 0x00, 0xB4, 0x5E, 0x81, 0xFF, 0xFF, 0xFF}, 18)},
        {"character array", Block({0x02, 0x07, 0x00, 0xC9, 0x5E, 0xC2, 0xFF, 0xFF, 0xFF}, 7)},
    };
    // Chunk sizes are used in turn, wrapping around. For the 437-byte program stream the writes
    // are 1, 4, 3, 2, 77, 1 and then min(1000, 349) = 349. The first four chunks split the 9-byte
    // header across reads.
    const std::size_t chunks[] = {1, 4, 3, 2, 77, 1, 1000, 19};
    for (const auto& c : cases) {
        const std::string path = dir.Path(std::string(c.kind) + ".snp");
        StartReceive(context, settings, path);
        ASSERT_TRUE(state.receiving) << c.kind;
        // The lambda captures c by reference. spectrum.get() below joins the thread before the
        // loop moves on to the next case.
        auto spectrum = std::async(std::launch::async, [&] {
            std::size_t offset = 0;
            for (std::size_t i = 0; offset < c.stream.size(); ++i) {
                const std::size_t size =
                    std::min(chunks[i % std::size(chunks)], c.stream.size() - offset);
                peer.Write({c.stream.begin() + static_cast<long>(offset),
                            c.stream.begin() + static_cast<long>(offset + size)});
                offset += size;
                // A pause between writes makes each chunk more likely to reach the engine as a
                // separate read.
                std::this_thread::sleep_for(1ms);
            }
        });
        const TReceiveOutcome outcome = Receive();
        spectrum.get();
        ASSERT_EQ(outcome.end, TReceiveEnd::Completed) << c.kind;
        EXPECT_EQ(outcome.path, path);
        EXPECT_EQ(Bytes(outcome.header.bytes.begin(), outcome.header.bytes.end()),
                  Bytes(c.stream.begin(), c.stream.begin() + TBlockHeader::kSize))
            << c.kind;
        EXPECT_EQ(ReadBytes(path), c.stream) << c.kind;
        // view.lines is cleared at the end of each case, so index 1 refers to this receive's own
        // log.
        EXPECT_EQ(view.Messages()[1], "Initializing " + peer.PortPath());
        EXPECT_EQ(view.percent, "100%") << c.kind;
        // A completed receive leaves the port open for the next one.
        EXPECT_TRUE(link.IsOpen());
        view.lines.clear();
    }
}

TEST_F(TransferOverPtyTest, APeerThatVanishesEndsTheReceiveKeepingItsBytes) {
    const Bytes stream = Block({0x03, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, 256);
    const std::string path = dir.Path("cut.snp");
    StartReceive(context, settings, path);
    // Only 100 of the 265 bytes are written, so the first receive times out Quiet and the count
    // shows all 100 were taken.
    const Bytes sent(stream.begin(), stream.begin() + 100);
    peer.Write(sent);
    ASSERT_EQ(Receive(300ms).end, TReceiveEnd::Quiet);
    ASSERT_EQ(state.byteCount, 100);
    // The second receive must end Failed with the engine's read error text. It must also close the
    // file and the port and keep the 100 bytes already saved.
    peer.Vanish();
    const TReceiveOutcome outcome = Receive();
    EXPECT_EQ(outcome.end, TReceiveEnd::Failed);
    EXPECT_EQ(outcome.failure, "ReadFile function failed (win error code: 5)");
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(view.Messages().back(), "ReadFile function failed (win error code: 5)");
    EXPECT_FALSE(state.transferFile.IsOpen());
    EXPECT_EQ(ReadBytes(path), sent);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(TransferOverPtyTest, SendsASnapshotAsItIs) {
    // A program header is not type 3 code, and the expected result is the file exactly as written,
    // with nothing placed before it even with autoload on.
    const Bytes file = Block({0x00, 0xAC, 0x01, 0x05, 0x5D, 0x99, 0x01, 0x0A, 0x00}, 428);
    WriteBytes(dir.Path("prog.snp"), file);
    EXPECT_EQ(Send(dir.Path("prog.snp"), true, file.size()), file);
    EXPECT_EQ(view.percent, "100%");
}

TEST_F(TransferOverPtyTest, SendsAScreenBehindTheLoaderAndAGeneratedHeader) {
    // The .scr file has no header. What goes out is CodeAutoloader, then a screen header of 6912
    // bytes at 16384 made by the engine, then the file.
    const Bytes screen = Block({}, 6912);
    WriteBytes(dir.Path("pic.scr"), screen);
    Bytes expected(CodeAutoloader.begin(), CodeAutoloader.end());
    const Bytes header{0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), header.begin(), header.end());
    expected.insert(expected.end(), screen.begin(), screen.end());
    EXPECT_EQ(Send(dir.Path("pic.scr"), true, expected.size()), expected);
}

TEST_F(TransferOverPtyTest, SendsACodeSnapshotBehindTheLoader) {
    // A code snapshot keeps its own header; only CodeAutoloader is placed before it.
    const Bytes file = Block({0x03, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, 256);
    WriteBytes(dir.Path("code.snp"), file);
    Bytes expected(CodeAutoloader.begin(), CodeAutoloader.end());
    expected.insert(expected.end(), file.begin(), file.end());
    EXPECT_EQ(Send(dir.Path("code.snp"), true, expected.size()), expected);
}

TEST_F(TransferOverPtyTest, APeerThatStopsReadingEndsALargeSendWithTransferError) {
    // Larger than what a pseudo-terminal buffers before it pushes back.
    const Bytes file = Block({0x03, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 65535);
    WriteBytes(dir.Path("big.snp"), file);
    // No thread reads the peer, so writes stall once the pseudo-terminal is full. SendFile must
    // give up by itself and return.
    SendFile(context, settings, dir.Path("big.snp"), false, uninterrupted);
    const std::vector<std::string> messages = view.Messages();
    EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
    // Only the first 47 characters are compared, because the byte count that follows depends on
    // how much the pseudo-terminal buffered.
    EXPECT_EQ(messages.back().substr(0, 47), "The Spectrum took no byte for 1.1 s after byte ");
    EXPECT_EQ(view.percent, "0%");
    EXPECT_FALSE(state.sending);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(state.transferFile.IsOpen());
}

TEST_F(TransferOverPtyTest, AMissingPortStopsTheTransferBeforeItStarts) {
    // A path inside the fresh temporary directory that nothing creates, so opening it fails.
    settings.portName = dir.Path("ttyNONE");
    try {
        StartReceive(context, settings, dir.Path("x.snp"));
        ADD_FAILURE() << "receive started";
    } catch (const TransferError& error) {
        // The error text is two lines joined by a newline, the second naming the missing port.
        EXPECT_EQ(std::string(error.what()),
                  "Unable to open com port (win error code: 2)\nThere is no port " +
                      settings.portName + ".");
    }
    EXPECT_FALSE(state.receiving);
    EXPECT_FALSE(link.IsOpen());
}

}  // namespace
