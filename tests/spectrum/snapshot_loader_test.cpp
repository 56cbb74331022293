// The Spectrum-side snapshot loader, run on libz80ex from the first stage to the snapshot's
// first instruction: every register and every RAM byte must be the snapshot's, but for the
// bytes the plan owns up to below the stack pointer.
#include "spectrum/snapshot_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "linked_load.h"
#include "loader_run.h"
#include "machine_snapshot.h"
#include "machine_snapshot_builders.h"
#include "snapshot_load.h"
#include "spectrum/fast_receiver.h"

namespace {

// One snapshot to load: 48K or 128K, noise-filled or game-like RAM, and the stack pointer, program
// counter, interrupt state and paging port it resumes with.
struct TLoaderCase {
    const char* name;
    bool is128K;
    bool noise;
    std::uint16_t sp, pc;
    std::uint8_t interruptMode, i, r;
    bool interruptsOn;
    std::uint8_t pagingPort;
};

// The low three bits of a paging port pick the bank at 0xC000. 0x33 also sets bit 5, which locks
// the 128K's paging; 0x1E sets bit 3, the shadow screen. SP 0 makes the stack wrap from the top of
// memory.
const TLoaderCase kCases[] = {
    {"Im1InterruptsOnStackHigh", false, false, 0xFF40, 0x8000, 1, 0x3F, 0x15, true, 0},
    {"Im2InterruptsOffVectorTableRBit7", false, false, 0x5E10, 0x9ABC, 2, 0xFE, 0x81, false, 0},
    {"StackInsideTheScreen", false, false, 0x5000, 0xC123, 1, 0x3F, 0x7F, true, 0},
    {"StackAtTheTopWrapping", false, false, 0x0000, 0x7000, 1, 0x3F, 0x02, true, 0},
    {"IncompressibleRam", false, true, 0xFFF0, 0x6100, 1, 0x3F, 0xFE, true, 0},
    {"Machine128KLocksPaging", true, false, 0xC100, 0xC010, 1, 0x3F, 0x44, true, 0x33},
    {"Machine128KShadowScreenNoise", true, true, 0xBF00, 0x8100, 2, 0x80, 0x80, false, 0x1E},
    {"Machine128KNoRunStackInPagedBank", true, true, 0xE000, 0x9000, 1, 0x3F, 0x11, true, 0x16},
};

void PrintTo(const TLoaderCase& c, std::ostream* os) {
    *os << c.name;
}

class SnapshotLoader : public testing::TestWithParam<TLoaderCase> {};

// The RAM is filled around c.sp in one of two ways, then the registers, the ULA output and the
// sound chip are set.
TMachineSnapshot MakeSnapshot(const TLoaderCase& c) {
    TMachineSnapshot snapshot;
    snapshot.machine = c.is128K ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K;
    if (c.noise) {
        FillWithNoise(snapshot, c.sp);
    } else {
        FillLikeAGame(snapshot, c.sp);
    }
    // For IM 2 the vector table must hold: I = 0xFE gives offset 0x3E00 in bank 0, which sits at
    // 0xC000, so 0xFE00 to 0xFF00 all hold 0xFD. The 257 bytes cover the two bytes of the vector
    // at any bus value.
    if (c.interruptMode == 2 && !c.noise) {
        for (unsigned a = 0; a < 257; ++a) snapshot.banks[0][(c.i << 8 & 0x3FFF) + a] = 0xFD;
    }
    TZ80Registers& r = snapshot.registers;
    // Every register pair holds a different value, so any two swapped or left untouched show up.
    r = {0x1234, 0x2345, 0x3456,         0x4567,         0x5678,         0x6789,
         0x789A, 0x89AB, 0x9ABC,         0xABCD,         c.sp,           c.pc,
         c.i,    c.r,    c.interruptsOn, c.interruptsOn, c.interruptMode};
    snapshot.ulaOutput = 0x05;
    snapshot.pagingPort = c.pagingPort;
    // The values 0, 11, 22 and so on up to 165 give each sound register its own value.
    for (std::uint8_t n = 0; n < 16; ++n)
        snapshot.soundRegisters[n] = static_cast<std::uint8_t>(n * 11);
    snapshot.soundRegisterSelected = 7;
    return snapshot;
}

// Every register and every RAM byte of the snapshot, but for the bytes the plan owns up to
// below the stack pointer.
void ExpectRestored(TLoaderRun& run, const TMachineSnapshot& snapshot, const TSnapshotLoad& load,
                    const TLoaderCase& c) {
    const TZ80Registers& r = snapshot.registers;
    TZ80Machine& z80 = run.machine;
    EXPECT_EQ(z80.Get(regAF), r.af);
    EXPECT_EQ(z80.Get(regBC), r.bc);
    EXPECT_EQ(z80.Get(regDE), r.de);
    EXPECT_EQ(z80.Get(regHL), r.hl);
    EXPECT_EQ(z80.Get(regAF_), r.afAlt);
    EXPECT_EQ(z80.Get(regBC_), r.bcAlt);
    EXPECT_EQ(z80.Get(regDE_), r.deAlt);
    EXPECT_EQ(z80.Get(regHL_), r.hlAlt);
    EXPECT_EQ(z80.Get(regIX), r.ix);
    EXPECT_EQ(z80.Get(regIY), r.iy);
    EXPECT_EQ(z80.Get(regSP), r.sp);
    EXPECT_EQ(z80.Get(regI), r.i);
    // libz80ex keeps bit 7 of R apart in regR7, so R is put back together before the comparison.
    EXPECT_EQ((z80.Get(regR) & 0x7F) | (z80.Get(regR7) & 0x80), r.r);
    EXPECT_EQ(z80.Get(regIM), r.interruptMode);
    EXPECT_EQ(z80.Get(regIFF1) != 0, r.iff1);
    EXPECT_EQ(z80.Get(regIFF2) != 0, r.iff2);
    EXPECT_EQ(run.ulaOutput, snapshot.ulaOutput);
    // Paging and the sound chip exist only on a 128K.
    if (c.is128K) {
        EXPECT_EQ(run.pagingPort, snapshot.pagingPort);
        EXPECT_EQ(run.soundRegisters, snapshot.soundRegisters);
        EXPECT_EQ(run.soundRegisterSelected, snapshot.soundRegisterSelected);
    }

    // The changed bytes end at the stack pointer; below them all is the snapshot's.
    const unsigned sp = r.sp == 0 ? 0x10000 : r.sp;
    EXPECT_EQ(load.changedStart + load.changedLength, sp);
    // For noise-filled RAM the length is compared with itself; only the game-like fills pin it at
    // 22 bytes.
    EXPECT_EQ(load.changedLength, c.noise ? load.changedLength : 22u);
    const std::array<TMemoryBank, 8> banks = run.Banks();
    // The bank at 0xC000, from the paging port's low three bits: 0x33 gives bank 3. On a 48K, bank
    // 0 plays that part.
    const int top = c.is128K ? (snapshot.pagingPort & 7) : 0;
    std::size_t wrong = 0;
    for (int bank = 0; bank < 8; ++bank) {
        // A 48K has only banks 5, 2 and 0.
        if (!c.is128K && bank != 5 && bank != 2 && bank != 0) continue;
        // Banks not paged in get base 0, so the skip below never applies and they are compared in
        // full.
        const unsigned base = bank == 5 ? 0x4000 : bank == 2 ? 0x8000 : bank == top ? 0xC000 : 0;
        for (unsigned at = 0; at < kBankSize; ++at) {
            const unsigned address = base + at;
            if (base != 0 && address >= load.changedStart && address < sp) continue;
            const std::size_t b = static_cast<std::size_t>(bank);
            // Only the first five wrong bytes are reported, but every one is counted.
            if (banks[b][at] != snapshot.banks[b][at] && wrong++ < 5) {
                ADD_FAILURE() << "bank " << bank << " byte " << at << " is " << int(banks[b][at])
                              << ", not " << int(snapshot.banks[b][at]);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_P(SnapshotLoader, ResumesWithEveryRegisterAndByteOfTheSnapshot) {
    const TLoaderCase& c = GetParam();
    const TMachineSnapshot snapshot = MakeSnapshot(c);
    // Planned without the fast receiver; the test below passes true and asserts that the plan uses
    // it.
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    TLoaderRun run(c.is128K);
    ASSERT_TRUE(run.Run(load, snapshot.registers.pc));
    ExpectRestored(run, snapshot, load, c);
}

TEST_P(SnapshotLoader, ResumesTheSameThroughTheFastReceiver) {
    const TLoaderCase& c = GetParam();
    const TMachineSnapshot snapshot = MakeSnapshot(c);
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, true);
    // TLinkedLoad connects the PC's send to the Spectrum run, so the whole stream goes through the
    // modelled line.
    ASSERT_TRUE(UsesFastReceiver(load));
    TLinkedLoad fast(load, c.is128K);
    EXPECT_EQ(fast.Send().end, TSendEnd::Completed);
    ASSERT_TRUE(fast.run.Finish(load, snapshot.registers.pc));
    ExpectRestored(fast.run, snapshot, load, c);
    const std::vector<std::string> messages = fast.view.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "The RAM goes through the fast receiver at 57600 baud"),
              messages.end());
}

// A 48K snapshot on a 128K in 128 BASIC: bank 0 at 0xC000, the 48K ROM, paging locked as
// in 48 BASIC, so that the program finds a 48K.
TEST(SnapshotLoaderMachines, A48KSnapshotRunsOnA128KInItsLocked48KMode) {
    // The first case is a 48K snapshot.
    const TLoaderCase& c = kCases[0];
    const TMachineSnapshot snapshot = MakeSnapshot(c);
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    TLoaderRun run(true);
    // Bank 7 is left at 0xC000, so the loader must page bank 0 in itself.
    run.Page(0x17);  // 128 BASIC may have left any bank at 0xC000
    ASSERT_TRUE(run.Run(load, snapshot.registers.pc));
    ExpectRestored(run, snapshot, load, c);
    // 0x30 is bank 0, bit 4 for the 48K ROM and bit 5 for the lock.
    EXPECT_EQ(run.pagingPort, 0x30);
    // The Spectrum answers nothing but kREADY.
    EXPECT_EQ(run.sent, std::vector<std::uint8_t>{spectrum::snapshot_loader::kREADY});
}

// A 128K snapshot on a Spectrum that cannot page: the first stage prints why and tells the
// PC before it writes any RAM, and goes back to BASIC; the PC's send fails with its words.
struct TWrongMachineCase {
    const char* name;
    bool is128K;
    bool pagingLocked;
};

void PrintTo(const TWrongMachineCase& c, std::ostream* os) {
    *os << c.name;
}

class SnapshotLoaderWrongMachine : public testing::TestWithParam<TWrongMachineCase> {};

TEST_P(SnapshotLoaderWrongMachine, RefusesA128KSnapshotAndLeavesBasicAsItWas) {
    const TWrongMachineCase& c = GetParam();
    // The sixth case is a 128K snapshot.
    const TMachineSnapshot snapshot = MakeSnapshot(kCases[5]);
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    TLinkedLoad linked(load, c.is128K, {}, 0, c.pagingLocked);
    // Without frame interrupts, no byte changes between the two bank copies except by the loader's
    // doing.
    linked.run.machine.interruptPeriod = 0;  // the frame interrupt's writes are BASIC's own
    const std::array<TMemoryBank, 8> before = linked.run.Banks();

    const TSendOutcome outcome = linked.Send();
    EXPECT_EQ(outcome.end, TSendEnd::Failed);
    const std::string why =
        "This is a 128K snapshot: this Spectrum cannot page its memory. On a 128K, use 128 "
        "BASIC.";
    EXPECT_EQ(outcome.reason, why);
    const std::vector<std::string> messages = linked.view.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Transfer Error"), messages.end());
    EXPECT_EQ(messages.back(), why);
    // The refusal comes before any of the stream is sent.
    EXPECT_EQ(linked.link.romPaceBytes, 0u) << "nothing of the stream goes";

    // The first stage must be back in BASIC within 1,000,000 T-states, with its return address
    // popped off BASIC's stack.
    ASSERT_TRUE(linked.run.machine.RunUntil(TLoaderRun::kBackInBasic, 1'000'000));
    EXPECT_EQ(linked.run.machine.Get(regSP), TLoaderRun::kBasicStack + 2);
    // The same words as the PC's, broken by carriage returns to fit the screen.
    EXPECT_EQ(linked.run.printed,
              "This is a 128K snapshot:\rthis Spectrum cannot page its\rmemory.\rOn a 128K, use "
              "128 BASIC.\r");
    const std::array<TMemoryBank, 8> after = linked.run.Banks();
    for (std::size_t bank = 0; bank < 8; ++bank) {
        for (unsigned at = 0; at < kBankSize; ++at) {
            // The stack below BASIC's holds the first stage's calls.
            const unsigned address = 0xC000 + at;
            // Only bytes from 0xFF00 up to BASIC's stack may differ.
            if (bank == 0 && address < TLoaderRun::kBasicStack && address >= 0xFF00) continue;
            ASSERT_EQ(after[bank][at], before[bank][at]) << "bank " << bank << " byte " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, SnapshotLoaderWrongMachine,
                         testing::Values(TWrongMachineCase{"Spectrum48K", false, false},
                                         TWrongMachineCase{"Spectrum128KIn48Basic", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// A line the fast receiver cannot always follow, or that loses its answers: the load falls
// back a speed at a time, and still restores the snapshot exactly. The PC's rest at the
// ROM's pace must never reach the receiver, nor its blocks the ROM's input.
enum class TLostAnswer { None, LastAckOfAStretch, FirstNak };

// One line's faults for a fast load, and the fallback messages the log must show, in order; an
// empty list means no fallback.
struct TFastLineCase {
    const char* name;
    std::map<int, double> clockFactors;  // the PC's clock at each fast speed
    int bytesAfterCtsFalls;
    TLostAnswer lost;
    std::vector<std::string> fallbacks;  // what the log says, in order
};

void PrintTo(const TFastLineCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kLostAt57600 =
    "An answer from the Spectrum was lost at 57600 baud: the rest goes at 38400 baud";
const std::string kRefusedAt57600 =
    "The Spectrum did not keep up at 57600 baud: the rest goes at 38400 baud";

// A line ten percent slow at both speeds falls back twice, ending at 19200 baud.
const TFastLineCase kFastLineCases[] = {
    {"PcOnePercentFastThreeBytesAfterCtsFalls",
     {{57600, 1.01}, {38400, 1.01}},
     3,
     TLostAnswer::None,
     {}},
    {"PcFivePercentSlowAt57600", {{57600, 0.95}}, 1, TLostAnswer::None, {kRefusedAt57600}},
    {"AdapterTenPercentSlowAtBoth",
     {{57600, 0.90}, {38400, 0.90}},
     0,
     TLostAnswer::None,
     {kLostAt57600,
      "An answer from the Spectrum was lost at 38400 baud: the rest goes at the Interface 1's "
      "pace, 19200 baud"}},
    {"TheLastAckOfAStretchLost", {}, 2, TLostAnswer::LastAckOfAStretch, {kLostAt57600}},
    {"ANakLostThenRefused", {{57600, 0.95}}, 0, TLostAnswer::FirstNak, {kLostAt57600}},
};

class FastSnapshotLine : public testing::TestWithParam<TFastLineCase> {};

TEST_P(FastSnapshotLine, FallsBackASpeedAtATimeAndStillRestoresEveryByte) {
    const TFastLineCase& c = GetParam();
    const TLoaderCase& game = kCases[0];
    const TMachineSnapshot snapshot = MakeSnapshot(game);
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, true);
    TLinkedLoad fast(load, game.is128K, c.clockFactors, c.bytesAfterCtsFalls);
    // The first answer of the fast send is lost.
    if (c.lost == TLostAnswer::FirstNak) fast.link.lostAnswers = {0};
    if (c.lost == TLostAnswer::LastAckOfAStretch) {
        const auto first = std::find_if(load.stream.begin(), load.stream.end(),
                                        [](const TStreamPart& part) { return part.fast; });
        ASSERT_NE(first, load.stream.end());
        // The blocks of a fast part of n bytes are numbered 0 to (n - 1) / kBlock_size, so the
        // last block of a part exactly two blocks long is 1; its answer is the one lost.
        fast.link.lostAnswers = {(first->fast->bytes.size() - 1) /
                                 spectrum::fast_receiver::kBlock_size};
    }
    EXPECT_EQ(fast.Send().end, TSendEnd::Completed);
    ASSERT_TRUE(fast.run.Finish(load, snapshot.registers.pc));
    ExpectRestored(fast.run, snapshot, load, game);
    std::vector<std::string> fallbacks;
    // Only the fallback messages contain ": the rest goes ".
    for (const std::string& message : fast.view.Messages()) {
        if (message.find(": the rest goes ") != std::string::npos) fallbacks.push_back(message);
    }
    EXPECT_EQ(fallbacks, c.fallbacks);
}

INSTANTIATE_TEST_SUITE_P(LineTimings, FastSnapshotLine, testing::ValuesIn(kFastLineCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Each case's name field names its test.
INSTANTIATE_TEST_SUITE_P(Snapshots, SnapshotLoader, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
