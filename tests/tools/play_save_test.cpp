/*
 * Runs PlaySave, the Spectrum's side of a save, on its own thread against a TVirtualPort while the
 * test reads the port's link as the PC through TPcEnd. The tests cover chunked and baud-paced
 * sending, waiting for a PC that stays open, and the three ends: Done once the PC closes after
 * reading everything, PeerClosed midway, and TimedOut.
 */
#include "play_save.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "pc_end.h"
#include "temp_dir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The i / 256 term shifts each 256-byte run, so runs do not repeat: byte 1 is 31, while byte 257
// is (257 * 31 + 1) mod 256 = 32.
TBytes Filled(std::size_t size) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    return bytes;
}

// The Spectrum saves on a thread of its own while the test plays the PC.
class PlaySaveTest : public ::testing::Test {
  protected:
    TTempDir dir;
    TVirtualPort port{dir.Path("ttyV")};
    TSaveSettings settings;

    PlaySaveTest() {
        // A short settle keeps these tests quick; the glance test raises it to 300 ms so that a 30
        // ms open falls short of it.
        settings.settle = milliseconds(20);
        settings.linger = seconds(30);
    }

    std::future<TSaveResult> Start(const TBytes& stream, milliseconds timeout = seconds(10)) {
        // stream is captured by value, so the caller's temporary may go before the save runs.
        return std::async(std::launch::async, [this, stream, timeout] {
            return PlaySave(port, stream, settings, TDeadline::After(timeout));
        });
    }

    static TSaveResult Finish(std::future<TSaveResult>& save) {
        EXPECT_EQ(save.wait_for(seconds(10)), std::future_status::ready);
        return save.get();
    }
};

TEST_F(PlaySaveTest, SendsTheStreamInChunksAndEndsWhenThePcCloses) {
    const TBytes stream = CodeStream(Filled(1000), 32768);
    // The 1009-byte stream, 1000 data bytes after a nine-byte header, goes as 144 chunks of 7 and
    // one of 1.
    settings.chunkSize = 7;
    auto save = Start(stream);
    TPcEnd pc(port.LinkPath());
    EXPECT_EQ(pc.Read(stream.size(), seconds(5)), stream);
    EXPECT_TRUE(pc.Read(1, milliseconds(200)).empty()) << "and nothing more";
    pc.Close();  // ends the linger long before its 30 s
    const TSaveResult result = Finish(save);
    EXPECT_EQ(result.end, TEnd::Done);
    EXPECT_EQ(result.sent, stream.size());
}

TEST_F(PlaySaveTest, PacedToABaudRateTheBytesStayTheSame) {
    const TBytes stream = CodeStream(Filled(2000), 0);
    settings.chunkSize = 100;
    // At 115200 baud, 2009 bytes of eleven bits each take about 0.19 s, well inside the 5 s read.
    settings.baud = 115200;
    auto save = Start(stream);
    TPcEnd pc(port.LinkPath());
    EXPECT_EQ(pc.Read(stream.size(), seconds(5)), stream);
    pc.Close();
    EXPECT_EQ(Finish(save).end, TEnd::Done);
}

TEST_F(PlaySaveTest, APortOpenedOnlyForAMomentDoesNotCount) {
    const TBytes stream = CodeStream(Filled(50), 0);
    settings.settle = milliseconds(300);
    auto save = Start(stream);
    {
        TPcEnd glance(port.LinkPath());
        std::this_thread::sleep_for(milliseconds(30));
    }
    // The PC comes back after the glance and must still get the whole stream.
    std::this_thread::sleep_for(milliseconds(100));
    TPcEnd pc(port.LinkPath());
    EXPECT_EQ(pc.Read(stream.size(), seconds(5)), stream);
    pc.Close();
    EXPECT_EQ(Finish(save).end, TEnd::Done);
}

TEST_F(PlaySaveTest, WaitsForThePcBeforeSending) {
    const TBytes stream = CodeStream(Filled(50), 0);
    auto save = Start(stream);
    std::this_thread::sleep_for(milliseconds(200));
    TPcEnd pc(port.LinkPath());
    EXPECT_EQ(pc.Read(stream.size(), seconds(5)), stream);
    pc.Close();
    EXPECT_EQ(Finish(save).end, TEnd::Done);
}

TEST_F(PlaySaveTest, ThePcClosingMidwayCutsTheSaveShort) {
    // Far more than a pseudo-terminal holds, so the save is still writing when the PC goes.
    const TBytes stream = CodeStream(Filled(60000), 0);
    auto save = Start(stream);
    {
        TPcEnd pc(port.LinkPath());
        // Reads 100 bytes, then the end of the scope closes the PC while the save is still
        // writing.
        EXPECT_EQ(pc.Read(100, seconds(5)).size(), 100u);
    }
    const TSaveResult result = Finish(save);
    EXPECT_EQ(result.end, TEnd::PeerClosed);
    EXPECT_GE(result.sent, 100u);
    EXPECT_LT(result.sent, stream.size());
}

TEST_F(PlaySaveTest, TimesOutWhenNobodyOpensThePort) {
    auto save = Start(CodeStream(Filled(10), 0), milliseconds(200));
    const TSaveResult result = Finish(save);
    EXPECT_EQ(result.end, TEnd::TimedOut);
    EXPECT_EQ(result.sent, 0u);
}

TEST_F(PlaySaveTest, TimesOutWhenThePcStopsReading) {
    const TBytes stream = CodeStream(Filled(60000), 0);
    auto save = Start(stream, milliseconds(1000));
    // The PC opens but never reads, so the line fills and the save runs out its 1 s deadline
    // partway through.
    TPcEnd pc(port.LinkPath());
    const TSaveResult result = Finish(save);
    EXPECT_EQ(result.end, TEnd::TimedOut);
    EXPECT_GT(result.sent, 0u);
    EXPECT_LT(result.sent, stream.size());
    EXPECT_EQ(pc.Read(stream.size(), milliseconds(300)),
              TBytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(result.sent)))
        << "what it counts as sent is what waits for the PC";
}

TEST(LineTime, ElevenBitsEachByte) {
    // 11 bits at 19200 baud is 572.9 µs, cut to 572; 19200 bytes take 11 s; no bytes take no time
    // at any rate.
    EXPECT_EQ(LineTime(1, 19200), std::chrono::microseconds(572));
    EXPECT_EQ(LineTime(19200, 19200), std::chrono::microseconds(11'000'000));
    EXPECT_EQ(LineTime(0, 110), std::chrono::microseconds(0));
}

}  // namespace
