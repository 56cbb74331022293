/*
 * Drives SendFile against the fake link and view. A send reads the file, may put the one-line CODE
 * autoloader (and, for a 6912-byte .scr, a made screen header) ahead of it, and writes to the link
 * while the Spectrum keeps accepting. Progress is measured against the length the block header
 * announces. The send control passed in can stop the send between bytes and during waits. Each
 * test checks that the send ends idle whatever happened, with flags clear and both the port and
 * the file closed.
 */
#include "send.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "byte_streams.h"
#include "cancel_token.h"
#include "fakes.h"
#include "temp_dir.h"

namespace {

Bytes Pattern(std::size_t size, std::uint8_t first) {
    // The first byte is set separately because a snapshot's first byte is read as its block type:
    // 0 for a program, 3 for code.
    Bytes bytes = PatternBytes(size, 13, 5);
    if (size > 0) bytes[0] = first;
    return bytes;
}

const Bytes kLoader(CodeAutoloader.begin(), CodeAutoloader.end());
const std::string kLoaderLine = "CODE AutoLoader: sending 10 LOAD *\"b\"CODE ahead of the code";
// Type 3, 6912 bytes (0x1B00), start 16384 (0x4000), and 0xFFFF for both parameters.
const Bytes kScreenHeader{0x03, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF};

class SendTest : public ::testing::Test {
  protected:
    TEngineFixture f;
    TTransferState& state = f.state;
    TTransferContext& context = f.context;
    // The fixture's control for every send that is not meant to be stopped.
    TCancelToken& uninterrupted = f.uninterrupted;
    TLineSettings settings{"ttyUSB0", 9600, 8192};
    TTempDir dir;

    std::string File(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.Path(name);
        WriteBytes(path, bytes);
        return path;
    }

