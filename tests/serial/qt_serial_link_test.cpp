#include "qt_serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "byte_streams.h"
#include "byte_write.h"
#include "cancel_token.h"
#include "errors.h"
#include "pty_peer.h"
#include "temp_dir.h"
#include "unseen_capacity.h"

namespace {

using namespace std::chrono_literals;

// A link on a fresh pseudo-terminal, read as a receive reads it: a wait, then what is there.
class QtSerialLinkTest : public ::testing::Test {
  protected:
    TLineSettings Settings(int baudRate = 19200, int bufferSize = 4096) const {
        return {peer.PortPath(), baudRate, bufferSize};
    }

    // Waits and reads until count bytes have come into received, or 5 s have passed; the
    // size of each read is kept in reads.
    void ReadUntil(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (!link.AwaitInput(50ms)) continue;
            Bytes chunk(8192);
            chunk.resize(link.Read(chunk.data(), chunk.size()));
            reads.push_back(chunk.size());
            received.insert(received.end(), chunk.begin(), chunk.end());
        }
    }

    termios LineSettings() const {
        termios settings{};
        EXPECT_EQ(tcgetattr(peer.PortSide(), &settings), 0);
        return settings;
    }

    // One byte through the engine's write, as a send makes it.
    TByteResult Write(std::uint8_t byte) { return TByteWriter(link, uninterrupted).Write(byte); }

    // One byte as the first of a block that may wait without a time limit.
    TByteResult WriteWithoutLimit(ISendControl& control, std::uint8_t byte) {
        TByteWriter writer(link, control);
        writer.StartBlock(TBlockStart::WithoutLimit);
        return writer.Write(byte);
    }

    // Hands bytes over until the pseudo-terminal, whose peer does not read, pushes back.
    std::size_t FillUntilRefused() {
        std::size_t taken = 0;
        while (taken < 1'000'000 && link.HandOver(0x11, 10ms)) ++taken;
        return taken;
    }

    TPtyPeer peer;
    TQtSerialLink link;
    TCancelToken uninterrupted;
    std::vector<std::size_t> reads;
    Bytes received;
};

TEST_F(QtSerialLinkTest, OpenAppliesTheLineSettings) {
    const struct {
        int baudRate;
        speed_t speed;
    } cases[] = {{110, B110}, {9600, B9600}, {19200, B19200}};
    for (const auto& c : cases) {
        link.Open(Settings(c.baudRate));
        ASSERT_TRUE(link.IsOpen());
        const termios settings = LineSettings();
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << c.baudRate;
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u) << c.baudRate;
        EXPECT_NE(settings.c_cflag & CRTSCTS, 0u) << c.baudRate;
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u) << c.baudRate;
        EXPECT_EQ(cfgetospeed(&settings), c.speed) << c.baudRate;
        EXPECT_EQ(cfgetispeed(&settings), c.speed) << c.baudRate;
        link.Close();
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_F(QtSerialLinkTest, OpeningTheOpenPortAppliesNewSettingsAndKeepsQueuedBytes) {
    link.Open(Settings(9600));
    peer.Write({1, 2, 3});
    ASSERT_TRUE(link.AwaitInput(5s));

    link.Open(Settings(19200));
    EXPECT_EQ(cfgetospeed(&static_cast<const termios&>(LineSettings())), B19200);
    // The bytes still waiting are there for the transfer that opened the port.
    ReadUntil(3);
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
}

TEST_F(QtSerialLinkTest, ANewPortNameMovesTheOpenPort) {
    TPtyPeer other;
    link.Open(Settings());
    link.Open({other.PortPath(), 19200, 4096});
    peer.Write({0xAA});
    other.Write({0xBB});
    ReadUntil(1);
    EXPECT_FALSE(link.AwaitInput(100ms));
    EXPECT_EQ(received, (Bytes{0xBB}));
}

TEST_F(QtSerialLinkTest, BytesArriveInOrderWhateverTheChunks) {
    const Bytes sent = PatternBytes(5000, 31, 7);
    link.Open(Settings());
    const std::size_t chunks[] = {1, 2, 7, 333, 1, 4095, 13};
    std::size_t offset = 0;
    for (std::size_t i = 0; offset < sent.size(); ++i) {
        const std::size_t size = std::min(chunks[i % std::size(chunks)], sent.size() - offset);
        peer.Write({sent.begin() + static_cast<long>(offset),
                    sent.begin() + static_cast<long>(offset + size)});
        offset += size;
        if (i % 2 == 0) ReadUntil(received.size() + 1);
    }
    ReadUntil(sent.size());
    EXPECT_EQ(received, sent);
    for (const std::size_t count : reads) EXPECT_GT(count, 0u);
}

