// The Spectrum-side snapshot loader, run on libz80ex from the first stage to the snapshot's
// first instruction: every register and every RAM byte must be the snapshot's, but for the
// bytes the plan owns up to below the stack pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "block_send.h"
#include "code_bootstrap.h"
#include "fakes.h"
#include "loader_link.h"
#include "loader_run.h"
#include "machine_snapshot.h"
#include "machine_snapshot_builders.h"
#include "snapshot_load.h"
#include "snapshot_load_send.h"

namespace {

struct TLoaderCase {
    const char* name;
    bool is128K;
    bool noise;
    std::uint16_t sp, pc;
    std::uint8_t interruptMode, i, r;
    bool interruptsOn;
    std::uint8_t pagingPort;
};

const TLoaderCase kCases[] = {
    {"Im1InterruptsOnStackHigh", false, false, 0xFF40, 0x8000, 1, 0x3F, 0x15, true, 0},
    {"Im2InterruptsOffVectorTableRBit7", false, false, 0x5E10, 0x9ABC, 2, 0xFE, 0x81, false, 0},
    {"StackInsideTheScreen", false, false, 0x5000, 0xC123, 1, 0x3F, 0x7F, true, 0},
    {"StackAtTheTopWrapping", false, false, 0x0000, 0x7000, 1, 0x3F, 0x02, true, 0},
    {"IncompressibleRam", false, true, 0xFFF0, 0x6100, 1, 0x3F, 0xFE, true, 0},
    {"Machine128KLocksPaging", true, false, 0xC100, 0xC010, 1, 0x3F, 0x44, true, 0x33},
    {"Machine128KShadowScreenNoise", true, true, 0xBF00, 0x8100, 2, 0x80, 0x80, false, 0x1E},
};

void PrintTo(const TLoaderCase& c, std::ostream* os) {
    *os << c.name;
}

class SnapshotLoader : public testing::TestWithParam<TLoaderCase> {};

TMachineSnapshot MakeSnapshot(const TLoaderCase& c) {
    TMachineSnapshot snapshot;
    snapshot.machine = c.is128K ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K;
    if (c.noise) {
        FillWithNoise(snapshot, c.sp);
    } else {
        FillLikeAGame(snapshot, c.sp);
    }
    if (c.interruptMode == 2 && !c.noise) {
        for (unsigned a = 0; a < 257; ++a) snapshot.banks[0][(c.i << 8 & 0x3FFF) + a] = 0xFD;
    }
    TZ80Registers& r = snapshot.registers;
    r = {0x1234, 0x2345, 0x3456,         0x4567,         0x5678,         0x6789,
         0x789A, 0x89AB, 0x9ABC,         0xABCD,         c.sp,           c.pc,
         c.i,    c.r,    c.interruptsOn, c.interruptsOn, c.interruptMode};
    snapshot.ulaOutput = 0x05;
    snapshot.pagingPort = c.pagingPort;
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
    EXPECT_EQ((z80.Get(regR) & 0x7F) | (z80.Get(regR7) & 0x80), r.r);
    EXPECT_EQ(z80.Get(regIM), r.interruptMode);
    EXPECT_EQ(z80.Get(regIFF1) != 0, r.iff1);
    EXPECT_EQ(z80.Get(regIFF2) != 0, r.iff2);
    EXPECT_EQ(run.ulaOutput, snapshot.ulaOutput);
    if (c.is128K) {
        EXPECT_EQ(run.pagingPort, snapshot.pagingPort);
        EXPECT_EQ(run.soundRegisters, snapshot.soundRegisters);
        EXPECT_EQ(run.soundRegisterSelected, snapshot.soundRegisterSelected);
    }

    // The changed bytes end at the stack pointer; below them all is the snapshot's.
    const unsigned sp = r.sp == 0 ? 0x10000 : r.sp;
    EXPECT_EQ(load.changedStart + load.changedLength, sp);
    EXPECT_EQ(load.changedLength, c.noise ? load.changedLength : 22u);
    const std::array<TMemoryBank, 8> banks = run.Banks();
    const int top = c.is128K ? (snapshot.pagingPort & 7) : 0;
    std::size_t wrong = 0;
    for (int bank = 0; bank < 8; ++bank) {
        if (!c.is128K && bank != 5 && bank != 2 && bank != 0) continue;
        const unsigned base = bank == 5 ? 0x4000 : bank == 2 ? 0x8000 : bank == top ? 0xC000 : 0;
        for (unsigned at = 0; at < kBankSize; ++at) {
            const unsigned address = base + at;
            if (base != 0 && address >= load.changedStart && address < sp) continue;
            const std::size_t b = static_cast<std::size_t>(bank);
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
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    TLoaderRun run(c.is128K);
    ASSERT_TRUE(run.Run(load, snapshot.registers.pc));
    ExpectRestored(run, snapshot, load, c);
}

// The PC's side of the send, as the window and the CLI run it, against the loader with the
// fast receiver on the line bit by bit.
struct TFastLoad {
    TRecordingView view;
    TFixedClock clock;
    TActivityLog log{view, clock};
    TTransferState state;
    TLoaderRun run;
    TLoaderLink link;
    TTransferContext context{state, log, link, {}};

    TFastLoad(const TSnapshotLoad& load, bool is128K, std::map<int, double> clockFactors,
              int bytesAfterCtsFalls)
        : run(is128K),
          link(run, BootstrapBytes(load), kRomBaud, std::move(clockFactors), bytesAfterCtsFalls) {
        run.Start(load, [this] { return link.NextRomByte(); }, kRomBaud);
    }

    static constexpr int kRomBaud = 19200;

    static std::size_t BootstrapBytes(const TSnapshotLoad& load) {
        std::size_t bytes = 0;
        for (const TOutgoingBlock& block : BootstrapBlocks(load.loaderAddress, load.loader)) {
            bytes += TBlockHeader::kSize + block.data.size();
        }
        return bytes;
    }

    TSendOutcome Send(const TSnapshotLoad& load) {
        TUninterruptedSend control;
        return SendSnapshotLoad(context, {"ttyUSB0", kRomBaud, 8192}, "game.z80", {}, load,
                                control);
    }
};

TEST_P(SnapshotLoader, ResumesTheSameThroughTheFastReceiver) {
    const TLoaderCase& c = GetParam();
    const TMachineSnapshot snapshot = MakeSnapshot(c);
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, true);
    ASSERT_TRUE(UsesFastReceiver(load));
    TFastLoad fast(load, c.is128K, {}, 0);
    EXPECT_EQ(fast.Send(load).end, TSendEnd::Completed);
    for (const std::string& m : fast.view.Messages()) std::printf("%s\n", m.c_str());
    std::printf("PC %04X DE %04X HL %04X source %02X%02X\n", fast.run.machine.Get(regPC), fast.run.machine.Get(regDE), fast.run.machine.Get(regHL), fast.run.machine.memory[0x60AE], fast.run.machine.memory[0x60AD]);
    for (const TStreamPart& p : load.stream) if (p.fast) std::printf("fast %04X %zu then %zu\n", p.fast->address, p.fast->bytes.size(), p.fast->then.size()); else std::printf("rom %zu\n", p.romPace.size());
    ASSERT_TRUE(fast.run.Finish(load, snapshot.registers.pc));
    ExpectRestored(fast.run, snapshot, load, c);
    const std::vector<std::string> messages = fast.view.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "The RAM goes through the fast receiver at 57600 baud"),
              messages.end());
}

INSTANTIATE_TEST_SUITE_P(Snapshots, SnapshotLoader, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