    void ExpectIdle() {
        EXPECT_FALSE(state.sending);
        EXPECT_FALSE(state.receiving);
        EXPECT_FALSE(f.link.open);
        EXPECT_FALSE(state.transferFile.IsOpen());
    }
};

TEST(CodeAutoloader, IsTheOneLineLoader) {
    // The first 9 bytes are the same program header the conversion test uses, announcing the
    // 11-byte line that follows: 20 bytes in all.
    EXPECT_EQ(kLoader,
              (Bytes{0, 11, 0, 5, 93, 11, 0, 10, 0, 0, 10, 7, 0, 239, 42, 34, 98, 34, 175, 13}));
}

TEST_F(SendTest, BytesOnTheWire) {
    const Bytes screen = Pattern(6912, 0x11);
    const Bytes code = Pattern(100, 3);
    const Bytes program = Pattern(50, 0);
    struct Case {
        const char* name;
        Bytes file;
        bool autoload;
        Bytes wire;
        int maximum;
    };
    // A .scr of exactly 6912 bytes gets the made header, plus the loader when autoload is set. A
    // .snp carries its own header. Code (type 3) gets the loader, a program (type 0) never does,
    // and a 6911-byte .scr gets the loader but no made header. A maximum of -1 means the case does
    // not check progress.
    const Case cases[] = {
        {"pic.SCR", screen, true, Concat({kLoader, kScreenHeader, screen}), 6912},
        {"pic.scr", screen, false, Concat({kScreenHeader, screen}), 6912},
        {"pic.snp", screen, true, screen, -1},  // its own first 9 bytes are its header
        {"code.snp", code, true, Concat({kLoader, code}), -1},
        {"code.snp", code, false, code, -1},
        {"prog.snp", program, true, program, -1},
        {"short.scr", Pattern(6911, 3), true, Concat({kLoader, Pattern(6911, 3)}), -1},
    };
    for (const Case& c : cases) {
        f.link.written.clear();
        const std::size_t before = f.view.Messages().size();
        SendFile(context, settings, File(c.name, c.file), c.autoload, uninterrupted);
        EXPECT_EQ(f.link.written, c.wire) << c.name;
        // The loader's bytes show no header of their own: one line names them, once.
        const auto all = f.view.Messages();
        const std::vector<std::string> messages(all.begin() + static_cast<long>(before), all.end());
        // The loader counts as sent when the bytes written start with it.
        const bool loaderWent = f.link.written.size() >= kLoader.size() &&
                                std::equal(kLoader.begin(), kLoader.end(), f.link.written.begin());
        EXPECT_EQ(std::count(messages.begin(), messages.end(), kLoaderLine), loaderWent ? 1 : 0)
            << c.name;
        if (c.maximum >= 0) {
            EXPECT_EQ(f.view.maximum, c.maximum) << c.name;
        }
        // rfind from position 0 tests for a prefix, since the rate after it varies.
        EXPECT_EQ(f.view.Messages().back().rfind("Transfer completed (", 0), 0u) << c.name;
        ExpectIdle();
    }
}

TEST_F(SendTest, ProgressFollowsTheHeaderLength) {
    // A snapshot of 9 + 100 bytes whose header says 100; then one with 20 surplus bytes.
    Bytes file{3, 100, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes data = Pattern(100, 1);
    file.insert(file.end(), data.begin(), data.end());
    f.clock.Set(0, 10, 0, 0, 0);
    SendFile(context, settings, File("a.snp", file), false, uninterrupted);
    // Progress counts the 100 data bytes, while byteCount also includes the 9-byte header.
    EXPECT_EQ(f.view.maximum, 100);
    EXPECT_EQ(f.view.percent, "100%");
    EXPECT_EQ(state.byteCount, 109);
    const auto messages = f.view.Messages();
    EXPECT_EQ(messages[2], "Block Type      : 3");
    EXPECT_EQ(messages[3], "Start Address   : 32768");
    EXPECT_EQ(messages[7], "Starting Transfer (Put)");

    Bytes longer = file;
    // The second file has 20 bytes beyond what its header announces. Unlike a receive, the send
    // writes them too.
    longer.insert(longer.end(), 20, 0xAA);
    f.link.written.clear();
    SendFile(context, settings, File("b.snp", longer), false, uninterrupted);
    EXPECT_EQ(f.link.written, longer);
    ExpectIdle();
}

TEST_F(SendTest, LogsFileAndPortFirst) {
    const std::string path = File("x.snp", Pattern(20, 3));
    SendFile(context, settings, path, false, uninterrupted);
    const auto messages = f.view.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], path);
    EXPECT_EQ(messages[1], "Initializing ttyUSB0");
    // The port is closed once the send ends.
    EXPECT_EQ(state.direction, 2);
    EXPECT_EQ(f.link.closes, 1);
}

TEST_F(SendTest, FilesShorterThanAHeaderReportRateZero) {
    for (std::size_t size = 0; size <= 9; ++size) {
        f.link.written.clear();
        // rate is preset so that the 0.00 shown proves the old value is not reused for a file with
        // no data.
        state.rate = 5;
        const Bytes file = Pattern(size, 0);
        SendFile(context, settings, File("tiny.snp", file), false, uninterrupted);
        EXPECT_EQ(f.link.written, file) << size;
        EXPECT_EQ(f.view.Messages().back(), "Transfer completed (0.00Kb/sec)") << size;
        ExpectIdle();
    }
}

TEST_F(SendTest, RefusedByteIsATransferError) {
    // The fake link accepts 30 bytes and refuses the rest. The reason counts from the start of the
    // 500-byte block, and progress falls back to 0%.
    f.link.acceptLimit = 30;
    SendFile(context, settings, File("x.snp", Pattern(500, 3)), false, uninterrupted);
    const auto messages = f.view.Messages();
    EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
    EXPECT_EQ(messages.back(),
              "The Spectrum took no byte for 1.1 s after byte 30 of 500 of this block: it "
              "stopped loading, or BREAK was pressed");
    EXPECT_TRUE(f.view.selected.back());
    EXPECT_EQ(f.view.percent, "0%");
    EXPECT_EQ(f.view.position, 0);
    ExpectIdle();
    // -1 lifts the limit; the next send must then go through whole, so nothing from the refused
    // send lingers.
    f.link.acceptLimit = -1;
    f.link.written.clear();
    SendFile(context, settings, File("y.snp", Pattern(20, 0)), false, uninterrupted);
    EXPECT_EQ(f.link.written.size(), 20u);
}

