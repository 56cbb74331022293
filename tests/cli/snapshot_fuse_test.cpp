// End to end on a real Spectrum: Fuse with the real ROMs and the Interface 1 runs
// FORMAT "b";19200: LOAD *"b", dazov-cli sends a snapshot through a pseudo-terminal bridged
// to Fuse's serial input, and Fuse's debugger, stopped at the snapshot's PC, prints the
// registers and RAM, which must be the snapshot's.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli_process.h"
#include "external_tools.h"
#include "fuse_attempts.h"
#include "machine_snapshot_builders.h"
#include "snapshot_load.h"
#include "spectrum_roms.h"
#include "temp_dir.h"

namespace {

struct TFuseCase {
    const char* name;
    bool is128K;
    bool noise;   // RAM with no run of equal bytes, the stack in the paged bank
    bool on128K;  // the machine; a 48K snapshot on a 128K runs in its locked 48K mode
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

// The tape Fuse loads: a program that runs FORMAT "b";19200: LOAD *"b".
bool WriteBootTape(const TTempDir& dir) {
    const std::string program = "10 FORMAT \"b\";19200: LOAD *\"b\"\n";
    WriteBytes(dir.Path("boot.bas"), std::vector<std::uint8_t>(program.begin(), program.end()));
    const TCommandResult made = RunCommand("zmakebas -a 10 -o " + Quoted(dir.Path("boot.tap")) +
                                           " " + Quoted(dir.Path("boot.bas")));
    return made.status == 0;
}

// What a send to Fuse left: dazov-cli's end, Fuse's exit code and output, and for a failure
// message what Fuse and the line did.
struct TSentToFuse {
    TCliResult cli{-1, "", ""};
    int fuseExit = -1;
    std::string fuseOutput;
    std::string seen;
};

// dazov-cli sends the snapshot to Fuse running FORMAT "b";19200: LOAD *"b", each run from
// the start in a fresh folder.
TSentToFuse SendToFuse(const std::vector<std::uint8_t>& z80, const std::string& script,
                       TFuseMachine machine) {
    return RunOnFuse([&](TFuseAttempt& attempt) {
        TSentToFuse sent;
        if (!WriteBootTape(attempt.Dir())) {
            sent.seen = "zmakebas did not make the tape";
            return sent;
        }
        const std::string game = attempt.Dir().Path("game.z80");
        WriteBytes(game, z80);
        TFuseSpectrum& fuse = attempt.StartFuse("boot.tap", "", script, machine);
        TCliProcess cli({"send", "--port", fuse.PortPath(), "--baud", "19200", game});
        sent.cli = {cli.WaitWhile([&] { return fuse.Progressing(); }), cli.Out(), cli.Err()};
        sent.fuseExit = fuse.Wait();
        sent.fuseOutput = fuse.Output();
        sent.seen = (sent.cli.exitCode == -1 ? "dazov-cli was killed as Fuse stopped making "
                                               "progress; "
                                             : "") +
                    fuse.Seen();
        return sent;
    });
}

TEST_P(SnapshotOnFuse, ResumesWithTheSnapshotsRegistersAndRam) {
    const TFuseCase& c = GetParam();
    const TFuseMachine machine = c.on128K ? TFuseMachine::Spectrum128K : TFuseMachine::Spectrum48K;
    const std::string missing = TFuseSpectrum::MissingParts(machine);
    if (!missing.empty()) GTEST_SKIP() << "Fuse with the real ROMs is needed: " << missing;
    ASSERT_FALSE(FindTool("zmakebas").empty()) << "zmakebas is not installed";

    TMachineSnapshot snapshot =
        SampleMachineSnapshot(c.is128K ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K);
    TZ80Registers& r = snapshot.registers;
    r.pc = 0x8000;
    r.sp = c.noise ? 0xE000 : 0xFE00;
    if (c.noise) {
        FillWithNoise(snapshot, 17);
    } else {
        FillLikeAGame(snapshot, 17);
    }
    snapshot.banks[2][0] = 0x18;  // JR $: the program the snapshot resumes
    snapshot.banks[2][1] = 0xFE;
    if (c.is128K) snapshot.pagingPort = 0x14;  // ROM 1, bank 4 at 0xC000
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);