TEST_F(QtSerialLinkTest, ReadReturnsAtOnceWithWhatIsQueuedAndTheWaitEndsAtItsLimit) {
    link.Open(Settings());
    Bytes buffer(100);
    EXPECT_EQ(link.Read(buffer.data(), buffer.size()), 0u);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.AwaitInput(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
    peer.Write({5, 6, 7, 8});
    ASSERT_TRUE(link.AwaitInput(5s));
    ASSERT_EQ(link.Read(buffer.data(), 3), 3u);
    // Bytes left unread are still there for the next wait, which ends at once.
    ASSERT_TRUE(link.AwaitInput(5s));
    EXPECT_EQ(link.Read(buffer.data() + 3, buffer.size()), 1u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{5, 6, 7, 8}));
}

TEST_F(QtSerialLinkTest, AFullBufferStopsReadingUntilItIsEmptied) {
    const Bytes sent = PatternBytes(2000, 31, 7);
    link.Open(Settings(19200, 513));  // odd sizes round down to even
    peer.Write(sent);
    ReadUntil(sent.size());
    EXPECT_EQ(received, sent);
    for (const std::size_t count : reads) EXPECT_LE(count, 512u);
}

// What a port may hold after saying its bytes have gone: a chip's FIFO and the byte the
// Interface 1's store may catch from it; nothing that can be bounded on a pseudo-terminal.
TEST_F(QtSerialLinkTest, ThePortSaysHowMuchItMayHoldUnseen) {
    link.Open(Settings());
    EXPECT_EQ(link.UnseenCapacity(), std::nullopt);
    const int device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(device, 0);
    EXPECT_EQ(UnseenCapacity(device, "pl2303"), 257u);
    EXPECT_EQ(UnseenCapacity(device, "ch341"), 257u);
    EXPECT_EQ(UnseenCapacity(device, "ftdi_sio"), 0u);
    EXPECT_EQ(UnseenCapacity(device, ""), 0u);
    ::close(device);
}

TEST_F(QtSerialLinkTest, AByteIsSentOnceAQuickPeerHasIt) {
    link.Open(Settings());
    Bytes sent;
    for (int value = 0; value < 256; ++value) {
        sent.push_back(static_cast<std::uint8_t>(value));
        ASSERT_EQ(Write(sent.back()), TByteResult::Sent);
    }
    EXPECT_EQ(peer.Read(sent.size(), 2s), sent);
    EXPECT_TRUE(peer.NothingMoreWithin(50ms));
}

TEST_F(QtSerialLinkTest, AByteIsNotTakenAfterTheTimeOutWhenThePeerStopsReading) {
    link.Open(Settings());
    // A pseudo-terminal takes some kilobytes before it pushes back.
    std::size_t taken = 0;
    TByteResult result = TByteResult::Sent;
    auto started = std::chrono::steady_clock::now();
    while (result == TByteResult::Sent && taken < 1'000'000) {
        started = std::chrono::steady_clock::now();
        result = Write(0x11);
        if (result == TByteResult::Sent) ++taken;
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result, TByteResult::NotTaken);
    EXPECT_GT(taken, 1000u);
    EXPECT_GE(waited, 1100ms);
    ASSERT_TRUE(link.IsOpen());

    // Once the peer reads again the link sends as before.
    while (!peer.Read(65536, 100ms).empty()) {
    }
    ASSERT_EQ(Write(0x99), TByteResult::Sent);
    EXPECT_EQ(peer.Read(2, 1s), (Bytes{0x99}));
}

// The wait between the blocks of a tape: the byte is written once and waited for, however
// long, until it leaves.
TEST_F(QtSerialLinkTest, AByteWithoutATimeLimitWaitsAndIsWrittenOnce) {
    link.Open(Settings());
    const std::size_t taken = FillUntilRefused();
    struct TPeerReadsLater : ISendControl {
        explicit TPeerReadsLater(TPtyPeer& p) : peer(p) {}
        bool Pause(std::chrono::milliseconds) override { return KeepGoing(); }
        bool KeepGoing() override {
            // Well past the usual time-out, the peer starts reading.
            if (++steps >= 30) Take(peer.Read(65536, 10ms));
            return true;
        }
        void Take(const Bytes& chunk) { got.insert(got.end(), chunk.begin(), chunk.end()); }
        TPtyPeer& peer;
        int steps = 0;
        Bytes got;
    } later(peer);
    EXPECT_EQ(WriteWithoutLimit(later, 0x33), TByteResult::Sent);
    EXPECT_GE(later.steps, 30);
    for (Bytes chunk = peer.Read(65536, 200ms); !chunk.empty(); chunk = peer.Read(65536, 200ms)) {
        later.Take(chunk);
    }
    ASSERT_EQ(later.got.size(), taken + 1);
    EXPECT_EQ(later.got.back(), 0x33);
}