// The loader and a made header count as the file's own bytes do: a Spectrum that has not
// typed LOAD *"b" yet must not be told the block arrived.
TEST_F(SendTest, ARefusedLoaderOrMadeHeaderByteIsATransferError) {
    const Bytes screen = Pattern(6912, 0x11);
    const std::string after = "The Spectrum took no byte for 1.1 s after byte ";
    const std::string stopped = " of this block: it stopped loading, or BREAK was pressed";
    const struct {
        const char* name;
        Bytes file;
        long limit;
        std::string reason;
    } cases[] = {
        // the first loader byte
        {"pic.scr", screen, 0,
         "The Spectrum took none of the 20 bytes of this block within 1.1 s: it is not "
         "loading (type LOAD *\"b\" first), or BREAK was pressed"},
        {"pic.scr", screen, 19, after + "19 of 20" + stopped},   // the last loader byte
        {"pic.scr", screen, 24, after + "4 of 6921" + stopped},  // a byte of the made header
        {"code.snp", Pattern(100, 3), 5, after + "5 of 20" + stopped},
    };
    for (const auto& c : cases) {
        f.link.acceptLimit = c.limit;
        f.link.written.clear();
        SendFile(context, settings, File(c.name, c.file), true, uninterrupted);
        EXPECT_EQ(f.link.written.size(), static_cast<std::size_t>(c.limit)) << c.limit;
        const auto messages = f.view.Messages();
        EXPECT_EQ(messages[messages.size() - 2], "Transfer Error") << c.limit;
        EXPECT_EQ(messages.back(), c.reason);
        ExpectIdle();
    }
}

// A port that fails, or will not open, is named after "Transfer Error"; the error goes on
// to the front end, which shows it (and the cure) in its own way.
TEST_F(SendTest, APortThatFailsOrWillNotOpenIsTheReasonGiven) {
    const std::string path = File("code.snp", Pattern(100, 3));
    // A failed write comes out as LinkError, and the logged reason is the port's message prefixed
    // with "The port failed: ".
    f.link.writeError = "WriteFile function failed (win error code: 5)";
    EXPECT_THROW(SendFile(context, settings, path, false, uninterrupted), LinkError);
    auto messages = f.view.Messages();
    EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
    EXPECT_EQ(messages.back(), "The port failed: WriteFile function failed (win error code: 5)");
    ExpectIdle();

    f.link.writeError.clear();
    // Only the first line of the open error appears in the logged reason; the error itself carries
    // the whole text on to the caller.
    f.link.openError = "Unable to open com port (win error code: 13)\nThe cure: join dialout";
    EXPECT_THROW(SendFile(context, settings, path, false, uninterrupted), PortError);
    messages = f.view.Messages();
    EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
    EXPECT_EQ(messages.back(),
              "The port ttyUSB0 would not open: Unable to open com port (win error code: 13)");
    ExpectIdle();
}

TEST_F(SendTest, AStoppingControlCancelsTheSend) {
    // Allows the given number of KeepGoing calls and then answers false. Pause counts as a call
    // too, so waiting uses up the same allowance.
    struct TStopAfter : ISendControl {
        int left;
        explicit TStopAfter(int calls) : left(calls) {}
        bool KeepGoing() override { return left-- > 0; }
        bool Pause(std::chrono::milliseconds) override { return KeepGoing(); }
    };
    for (int calls : {0, 5, 60}) {
        f.link.written.clear();
        TStopAfter stop(calls);
        SendFile(context, settings, File("x.snp", Pattern(500, 3)), false, stop);
        // The bytes written equal the calls allowed, so KeepGoing is consulted once for each byte
        // before it goes. Progress is reset after a cancel.
        EXPECT_EQ(f.link.written.size(), static_cast<std::size_t>(calls)) << calls;
        EXPECT_EQ(f.view.Messages().back(), "Transfer cancelled") << calls;
        EXPECT_EQ(f.view.percent, "0%");
        ExpectIdle();
    }
    // A byte the Spectrum keeps waiting for is stopped at a step of its wait.
    f.link.acceptLimit = 3;
    f.link.written.clear();
    // With only 3 bytes accepted, the rest of the allowance runs out while waiting for the 4th
    // byte. The send ends as cancelled, not as a refusal.
    TStopAfter stop(4 + 2);
    SendFile(context, settings, File("y.snp", Pattern(50, 0)), false, stop);
    EXPECT_EQ(f.link.written.size(), 3u);
    EXPECT_EQ(f.view.Messages().back(), "Transfer cancelled");
    ExpectIdle();
}