    std::ostringstream script;
    script << "break 0x8000\ncommands 1\n";
    for (const char* name : kRegisters) script << "print z80:" << name << "\n";
    if (c.on128K) script << "print ula:mem7ffd\n";
    std::vector<unsigned> addresses;
    for (unsigned a = 0x4000; a < 0x10000; a += a >= 0x5A00 && a < 0x6200 ? 1 : 37) {
        addresses.push_back(a);
        script << "print [" << a << "]\n";
    }
    script << "exit 0\nend\nbreak time 0 if spectrum:frames > 50000\ncommands 2\nexit 3\nend";

    const TSentToFuse sent =
        SendToFuse(MachineSnapshotFileBytes(snapshot, ".z80"), script.str(), machine);
    ASSERT_EQ(sent.cli.exitCode, 0) << sent.cli.err << sent.seen;
    ASSERT_EQ(sent.fuseExit, 0) << "Fuse did not reach the snapshot's PC (exit code 3: its frame "
                                   "limit)\n"
                                << sent.seen;

    std::vector<unsigned> printed;
    std::istringstream out(sent.fuseOutput);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("0x", 0) == 0) printed.push_back(std::stoul(line, nullptr, 16));
    }
    const std::vector<unsigned> registers = Expected(snapshot);
    ASSERT_EQ(printed.size(), registers.size() + (c.on128K ? 1 : 0) + addresses.size());
    for (std::size_t i = 0; i < registers.size(); ++i) {
        EXPECT_EQ(printed[i], registers[i]) << kRegisters[i];
    }
    std::size_t at = registers.size();
    if (c.on128K) {
        EXPECT_EQ(printed[at++], c.is128K ? snapshot.pagingPort : 0x30u) << "0x7FFD";
    }
    const unsigned changedEnd = load.changedStart + load.changedLength;
    for (unsigned address : addresses) {
        const unsigned value = printed[at++];
        if (address >= load.changedStart && address < changedEnd) continue;
        EXPECT_EQ(value, snapshot.At(static_cast<std::uint16_t>(address))) << "at " << address;
    }
}

