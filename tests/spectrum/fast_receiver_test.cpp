// The Spectrum's fast receiver on libz80ex, its line fed bit by bit at exact T-states, talking
// to the PC's side of the fast send through a port that runs the Z80 while the PC waits for
// an answer. Whatever the speeds, the clocks and the adapter do, every block must arrive or
// be sent again, and none may be taken wrong.
#include "spectrum/fast_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <set>

#include "cancel_token.h"
#include "fast_send.h"
#include "z80_port.h"

namespace {

namespace receiver = spectrum::fast_receiver;

constexpr std::uint16_t kReturn = 0x7000;
constexpr std::uint16_t kDestination = 0xA000;
constexpr std::size_t kStreamLength = 2 * receiver::kBlock_size + 452;
constexpr std::uint8_t kUntouched = 0xA5;

// Runs of every kind a bit reader can trip on, between pseudo-random bytes.
std::vector<std::uint8_t> Stream() {
    std::vector<std::uint8_t> bytes(kStreamLength);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        const std::uint8_t runs[] = {0x00, 0xFF, 0x55, 0xAA, 0x80, 0x01};
        bytes[i] = (i / 64) % 2 == 0 ? static_cast<std::uint8_t>(seed >> 16) : runs[(i / 64) % 6];
    }
    return bytes;
}

struct TFastCase {
    const char* name;
    int baud;
    double clockFactor;
    int bytesAfterCtsFalls;
    std::set<std::size_t> dropped, flipped;
    std::multiset<std::size_t> doubled;
    std::set<std::size_t> lostAnswers;
    // What must happen: the resends the faults cost, and the bytes the adapter sends after
    // CTS falls; or, for a line the receiver cannot follow, that the fast path is given up.
    unsigned resends;
    std::size_t afterCtsFalls;
    bool fallsBack;
    // Blocks the Spectrum has that the PC does not know of, when it falls back.
    std::size_t spectrumAhead = 0;
};

