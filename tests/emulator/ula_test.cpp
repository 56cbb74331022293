// The machine's ULA side, on code placed in its ROM page: when the EAR bit is read against
// the tape's edges, contended memory and I/O, the frame's interrupt, the 128K's paging.
#include <gtest/gtest.h>

#include <vector>

#include "spectrum_machine.h"

namespace {

// A tape input whose level changes at chosen T-states, keeping the times it was read at.
class TEdgesAt final : public ITapeInput {
  public:
    explicit TEdgesAt(std::vector<std::uint64_t> edges) : edges_(std::move(edges)) {}
    std::vector<std::uint64_t> reads;

    bool Read(std::uint64_t tstate) override {
        reads.push_back(tstate);
        return LevelAt(tstate);
    }
    TSteadyLevel SteadyFrom(std::uint64_t tstate) override {
        TSteadyLevel steady{LevelAt(tstate), kNever};
        for (std::uint64_t edge : edges_) {
            if (edge > tstate) {
                steady.until = edge;
                break;
            }
        }
        return steady;
    }
    void PolledUntil(std::uint64_t, unsigned) override {}

  private:
    bool LevelAt(std::uint64_t tstate) const {
        bool level = false;
        for (std::uint64_t edge : edges_) level ^= edge <= tstate;
        return level;
    }
    std::vector<std::uint64_t> edges_;
};

std::vector<TMemoryBank> RomWith(std::initializer_list<std::uint8_t> code, int pages = 1) {
    std::vector<TMemoryBank> roms(static_cast<std::size_t>(pages));
    for (TMemoryBank& rom : roms) {
        rom.fill(0);  // NOPs
        std::copy(code.begin(), code.end(), rom.begin());
    }
    return roms;
}

constexpr std::uint8_t kDi = 0xF3, kEi = 0xFB, kHalt = 0x76, kJr = 0x18;

TEST(Ula, EarBitIsTheLevelAtTheReadsOwnTState) {
    // IN A,(0xFE) from 0 with A = 0: uncontended, the port asked for at the IN's 8th
    // T-state. LD (0x8000),A keeps each answer.
    // DI 4, XOR A 4: the first IN starts at 8 and reads at 16; the second at 8+11+13+4+8.
    for (const auto& [edge, first, second] : std::vector<std::tuple<std::uint64_t, bool, bool>>{
             {16, true, true}, {17, false, true}, {44, false, true}, {45, false, false}}) {
        TSpectrumMachine m(TMachineModel::Spectrum48K,
                           RomWith({kDi, 0xAF, 0xDB, 0xFE, 0x32, 0x00, 0x80, 0xAF, 0xDB, 0xFE, 0x32,
                                    0x01, 0x80, kJr, 0xFE}));
        TEdgesAt tape({edge});
        m.AttachTape(&tape);
        m.RunUntil(200);
        ASSERT_EQ(tape.reads, (std::vector<std::uint64_t>{16, 44})) << "edge at " << edge;
        EXPECT_EQ((m.Peek(0x8000) & 0x40) != 0, first) << "edge at " << edge;
        EXPECT_EQ((m.Peek(0x8001) & 0x40) != 0, second) << "edge at " << edge;
        EXPECT_EQ(m.Peek(0x8000) & 0x1F, 0x1F) << "no key is down";
    }
}

TEST(Ula, KeysReachTheHalfRowsTheAddressSelects) {
    // LD A,0xBF; IN A,(0xFE); LD (0x8000),A; LD A,0x7F; IN A,(0xFE); LD (0x8001),A
    TSpectrumMachine m(TMachineModel::Spectrum48K,
                       RomWith({kDi, 0x3E, 0xBF, 0xDB, 0xFE, 0x32, 0x00, 0x80, 0x3E, 0x7F, 0xDB,
                                0xFE, 0x32, 0x01, 0x80, kJr, 0xFE}));
    m.SetKey(6, 0, true);  // Enter
    m.RunUntil(200);
    EXPECT_EQ(m.Peek(0x8000) & 0x1F, 0x1E);
    EXPECT_EQ(m.Peek(0x8001) & 0x1F, 0x1F);
}

TEST(Ula, ContentionHoldsBackAccessesToTheScreensMemoryDuringItsLines) {
    struct TCase {
        TMachineModel machine;
        std::uint32_t frameTState;
        std::uint32_t delay;
    };
    for (const TCase& c : std::vector<TCase>{{TMachineModel::Spectrum48K, 14334, 0},
                                             {TMachineModel::Spectrum48K, 14335, 6},
                                             {TMachineModel::Spectrum48K, 14340, 1},
                                             {TMachineModel::Spectrum48K, 14341, 0},
                                             {TMachineModel::Spectrum48K, 14335 + 128, 0},
                                             {TMachineModel::Spectrum48K, 14335 + 224, 6},
                                             {TMachineModel::Spectrum48K, 14335 + 192 * 224, 0},
                                             {TMachineModel::Spectrum128K, 14360, 0},
                                             {TMachineModel::Spectrum128K, 14361, 6},
                                             {TMachineModel::Spectrum128K, 14361 + 228, 6}}) {
        EXPECT_EQ(ContentionDelay(TimingOf(c.machine), c.frameTState), c.delay) << c.frameTState;
    }
    // A run of LD A,(0x4000) from the ROM across the start of the screen's first line takes
    // longer than the same run reading 0x8000.
    auto timeOf = [](std::uint8_t high) {
        std::vector<std::uint8_t> code{kDi};
        for (int i = 0; i < 5000; ++i) {
            code.insert(code.end(), {0x3A, 0x00, high});
        }
        std::vector<TMemoryBank> rom(1);
        rom[0].fill(0);
        std::copy(code.begin(), code.end(), rom[0].begin());
        TSpectrumMachine m(TMachineModel::Spectrum48K, rom);
        std::uint64_t t = 0;
        while (m.Registers().pc < code.size()) {
            m.RunUntil(++t);
            t = m.Now();
        }
        return m.Now();
    };
    const std::uint64_t plain = timeOf(0x80);
    EXPECT_EQ(plain, 4 + 5000 * 13);
    EXPECT_GT(timeOf(0x40), plain);
}

TEST(Ula, TheInterruptComesAtTheFramesStart) {
    // IM 1, NOPs past the first frame's interrupt, EI, HALT; the handler at 0x38 reads the
    // port: the next frame's interrupt is taken at its first T-state (the HALT's NOPs end
    // there) and takes 13.
    std::vector<TMemoryBank> rom = RomWith({0xED, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, kEi, kHalt});
    rom[0][0x38] = 0xDB;
    rom[0][0x39] = 0xFE;
    rom[0][0x3A] = kDi;
    rom[0][0x3B] = kHalt;
    TSpectrumMachine m(TMachineModel::Spectrum48K, rom);
    TEdgesAt tape({});
    m.AttachTape(&tape);
    m.RunUntil(2 * 69888);
    ASSERT_EQ(tape.reads.size(), 1u);
    EXPECT_EQ(tape.reads[0], 69888u + 13 + 8);
    EXPECT_TRUE(m.Registers().halted);
}

TEST(Ula, Port7ffdPagesRamRomAndScreenUntilLocked) {
    // OUT (0x7FFD),A with A = 0x13 (bank 3, ROM 1), then A = 0x26 (bank 6, locked), then
    // A = 0x01, which the lock refuses.
    std::vector<TMemoryBank> roms =
        RomWith({kDi, 0x01, 0xFD, 0x7F, 0x3E, 0x13, 0xED, 0x79, kHalt, 0x3E, 0x26, 0xED, 0x79,
                 kHalt, 0x3E, 0x01, 0xED, 0x79, kHalt},
                2);
    roms[1][0x3FFF] = 0xAA;
    TSpectrumMachine m(TMachineModel::Spectrum128K, roms);
    m.Poke(0xC000, 0x10);  // bank 0
    m.RunUntil(40);        // the first OUT done, the HALT reached
    EXPECT_EQ(m.Peek(0x3FFF), 0xAA) << "ROM 1 paged";
    EXPECT_EQ(m.Peek(0xC000), 0) << "bank 3 paged";
    m.Poke(0xC000, 0x33);
    TZ80Registers r = m.Registers();
    r.pc = 9;
    m.SetRegisters(r);
    m.RunUntil(m.Now() + 30);
    EXPECT_EQ(m.Peek(0xC000), 0) << "bank 6 paged";
    r = m.Registers();
    r.pc = 14;
    m.SetRegisters(r);
    m.RunUntil(m.Now() + 30);
    EXPECT_EQ(m.Peek(0xC000), 0) << "still bank 6";
    const TMachineSnapshot snapshot = m.Snapshot();
    EXPECT_EQ(snapshot.pagingPort, 0x26);
    EXPECT_EQ(snapshot.banks[0][0], 0x10);
    EXPECT_EQ(snapshot.banks[3][0], 0x33);
    EXPECT_EQ(snapshot.TopBank(), 6);
}

TEST(Ula, TheAyRegistersWrittenAreKept) {
    // LD BC,0xFFFD; LD A,7; OUT (C),A; LD B,0xBF; LD A,0x38; OUT (C),A
    TSpectrumMachine m(TMachineModel::Spectrum128K,
                       RomWith({kDi, 0x01, 0xFD, 0xFF, 0x3E, 0x07, 0xED, 0x79, 0x06, 0xBF, 0x3E,
                                0x38, 0xED, 0x79, kHalt},
                               2));
    m.RunUntil(100);
    const TMachineSnapshot snapshot = m.Snapshot();
    EXPECT_EQ(snapshot.soundRegisters[7], 0x38);
    EXPECT_EQ(snapshot.soundRegisterSelected, 7);
}

}  // namespace
