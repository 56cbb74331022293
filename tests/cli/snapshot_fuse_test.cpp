// End to end on a real Spectrum: Fuse with the real ROMs and the Interface 1 runs
// FORMAT "b";19200: LOAD *"b", dazov-cli sends a snapshot through a pseudo-terminal bridged
// to Fuse's serial input, and Fuse's debugger, stopped at the snapshot's PC, prints the
// registers and RAM, which must be the snapshot's.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_process.h"
#include "external_tools.h"
#include "fuse_spectrum.h"
#include "machine_snapshot_builders.h"
#include "snapshot_load.h"
#include "temp_dir.h"

namespace {

struct TFuseCase {
    const char* name;
    bool is128K;
};

class SnapshotOnFuse : public testing::TestWithParam<TFuseCase> {};

// Registers in the order the script prints them.
const char* const kRegisters[] = {"a",  "f",  "bc", "de", "hl", "a'", "f'",   "bc'",  "de'", "hl'",
                                  "ix", "iy", "sp", "pc", "i",  "r",  "iff1", "iff2", "im"};

std::vector<unsigned> Expected(const TMachineSnapshot& s) {
    const TZ80Registers& r = s.registers;
    const unsigned af = r.af;
    const unsigned afAlt = r.afAlt;
    return {af >> 8, af & 0xFF, r.bc,    r.de,   r.hl,           afAlt >> 8, afAlt & 0xFF,
            r.bcAlt, r.deAlt,   r.hlAlt, r.ix,   r.iy,           r.sp,       r.pc,
            r.i,     r.r,       r.iff1,  r.iff2, r.interruptMode};
}

TEST_P(SnapshotOnFuse, ResumesWithTheSnapshotsRegistersAndRam) {
    const TFuseCase& c = GetParam();
    const TFuseMachine machine = c.is128K ? TFuseMachine::Spectrum128K : TFuseMachine::Spectrum48K;
    const std::string missing = TFuseSpectrum::MissingParts(machine);
    if (!missing.empty()) GTEST_SKIP() << "Fuse with the real ROMs is needed: " << missing;
    ASSERT_FALSE(FindTool("zmakebas").empty()) << "zmakebas is not installed";

    TTempDir dir;
    {
        const std::string program = "10 FORMAT \"b\";19200: LOAD *\"b\"\n";
        WriteBytes(dir.Path("boot.bas"), std::vector<std::uint8_t>(program.begin(), program.end()));
    }
    const TCommandResult made = RunCommand("zmakebas -a 10 -o " + Quoted(dir.Path("boot.tap")) +
                                           " " + Quoted(dir.Path("boot.bas")));
    ASSERT_EQ(made.status, 0) << made.output;

    TMachineSnapshot snapshot =
        SampleMachineSnapshot(c.is128K ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K);
    FillLikeAGame(snapshot, 17);
    TZ80Registers& r = snapshot.registers;
    r.pc = 0x8000;
    r.sp = 0xFE00;
    snapshot.banks[2][0] = 0x18;  // JR $: the program the snapshot resumes
    snapshot.banks[2][1] = 0xFE;
    if (c.is128K) snapshot.pagingPort = 0x14;  // ROM 1, bank 4 at 0xC000
    WriteBytes(dir.Path("game.z80"), MachineSnapshotFileBytes(snapshot, ".z80"));
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);

    std::ostringstream script;
    script << "break 0x8000\ncommands 1\n";
    for (const char* name : kRegisters) script << "print z80:" << name << "\n";
    if (c.is128K) script << "print ula:mem7ffd\n";
    std::vector<unsigned> addresses;
    for (unsigned a = 0x4000; a < 0x10000; a += a >= 0x5A00 && a < 0x6200 ? 1 : 37) {
        addresses.push_back(a);
        script << "print [" << a << "]\n";
    }
    script << "exit 0\nend\nbreak time 0 if spectrum:frames > 50000\ncommands 2\nexit 3\nend";

    TFuseSpectrum fuse(dir.Root().string(), "boot.tap", "", script.str(), machine);
    TCliProcess cli({"send", "--port", fuse.PortPath(), "--baud", "19200", dir.Path("game.z80")});
    ASSERT_EQ(cli.WaitWhile([&] { return fuse.Progressing(); }), 0)
        << cli.Err() << "(-1: killed as Fuse stopped making progress)\n"
        << fuse.Seen();
    ASSERT_EQ(fuse.Wait(), 0) << "Fuse did not reach the snapshot's PC (exit code 3: its frame "
                                 "limit)\n"
                              << fuse.Seen();

    std::vector<unsigned> printed;
    std::istringstream out(fuse.Output());
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("0x", 0) == 0) printed.push_back(std::stoul(line, nullptr, 16));
    }
    const std::vector<unsigned> registers = Expected(snapshot);
    ASSERT_EQ(printed.size(), registers.size() + (c.is128K ? 1 : 0) + addresses.size());
    for (std::size_t i = 0; i < registers.size(); ++i) {
        EXPECT_EQ(printed[i], registers[i]) << kRegisters[i];
    }
    std::size_t at = registers.size();
    if (c.is128K) {
        EXPECT_EQ(printed[at++], snapshot.pagingPort) << "0x7FFD";
    }
    const unsigned changedEnd = load.changedStart + load.changedLength;
    for (unsigned address : addresses) {
        const unsigned value = printed[at++];
        if (address >= load.changedStart && address < changedEnd) continue;
        EXPECT_EQ(value, snapshot.At(static_cast<std::uint16_t>(address))) << "at " << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Snapshots, SnapshotOnFuse,
                         testing::Values(TFuseCase{"Spectrum48K", false},
                                         TFuseCase{"Spectrum128K", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
