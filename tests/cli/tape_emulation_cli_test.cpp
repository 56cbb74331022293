// dazov-cli loading a tape in its own Spectrum: convert writes the machine reached as a
// snapshot file, send --emulate puts on the line what that snapshot's send puts there, and
// a tape the line cannot carry is refused with the option named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cli_process.h"
#include "load_line_bytes.h"
#include "loader_tapes.h"
#include "machine_snapshot.h"
#include "pty_peer.h"
#include "snapshot_load.h"
#include "spectrum/snapshot_loader.h"
#include "spectrum_roms.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Fixture for tests that need ROMs. SetUp finds the 48K and 128K ROMs or skips, then sets
// DAZOV_ROMS with overwrite so every CLI child started later searches that folder. It then writes
// a tape with a ROM-speed screen load at 0x4000 (flag 0xFF) followed by a turbo code load at
// 0x9000 (flag 0x42).
class CliTapeEmulation : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string missing;
        roms_ = RomFolder({"48.rom", "128-0.rom", "128-1.rom"}, missing);
        // GTEST_SKIP in SetUp skips the test body as well, so no test runs without the ROMs.
        if (roms_.empty()) GTEST_SKIP() << missing;
        setenv("DAZOV_ROMS", roms_.c_str(), 1);
        TLoaderTapeBuilder builder;
        builder.RomLoad(0xFF, 0x4000, screen_).TurboLoad(0x42, 0x9000, code_);
        tape_ = WriteLoaderTape(dir_.Path("game.tzx"), builder);
    }

    TTempDir dir_;
    std::string roms_;
    // Seeds 11 and 13 make the screen and the code differ; 6912 bytes is a full screen.
    const Bytes screen_ = SampleData(6912, 11);
    const Bytes code_ = SampleData(2000, 13);
    TLoaderTape tape_;
};

TEST_F(CliTapeEmulation, ConvertWritesTheMachineTheTapeReachesInEachFormat) {
    for (const char* extension : {".z80", ".sna", ".szx"}) {
        const std::string out = dir_.Path(std::string("game") + extension);
        const TCliResult result = RunCli({"convert", tape_.path, out});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The same tape is converted once per extension, and each run must play all six blocks.
        EXPECT_NE(result.err.find("Playing block 6 of 6"), std::string::npos) << result.err;
        const TMachineSnapshot snapshot = ReadMachineSnapshot(out);
        EXPECT_EQ(snapshot.registers.pc, tape_.finish) << extension;
        EXPECT_EQ(snapshot.DisplayedScreen(), screen_) << extension;
        // 0x9000 lies 0x1000 into bank 2, which the Spectrum maps at 0x8000.
        EXPECT_TRUE(std::equal(code_.begin(), code_.end(), snapshot.banks[2].begin() + 0x1000))
            << extension;
    }
}

TEST_F(CliTapeEmulation, SendEmulateSendsWhatTheSnapshotOfThatMachineSends) {
    const std::string snapshotPath = dir_.Path("game.szx");
    // The expected bytes come from a snapshot the CLI itself made from the same tape, so send
    // --emulate is checked against convert.
    ASSERT_EQ(RunCli({"convert", tape_.path, snapshotPath}).exitCode, 0);
    const TSnapshotLoad load = PlanSnapshotLoad(ReadMachineSnapshot(snapshotPath), false);
    const std::vector<std::uint8_t> expected = RomPaceLineBytes(load);

    TPtyPeer peer;
    TCliResult result{};
    std::thread cli([&] {
        result =
            RunCli({"send", "--port", peer.PortPath(), "--baud", "19200", "--emulate", tape_.path});
    });
    // The loader answers that it is ready before it reads the stream.
    std::vector<std::uint8_t> line = peer.Read(BootstrapLineLength(load), 28s);
    peer.Write({spectrum::snapshot_loader::kREADY});
    const std::vector<std::uint8_t> stream = peer.Read(expected.size() - line.size(), 28s);
    line.insert(line.end(), stream.begin(), stream.end());
    cli.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(line, expected);
    EXPECT_NE(result.err.find("The tape was loaded"), std::string::npos) << result.err;
}

TEST_F(CliTapeEmulation, RefusalsNameWhatToDo) {
    struct TCase {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string empty = dir_.Path("no-roms");
    std::filesystem::create_directory(empty);
    const bool romsInstalled = std::filesystem::exists("/usr/share/spectrum-roms/128-0.rom");
    // Every case must exit with code 2 and a message naming the option or what to do.
    for (const TCase& c : std::vector<TCase>{
             {{"send", "--port", "/dev/null", tape_.path}, "--emulate loads the tape"},
             {{"send", "--port", "/dev/null", "--machine", "128", tape_.path},
              "--machine, --rom and --after go with --emulate"},
             {{"convert", "--machine", "16", tape_.path, dir_.Path("x.z80")},
              "--machine takes 48 or 128"},
             {{"convert", "--rom", tape_.path, tape_.path, dir_.Path("x.z80")},
              "is no Spectrum ROM image"},
             {{"convert", "--after", "2", tape_.path, dir_.Path("x.tap")},
              "go with a tape converted to a .z80, .sna or .szx"}}) {
        const TCliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.args.back();
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // The missing-ROM case runs only when no 128-0.rom is in that system folder, since its
    // expected message names the empty folder as the only one searched.
    if (romsInstalled) return;
    // DAZOV_ROMS now points at an empty folder; SetUp sets it again before each test.
    setenv("DAZOV_ROMS", empty.c_str(), 1);
    const TCliResult result =
        RunCli({"convert", "--machine", "128", tape_.path, dir_.Path("x.z80")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(
        result.err.find("needs the 128K ROMs 128-0.rom and 128-1.rom, found in none of " + empty),
        std::string::npos)
        << result.err;
}

}  // namespace