// The upper screen's character cells as text, read with the ROM's character set; a cell
// that is no character reads as a space.
std::vector<std::string> ScreenText(const std::vector<unsigned>& screen,
                                    const std::vector<std::uint8_t>& rom) {
    constexpr unsigned kCharacterSet = 0x3D00;
    std::vector<std::string> lines;
    for (unsigned row = 0; row < 24; ++row) {
        std::string line;
        for (unsigned column = 0; column < 32; ++column) {
            char shown = ' ';
            for (unsigned c = 0x21; c < 0x80; ++c) {
                bool same = true;
                for (unsigned pixelRow = 0; pixelRow < 8 && same; ++pixelRow) {
                    const unsigned at =
                        ((row & 0x18) << 8) + ((row & 7) << 5) + column + (pixelRow << 8);
                    same = screen[at] == rom[kCharacterSet + (c - 0x20) * 8 + pixelRow];
                }
                if (same) shown = static_cast<char>(c);
            }
            line += shown;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A 128K snapshot to a Spectrum that cannot page: the loader says why on the screen and to
// the PC, which fails the send with the same words, and BASIC goes on to its report.
struct TWrongMachineCase {
    const char* name;
    TFuseMachine machine;
    const char* startIn48Basic;  // debugger lines that make a 128K start as its 48 BASIC
};

class WrongMachineOnFuse : public testing::TestWithParam<TWrongMachineCase> {};

TEST_P(WrongMachineOnFuse, RefusesA128KSnapshotOnBothEndsAndBasicCarriesOn) {
    const TWrongMachineCase& c = GetParam();
    const std::string missing = TFuseSpectrum::MissingParts(c.machine);
    if (!missing.empty()) GTEST_SKIP() << "Fuse with the real ROMs is needed: " << missing;
    ASSERT_FALSE(FindTool("zmakebas").empty()) << "zmakebas is not installed";

    TMachineSnapshot snapshot = SampleMachineSnapshot(TMachineModel::Spectrum128K);
    FillLikeAGame(snapshot, 23);

    // The ROM waits for a key after BASIC's report, once the loader is in (its first byte a
    // DI); ERR_NR then holds the report less one.
    constexpr unsigned kReportWait = 0x15D4;
    constexpr unsigned kErrNr = 0x5C3A;
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot, false);
    std::ostringstream script;
    const int first = c.startIn48Basic[0] == 0 ? 1 : 3;
    script << c.startIn48Basic << "break " << kReportWait << " if [" << load.loaderAddress
           << "] == " << unsigned{load.loader[0]} << "\ncommands " << first << "\nprint [" << kErrNr
           << "]\n";
    for (unsigned a = 0x4000; a < 0x5800; ++a) script << "print [" << a << "]\n";
    script << "exit 0\nend\nbreak time 0 if spectrum:frames > 50000\ncommands " << first + 1
           << "\nexit 3\nend";

    const TSentToFuse sent =
        SendToFuse(MachineSnapshotFileBytes(snapshot, ".z80"), script.str(), c.machine);
    EXPECT_EQ(sent.cli.exitCode, 1) << sent.cli.err << sent.seen;
    const std::size_t error = sent.cli.err.find("Transfer Error\n");
    EXPECT_NE(error, std::string::npos) << sent.cli.err;
    EXPECT_NE(
        sent.cli.err.find("This is a 128K snapshot: this Spectrum cannot page its memory. On a "
                          "128K, use 128 BASIC.\n",
                          error),
        std::string::npos)
        << sent.cli.err;
    ASSERT_EQ(sent.fuseExit, 0) << "BASIC did not come back with a report (exit code 3: its "
                                   "frame limit)\n"
                                << sent.seen;

    std::vector<unsigned> printed;
    std::istringstream out(sent.fuseOutput);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("0x", 0) == 0) printed.push_back(std::stoul(line, nullptr, 16));
    }
    ASSERT_EQ(printed.size(), 1u + 0x1800);
    EXPECT_EQ(printed[0], 0xFFu) << "report 0 OK";
    const std::string romName = c.machine == TFuseMachine::Spectrum48K ? "48.rom" : "128-1.rom";
    std::string missingRom;
    const std::vector<std::uint8_t> rom =
        ReadBytes(RomFolder({romName}, missingRom) + "/" + romName);
    const std::vector<std::string> screen = ScreenText({printed.begin() + 1, printed.end()}, rom);
    const std::vector<std::string> message = {
        "This is a 128K snapshot:", "this Spectrum cannot page its", "memory.",
        "On a 128K, use 128 BASIC."};
    const auto at = std::search(screen.begin(), screen.end(), message.begin(), message.end());
    std::string shown;
    for (const std::string& line : screen) shown += line + "\n";
    EXPECT_NE(at, screen.end()) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Machines, WrongMachineOnFuse,
    testing::Values(TWrongMachineCase{"Spectrum48K", TFuseMachine::Spectrum48K, ""},
                    // As the 128's menu does for 48 BASIC: paging locked, the 48K ROM from 0.
                    // Fuse's auto-load then types nothing, so LOAD "" goes in as keys, one
                    // at each wait for a key.
                    TWrongMachineCase{
                        "Spectrum128KIn48Basic", TFuseMachine::Spectrum128K,
                        "break 0x0000 if spectrum:frames < 1\ncommands 1\nout 0x7ffd 0x30\n"
                        "continue\nend\nset $step 0\n"
                        "break 0x15d4 if spectrum:frames > 60 && $step < 4\ncommands 2\n"
                        "set 23560 (239 * ($step == 0) + 34 * ($step == 1) + 34 * ($step == 2) "
                        "+ 13 * ($step == 3))\nset 23611 ([23611] | 32)\nset $step ($step + 1)\n"
                        "continue\nend\n"}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Snapshots, SnapshotOnFuse,
    testing::Values(TFuseCase{"Spectrum48K", false, false, false},
                    TFuseCase{"Spectrum128K", true, false, true},
                    TFuseCase{"Spectrum128KNoRunStackInPagedBank", true, true, true},
                    TFuseCase{"Snapshot48KOn128KIn128Basic", false, false, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