TEST_F(SendTest, AFileWithoutABlockHeaderIsSentWithAWarningFirst) {
    const std::string warning = "The file does not start with a block header: ";
    const std::string tail = "; LOAD *\"b\" will not load it";
    Bytes noHeader = Pattern(4000, 0xA5);
    // Bytes 1 and 2 form the little-endian length 0xDA67 = 55911, and 4000 - 9 = 3991 bytes follow
    // the would-be header.
    noHeader[1] = 0x67;
    noHeader[2] = 0xDA;  // 55911 announced
    const struct {
        Bytes file;
        std::string message;  // empty: no warning
    } cases[] = {
        {noHeader, warning + "type 165, 55911 bytes announced, 3991 follow" + tail},
        {BlockStream(4, 0, 0, 0, Pattern(10, 1)),
         warning + "type 4, 10 bytes announced, 10 follow" + tail},
        {BlockStream(3, 32768, 0xFFFF, 0xFFFF, Pattern(10, 1)), ""},
        {Concat({BlockStream(3, 32768, 0xFFFF, 0xFFFF, Pattern(10, 1)), Bytes{0}}),
         warning + "type 3, 10 bytes announced, 11 follow" + tail},
        {Pattern(5, 3), warning + "it holds only 5 bytes" + tail},
    };
    for (const auto& c : cases) {
        f.view.lines.clear();
        f.link.written.clear();
        SendFile(context, settings, File("x.snp", c.file), true, uninterrupted);
        const auto messages = f.view.Messages();
        // The warning, when given, is the third line, after the path and the port.
        const bool warned = messages[2].rfind(warning, 0) == 0;
        EXPECT_EQ(warned ? messages[2] : "", c.message);
        // The file still goes as it is, behind the loader when it starts with type 3.
        const Bytes loader = c.file[0] == 3 ? kLoader : Bytes{};
        EXPECT_EQ(f.link.written, Concat({loader, c.file}));
        ExpectIdle();
    }
}

TEST_F(SendTest, ReadOnlyFileCanBeSent) {
    const std::string path = File("ro.snp", Pattern(12, 0));
    // The file is made readable only, so the send must open it for reading alone.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    SendFile(context, settings, path, false, uninterrupted);
    EXPECT_EQ(f.link.written.size(), 12u);
}

TEST_F(SendTest, MissingFileLeavesThePortAlone) {
    // A missing file is reported before the port is touched, and direction is already set to 2.
    EXPECT_THROW(SendFile(context, settings, dir.Path("none.snp"), false, uninterrupted),
                 TransferError);
    EXPECT_EQ(f.link.opens, 0);
    EXPECT_EQ(state.direction, 2);
    ExpectIdle();
}

TEST_F(SendTest, PortThatFailsToOpenClosesTheFile) {
    f.link.openError = "Unable to open com port (win error code: 2)";
    // A port that will not open must not leave the file open.
    EXPECT_THROW(SendFile(context, settings, File("x.snp", Pattern(20, 0)), false, uninterrupted),
                 TransferError);
    ExpectIdle();
}

TEST_F(SendTest, RefusedWriteEndsTheSendCleanly) {
    f.link.writeError = "WriteFile function failed (win error code: 5)";
    try {
        SendFile(context, settings, File("x.snp", Pattern(20, 0)), false, uninterrupted);
        FAIL() << "no error";
    } catch (const TransferError& error) {
        // The message thrown for a failed write is the port's own text, without the prefix that
        // the logged reason adds.
        EXPECT_STREQ(error.what(), "WriteFile function failed (win error code: 5)");
    }
    ExpectIdle();
    EXPECT_EQ(f.view.percent, "0%");
}

}  // namespace