TEST_F(QtSerialLinkTest, AWaitingByteStoppedByTheControlIsDiscarded) {
    link.Open(Settings());
    FillUntilRefused();
    struct TStopAfterThree : ISendControl {
        int steps = 0;
        bool KeepGoing() override { return ++steps < 3; }
        bool Pause(std::chrono::milliseconds) override { return KeepGoing(); }
    } stop;
    EXPECT_EQ(WriteWithoutLimit(stop, 0x44), TByteResult::Stopped);
    EXPECT_EQ(stop.steps, 3);
    Bytes got;
    for (Bytes chunk = peer.Read(65536, 200ms); !chunk.empty(); chunk = peer.Read(65536, 200ms)) {
        got.insert(got.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(std::count(got.begin(), got.end(), 0x44), 0);
}

TEST_F(QtSerialLinkTest, AWriteToAPortWhosePeerHasGoneFailsWithTheSystemError) {
    link.Open(Settings());
    peer.Vanish();
    try {
        Write(1);
        ADD_FAILURE() << "the byte was written";
    } catch (const TransferError& error) {
        EXPECT_EQ(std::string(error.what()), "WriteFile function failed (win error code: 5)");
    }
}

// The system's error number of the failed open, and on a second line what it means.
TEST_F(QtSerialLinkTest, OpenFailuresNameTheSystemErrorAndWhatToDo) {
    TTempDir dir;
    WriteBytes(dir.Path("plain"), {1, 2, 3});
    link.RememberListedPorts({dir.Path("ttyUNPLUGGED")});
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.Path("ttyMISSING"), "Unable to open com port (win error code: 2)\nThere is no port " +
                                     dir.Path("ttyMISSING") + "."},
        {dir.Path("ttyUNPLUGGED"),
         "Unable to open com port (win error code: 2)\nThe adapter is gone: it was unplugged, "
         "or a service (brltty, ModemManager) took it."},
        {dir.Path("plain"), "Unable to open com port (win error code: 25)"},
    };
    for (const auto& c : cases) {
        try {
            link.Open({c.path, 19200, 4096});
            ADD_FAILURE() << c.path << " opened";
        } catch (const TransferError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_F(QtSerialLinkTest, APortHeldByAnotherLinkIsRefusedNamingTheHolder) {
    TQtSerialLink holder;
    holder.Open(Settings());
    try {
        link.Open(Settings());
        ADD_FAILURE() << "a held port opened";
    } catch (const TransferError& error) {
        // This test's process holds it, through the holder and the peer.
        EXPECT_EQ(std::string(error.what()),
                  "Unable to open com port (win error code: 16)\nAnother program is using " +
                      peer.PortPath() + ": serial_tests (process " + std::to_string(getpid()) +
                      ").");
    }
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(holder.IsOpen());
}

TEST_F(QtSerialLinkTest, ClosedLinkRefusesReadsAndWrites) {
    std::uint8_t byte = 0;
    EXPECT_THROW(Write(1), TransferError);
    EXPECT_THROW(link.Read(&byte, 1), TransferError);
    link.Close();  // closing a closed link does nothing
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(QtSerialLinkTest, APeerThatVanishesFailsTheWaitAndClosesThePort) {
    link.Open(Settings());
    peer.Write({1, 2, 3});
    ASSERT_TRUE(link.AwaitInput(5s));
    peer.Vanish();
    // Bytes taken in before the failure are still read first.
    ReadUntil(3);
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
    try {
        link.AwaitInput(5s);
        ADD_FAILURE() << "the wait did not fail";
    } catch (const TransferError& error) {
        EXPECT_EQ(std::string(error.what()), "ReadFile function failed (win error code: 5)");
    }
    EXPECT_FALSE(link.IsOpen());
    std::uint8_t byte = 0;
    EXPECT_THROW(Write(byte), TransferError);
}

}  // namespace
