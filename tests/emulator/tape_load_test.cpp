// Tapes with loaders of their own, loaded by the real ROMs in Dazov's Spectrum: what each
// loads lands where its loader puts it, and skipping the loaders' waiting changes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "loader_tapes.h"
#include "rom_search.h"
#include "spectrum_roms.h"
#include "tape_builders.h"
#include "tape_loading.h"
#include "temp_dir.h"

namespace {

// Bytes a load must leave at an offset within one RAM bank.
struct TPlacedData {
    int bank;  // the 128K's number; a 48K's 0x4000, 0x8000, 0xC000 are banks 5, 2, 0
    std::uint16_t offset;
    Bytes data;
};

struct TTapeCase {
    std::string name;
    TMachineModel machine;
    std::function<void(TLoaderTapeBuilder&)> build;
    std::vector<TPlacedData> expected;
    // How many blocks BlocksNotLoaded must report once loading ends.
    std::size_t blocksNotLoaded;
};

struct TLoadResult {
    TMachineSnapshot snapshot;
    TLoadEnd end;
    std::size_t notLoaded;
};

// Runs TTapeLoading frame by frame until Finished, using ROMs found in the given folder.
// `accelerate` selects whether the loaders' waiting is skipped. The snapshot, end and unloaded
// count are taken after the last frame.
TLoadResult Load(const std::string& tape, TMachineModel machine, const std::string& roms,
                 bool accelerate) {
    TTapeLoadOptions options;
    options.machine = machine;
    options.roms = FindRoms(machine, {}, {roms}).pages;
    options.accelerate = accelerate;
    TTapeLoading loading(tape, options);
    while (!loading.Finished()) loading.RunFrame();
    return {loading.Snapshot(), loading.End(), loading.BlocksNotLoaded()};
}

const Bytes kScreen = SampleData(6912, 3);
const Bytes kCode = SampleData(3000, 5);
const Bytes kTurbo = SampleData(2500, 7);

std::vector<TTapeCase> Cases() {
    return {
        {"turbo block of the loader's own timing and flag",
         TMachineModel::Spectrum48K,
         [](TLoaderTapeBuilder& b) { b.TurboLoad(0x42, 0x9000, kTurbo); },
         {{2, 0x1000, kTurbo}},
         0},
        {"headerless blocks through LD-BYTES, one over the screen",
         TMachineModel::Spectrum48K,
         [](TLoaderTapeBuilder& b) {
             // 0x4000 is bank 5 at offset 0, and 0xA000 is bank 2 at offset 0xA000 - 0x8000 =
             // 0x2000.
             b.RomLoad(0xFF, 0x4000, kScreen).RomLoad(0xFF, 0xA000, kCode);
         },
         {{5, 0, kScreen}, {2, 0x2000, kCode}},
         0},
        {"a stop block the loader outwaits",
         TMachineModel::Spectrum48K,
         [](TLoaderTapeBuilder& b) {
             // TZX block 0x20 with a zero length stops the tape, so the loader must wait it out
             // before the second load.
             b.RomLoad(0xFF, 0x9000, kCode).TapeOnly({0x20, 0, 0});
             b.Wait(2).RomLoad(0xFF, 0xC000, kTurbo);
         },
         {{2, 0x1000, kCode}, {0, 0, kTurbo}},
         0},
        {"a multi-load tape",
         TMachineModel::Spectrum48K,
         [](TLoaderTapeBuilder& b) {
             b.RomLoad(0xFF, 0x9000, kCode);
             // These blocks are only on the tape; no load reads them, so two remain unloaded.
             b.TapeOnly(TzxStandard(0xFF, kTurbo)).TapeOnly(TzxStandard(0xFF, kScreen));
         },
         {{2, 0x1000, kCode}},
         2},
        {"a 128K loader paging banks 1, 3, 4 and 6",
         TMachineModel::Spectrum128K,
         [](TLoaderTapeBuilder& b) {
             for (std::uint8_t bank : {1, 3, 4, 6}) {
                 // 0x10 keeps ROM 1 selected while the low bits page the bank at 0xC000. A load to
                 // 0xC000 then lands at offset 0 of that bank, and Page(0x10) leaves bank 0 paged
                 // at the end.
                 b.Page(static_cast<std::uint8_t>(0x10 | bank))
                     .RomLoad(0xFF, 0xC000, SampleData(1500, bank));
             }
             b.Page(0x10);
         },
         {{1, 0, SampleData(1500, 1)},
          {3, 0, SampleData(1500, 3)},
          {4, 0, SampleData(1500, 4)},
          {6, 0, SampleData(1500, 6)}},
         0},
    };
}

TEST(TapeLoading, OwnLoadersLoadWhatTheyShouldAndSkippingTheWaitChangesNothing) {
    std::string missing;
    // The test is skipped, reporting which files are missing, when any of the three ROMs cannot be
    // found.
    const std::string roms = RomFolder({"48.rom", "128-0.rom", "128-1.rom"}, missing);
    if (roms.empty()) GTEST_SKIP() << missing;
    TTempDir work;
    for (const TTapeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TLoaderTapeBuilder builder;
        c.build(builder);
        // Each case overwrites the same tape file.
        const TLoaderTape tape = WriteLoaderTape(work.Path("tape.tzx"), builder);
        const TLoadResult fast = Load(tape.path, c.machine, roms, true);
        EXPECT_EQ(fast.end, TLoadEnd::Loaded);
        EXPECT_EQ(fast.notLoaded, c.blocksNotLoaded);
        const TMachineSnapshot& s = fast.snapshot;
        EXPECT_EQ(s.registers.pc, tape.finish);
        for (std::size_t i = 0; i < tape.loads; ++i) {
            // The byte at `results` + i must be 1 for each of the tape's loads.
            EXPECT_EQ(s.At(static_cast<std::uint16_t>(tape.results + i)), 1) << "load " << i;
        }
        for (const TPlacedData& placed : c.expected) {
            const auto& bank = s.banks[static_cast<std::size_t>(placed.bank)];
            EXPECT_TRUE(
                std::equal(placed.data.begin(), placed.data.end(), bank.begin() + placed.offset))
                << "bank " << placed.bank << " at " << placed.offset;
        }

        // The run without skipping must end in the same machine state: every register, every bank,
        // the ULA output and the paging port.
        const TLoadResult slow = Load(tape.path, c.machine, roms, false);
        const TZ80Registers& a = fast.snapshot.registers;
        const TZ80Registers& b = slow.snapshot.registers;
        EXPECT_EQ(std::tie(a.af, a.bc, a.de, a.hl, a.afAlt, a.bcAlt, a.deAlt, a.hlAlt, a.ix, a.iy,
                           a.sp, a.pc, a.i, a.r, a.iff1, a.iff2, a.interruptMode, a.halted),
                  std::tie(b.af, b.bc, b.de, b.hl, b.afAlt, b.bcAlt, b.deAlt, b.hlAlt, b.ix, b.iy,
                           b.sp, b.pc, b.i, b.r, b.iff1, b.iff2, b.interruptMode, b.halted));
        EXPECT_TRUE(fast.snapshot.banks == slow.snapshot.banks);
        EXPECT_EQ(fast.snapshot.ulaOutput, slow.snapshot.ulaOutput);
        EXPECT_EQ(fast.snapshot.pagingPort, slow.snapshot.pagingPort);
    }
}

}  // namespace