void PrintTo(const TFastCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::size_t kSecondFrame = receiver::kBlock_size + 2;
constexpr std::size_t kLastOfFirst = kSecondFrame - 1;
constexpr std::size_t kLastOfSecond = 2 * kSecondFrame - 1;

const TFastCase kCases[] = {
    {"At38400", 38400, 1.0, 0, {}, {}, {}, {}, 0, 0, false},
    {"At38400PcOnePercentFast", 38400, 1.01, 1, {}, {}, {}, {}, 0, 0, false},
    {"At38400PcOnePercentSlow", 38400, 0.99, 3, {}, {}, {}, {}, 0, 0, false},
    {"At57600", 57600, 1.0, 0, {}, {}, {}, {}, 0, 0, false},
    {"At57600PcOnePercentFast", 57600, 1.01, 2, {}, {}, {}, {}, 0, 0, false},
    {"At57600PcOnePercentSlow", 57600, 0.99, 3, {}, {}, {}, {}, 0, 0, false},
    {"At57600PcThreePercentFast", 57600, 1.03, 0, {}, {}, {}, {}, 0, 0, false},
    {"At57600PcThreePercentSlow", 57600, 0.97, 0, {}, {}, {}, {}, 0, 0, false},
    {"At57600ABitSpoiltInTwoBlocks",
     57600,
     1.01,
     3,
     {},
     {5, kSecondFrame + 1000},
     {},
     {},
     2,
     0,
     false},
    {"At57600ACheckByteSpoilt", 57600, 0.99, 1, {}, {receiver::kBlock_size}, {}, {}, 1, 0, false},
    {"At57600AByteLostThenSpoilt",
     57600,
     1.0,
     3,
     {700},
     {kSecondFrame - 1 + 3},
     {},
     {},
     2,
     0,
     false},
    {"At38400AByteLost", 38400, 0.99, 2, {kSecondFrame + 1}, {}, {}, {}, 1, 0, false},
    // Bytes too many after a good block come after CTS has fallen, and are not taken. An
    // adapter that stops at once sends them when CTS rises again, before the PC can drop
    // them: they spoil the next block, which goes again.
    {"At57600OneByteAfterCtsFalls", 57600, 1.01, 1, {}, {}, {kLastOfFirst}, {}, 0, 1, false},
    {"At38400TwoBytesAfterCtsFalls",
     38400,
     0.99,
     2,
     {},
     {},
     {kLastOfFirst, kLastOfFirst},
     {},
     0,
     2,
     false},
    {"At57600ThreeBytesAfterCtsFalls",
     57600,
     0.99,
     3,
     {},
     {},
     {kLastOfSecond, kLastOfSecond, kLastOfSecond},
     {},
     0,
     3,
     false},
    {"At57600AdapterStopsAtOnce",
     57600,
     1.0,
     0,
     {},
     {},
     {kLastOfFirst, kLastOfFirst},
     {},
     1,
     0,
     false},
    // A byte too many inside a block: refused, and the rest of it taken in before the next try.
    {"At57600AByteTooManyInsideABlock", 57600, 1.0, 3, {}, {}, {300}, {}, 1, 0, false},
    // An ACK lost: the block sent again is refused as the wrong one, never taken for the
    // next; the PC gives up there, the Spectrum a block further on.
    {"At57600AnAckLost", 57600, 1.0, 2, {}, {}, {}, {0, 1}, 0, 0, true, receiver::kBlock_size},
    {"At57600PcSixPercentSlow", 57600, 0.94, 3, {}, {}, {}, {}, 0, 0, true},
};

class FastReceiver : public testing::TestWithParam<TFastCase> {};

TEST_P(FastReceiver, EveryBlockArrivesOrIsSentAgainAndNoneIsTakenWrong) {
    const TFastCase& c = GetParam();
    TZ80Machine machine;
    std::fill(machine.memory.begin(), machine.memory.end(), kUntouched);
    // The program starts with the 57600 entry.
    machine.Load(receiver::kStream_57600, receiver::kCode);
    machine.Set(regSP, 0x7F00);
    machine.Set(regIY, 0x5C3A);
    machine.Push(kReturn);
    machine.Set(regPC, c.baud == 57600 ? receiver::kStream_57600 : receiver::kStream_38400);
    machine.Set(regHL, kDestination);
    machine.Set(regDE, kStreamLength);
    TZ80Port port(machine, kReturn, {c.baud, c.clockFactor, c.bytesAfterCtsFalls, 2});
    port.dropped = c.dropped;
    port.flipped = c.flipped;
    port.doubled = c.doubled;
    port.lostAnswers = c.lostAnswers;

    const std::vector<std::uint8_t> stream = Stream();
    TCancelToken uninterrupted;
    const TFastSendOutcome outcome = SendFast(port, stream, c.baud, uninterrupted);

    // The Spectrum ends where the PC does: all in, or the place the ROM's pace goes on from.
    while (!port.returned) {
        ASSERT_TRUE(machine.RunUntil(kReturn, TZ80Port::kAnswerWithin))
            << "the receiver never returned";
        port.returned = true;
    }
    EXPECT_EQ(outcome.fellBack, c.fallsBack);
    EXPECT_EQ((machine.Get(regAF) & 0x40) == 0, c.fallsBack) << "Z flag on return";
    const std::size_t taken = outcome.bytesTaken + c.spectrumAhead;
    EXPECT_EQ(machine.Get(regHL), kDestination + taken);
    EXPECT_EQ(machine.Get(regDE), kStreamLength - taken);
    EXPECT_EQ(machine.Get(regIY), 0x5C3A);
    if (!c.fallsBack) {
        EXPECT_EQ(outcome.bytesTaken, kStreamLength);
        EXPECT_EQ(outcome.resends, c.resends);
        EXPECT_EQ(port.SentAfterCtsFell(), c.afterCtsFalls);
    }
    EXPECT_FALSE(port.FramingError());
    EXPECT_EQ(port.ContendedReads(), 0u);
    for (std::size_t i = 0; i < taken; ++i) {
        ASSERT_EQ(machine.memory[kDestination + i], stream[i]) << "byte " << i;
    }
    for (unsigned a = kDestination + kStreamLength; a < 0x10000; ++a) {
        ASSERT_EQ(machine.memory[a], kUntouched) << "written beyond the stream at " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(LineTimings, FastReceiver, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
