/*
 * Tests ReadMachineSnapshot on files written by the test builders and on hand-built ones. The
 * parameterised test writes a sample 48K or 128K machine as .z80, .sna or .szx, reads it back, and
 * compares the model, each register it lists, the border, the paging port, 128K sound registers
 * outside .sna, and all memory from 0x4000 up. Other tests read a version 1 .z80 built byte by
 * byte, check that unsupported snapshots are refused with a reason in the message, that
 * differences which still run only add warnings, and that snapshot paths are told apart by
 * extension alone.
 */
#include "machine_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "errors.h"
#include "file_kinds.h"
#include "machine_snapshot_builders.h"
#include "temp_dir.h"

namespace {

// One parameter: the file extension with its dot, and the machine model written into it.
struct TFormatCase {
    const char* extension;
    TMachineModel machine;
};

class SnapshotFormats : public testing::TestWithParam<TFormatCase> {};

TEST_P(SnapshotFormats, GiveTheMachineBackAsWritten) {
    const TFormatCase& c = GetParam();
    const TMachineSnapshot written = SampleMachineSnapshot(c.machine);
    TTempDir dir;
    const std::string path = dir.Path(std::string("game") + c.extension);
    WriteBytes(path, MachineSnapshotFileBytes(written, c.extension));

    const TMachineSnapshot read = ReadMachineSnapshot(path);
    EXPECT_EQ(read.machine, c.machine);
    const TZ80Registers& w = written.registers;
    const TZ80Registers& r = read.registers;
    EXPECT_EQ(r.af, w.af);
    EXPECT_EQ(r.bc, w.bc);
    EXPECT_EQ(r.de, w.de);
    EXPECT_EQ(r.hl, w.hl);
    EXPECT_EQ(r.afAlt, w.afAlt);
    EXPECT_EQ(r.bcAlt, w.bcAlt);
    EXPECT_EQ(r.deAlt, w.deAlt);
    EXPECT_EQ(r.hlAlt, w.hlAlt);
    EXPECT_EQ(r.ix, w.ix);
    EXPECT_EQ(r.iy, w.iy);
    EXPECT_EQ(r.sp, w.sp);
    EXPECT_EQ(r.pc, w.pc);
    EXPECT_EQ(r.i, w.i);
    EXPECT_EQ(r.r, w.r);
    EXPECT_EQ(r.iff1, w.iff1);
    EXPECT_EQ(r.interruptMode, w.interruptMode);
    EXPECT_EQ(read.Border(), written.Border());
    EXPECT_EQ(read.pagingPort, written.pagingPort);
    // A .sna file has no place for the 128K sound chip's registers, so they are compared only in
    // the other formats.
    if (c.machine == TMachineModel::Spectrum128K && std::string(c.extension) != ".sna") {
        EXPECT_EQ(read.soundRegisters, written.soundRegisters);
    }
    // A 48K .sna keeps PC on the stack, just below SP.
    for (unsigned address = 0x4000; address < 0x10000; ++address) {
        if (address == w.sp - 2u || address == w.sp - 1u) continue;
        const auto at = static_cast<std::uint16_t>(address);
        if (read.At(at) != written.At(at)) {
            ADD_FAILURE() << "byte " << address << " differs";
            break;
        }
    }
    // A round trip of the sample machine must not add any warning.
    EXPECT_TRUE(read.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Snapshots, SnapshotFormats,
                         testing::Values(TFormatCase{".z80", TMachineModel::Spectrum48K},
                                         TFormatCase{".z80", TMachineModel::Spectrum128K},
                                         TFormatCase{".sna", TMachineModel::Spectrum48K},
                                         TFormatCase{".sna", TMachineModel::Spectrum128K},
                                         TFormatCase{".szx", TMachineModel::Spectrum48K},
                                         TFormatCase{".szx", TMachineModel::Spectrum128K}),
                         [](const auto& test) {
                             return std::string(test.param.extension + 1) +
                                    (test.param.machine == TMachineModel::Spectrum48K ? "48K"
                                                                                      : "128K");
                         });

TEST(SnapshotReader, ReadsVersionOneOfZ80) {
    // A version 1 .z80: 30 bytes of registers (PC non-zero), then 48 KB uncompressed.
    std::vector<std::uint8_t> bytes(30 + 49152, 0);
    bytes[0] = 0x42;                   // A
    bytes[6] = 0x00, bytes[7] = 0x80;  // PC
    bytes[8] = 0x00, bytes[9] = 0xFF;  // SP
    bytes[12] = 0x06;                  // border 3, R bit 7 clear, not compressed
    bytes[29] = 0x01;                  // IM 1
    bytes[30 + 0x1800] = 0x38;         // the first attribute
    TTempDir dir;
    WriteBytes(dir.Path("old.z80"), bytes);
    const TMachineSnapshot read = ReadMachineSnapshot(dir.Path("old.z80"));
    // A is the high byte of AF.
    EXPECT_EQ(read.registers.af >> 8, 0x42);
    EXPECT_EQ(read.registers.pc, 0x8000);
    EXPECT_EQ(read.registers.sp, 0xFF00);
    EXPECT_EQ(read.Border(), 3);
    EXPECT_EQ(read.At(0x5800), 0x38);
}

// An .szx longer than any real one: only its start is read, never handed to the library.
std::vector<std::uint8_t> Oversized() {
    std::vector<std::uint8_t> bytes(3 * 1024 * 1024, 0);
    // copy_n takes just the four signature letters, not the string's terminating NUL.
    std::copy_n("ZXST", 4, bytes.begin());
    return bytes;
}

// Each reason need only appear somewhere in the message, found with find, not match the whole of
// it.
TEST(SnapshotReader, RefusesWhatCouldNotRunWithTheReason) {
    const TMachineSnapshot sample = SampleMachineSnapshot(TMachineModel::Spectrum48K);
    const TMachineSnapshot sample128 = SampleMachineSnapshot(TMachineModel::Spectrum128K);
    struct TRefusal {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const TRefusal refusals[] = {
        {"plus3.z80", MachineSnapshotFileBytes(sample128, ".z80", {LIBSPECTRUM_MACHINE_PLUS3}),
         "+2A/+3 memory paging"},
        {"paged.szx", MachineSnapshotFileBytes(sample, ".szx", {.interface1Paged = true}),
         "Interface 1 ROM paged in"},
        {"rom.szx", MachineSnapshotFileBytes(sample, ".szx", {.customRom = true}),
         "a ROM of its own"},
        {"empty.z80", {}, "the file is empty"},
        {"text.sna", std::vector<std::uint8_t>(100, 'x'), "Cannot load snapshot \""},
        {"huge.szx", Oversized(), "longer than any real SZX file"},
        {"game.snp", MachineSnapshotFileBytes(sample, ".z80"),
         "its name does not end in .z80, .sna or .szx"},
    };
    TTempDir dir;
    for (const TRefusal& refusal : refusals) {
        WriteBytes(dir.Path(refusal.name), refusal.bytes);
        try {
            ReadMachineSnapshot(dir.Path(refusal.name));
            ADD_FAILURE() << refusal.name << " was read";
        } catch (const TransferError& error) {
            EXPECT_NE(std::string(error.what()).find(refusal.reason), std::string::npos)
                << refusal.name << ": " << error.what();
        }
    }
}

TEST(SnapshotReader, WarnsOfWhatRunsButDiffers) {
    TMachineSnapshot nmi = SampleMachineSnapshot(TMachineModel::Spectrum48K);
    // Only IFF2 is cleared, so the two flags differ, and the 12345 T-states below give the second
    // warning.
    nmi.registers.iff2 = false;
    TTempDir dir;
    WriteBytes(dir.Path("nmi.szx"), MachineSnapshotFileBytes(nmi, ".szx", {.frameTStates = 12345}));
    const TMachineSnapshot read = ReadMachineSnapshot(dir.Path("nmi.szx"));
    // The warnings come in a fixed order: the interrupt flags first, then the frame's T-states.
    ASSERT_EQ(read.warnings.size(), 2u);
    EXPECT_NE(read.warnings[0].find("IFF1 and IFF2 differ"), std::string::npos);
    EXPECT_NE(read.warnings[1].find("12345 T-states"), std::string::npos);
}

TEST(SnapshotReader, KnowsSnapshotsByExtensionOnly) {
    EXPECT_TRUE(IsMachineSnapshotPath("a/Game.Z80"));
    EXPECT_TRUE(IsMachineSnapshotPath("game.sna"));
    EXPECT_TRUE(IsMachineSnapshotPath("game.szx"));
    EXPECT_FALSE(IsMachineSnapshotPath("game.snp"));  // our own block file
    // Only the file name's own extension counts, not a directory's.
    EXPECT_FALSE(IsMachineSnapshotPath("z80.dir/game"));
}

}  // namespace
