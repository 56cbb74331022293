// dazov-cli with a machine snapshot: info describes it, convert draws or extracts its
// screen, send shows the summary and then puts on the line the bootstrap, the loader and
// the stream the loader reads, exactly as planned.
#include <gtest/gtest.h>

#include <thread>

#include "cli_process.h"
#include "load_line_bytes.h"
#include "machine_snapshot_builders.h"
#include "pty_peer.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

TEST(CliSnapshotSend, ShowsTheSummaryThenSendsBootstrapLoaderAndStream) {
    TTempDir dir;
    const std::string path = dir.Path("game.z80");
    // The expected bytes are planned from the file read back, without fast mode, so the CLI is
    // compared with the same plan for the same input.
    WriteBytes(path,
               MachineSnapshotFileBytes(SampleMachineSnapshot(TMachineModel::Spectrum48K), ".z80"));
    const std::vector<std::uint8_t> expected =
        RomPaceLineBytes(PlanSnapshotLoad(ReadMachineSnapshot(path), false));

    TPtyPeer peer;
    TCliResult result{};
    // The CLI runs on its own thread because its writes to the pseudo-terminal wait for the peer
    // to read them; result is read only after join.
    std::thread cli([&] {
        result = RunCli({"send", "--port", peer.PortPath(), "--baud", "19200", path});
    });
    // Reads exactly the planned byte count, waiting up to 25 s; a shorter line then fails the
    // comparison below.
    const std::vector<std::uint8_t> line = peer.Read(expected.size(), 25s);
    cli.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(line, expected);
    // The log goes where the errors go; the standard output stays for data.
    for (const char* shown :
         {"Machine: 48K Spectrum", "Resumes at 0x8123 with SP 0xF000, IM 1, interrupts enabled",
          "bytes below the stack pointer", "On the Spectrum type FORMAT \"b\";19200: LOAD *\"b\".",
          "Loader data: ", "Transfer completed"}) {
        EXPECT_NE(result.err.find(shown), std::string::npos) << shown << " in\n" << result.err;
    }
}

// The pseudo-terminal takes the changes of speed; the peer answers each block of the fast
// receiver with an ACK once it has read it, as the Spectrum does.
TEST(CliSnapshotSend, FastSendsTheRamThroughTheFastReceiver) {
    TTempDir dir;
    const std::string path = dir.Path("game.sna");
    TMachineSnapshot snapshot = SampleMachineSnapshot(TMachineModel::Spectrum48K);
    FillLikeAGame(snapshot, 7);
    // The builder fills the RAM with seed 7 before the snapshot is written as .sna and read back
    // for the plan.
    WriteBytes(path, MachineSnapshotFileBytes(snapshot, ".sna"));
    const TSnapshotLoad load = PlanSnapshotLoad(ReadMachineSnapshot(path), true);
    std::vector<TFastBlockAnswer> answers;
    // FastLineBytes also fills answers, one per fast block, with the line offset where that block
    // ends and the ACK bytes that answer it.
    const std::vector<std::uint8_t> expected = FastLineBytes(load, &answers);

    TPtyPeer peer;
    TCliResult result{};
    std::thread cli([&] {
        result = RunCli({"send", "--port", peer.PortPath(), "--baud", "19200", "--fast", path});
    });
    std::vector<std::uint8_t> line;
    for (const TFastBlockAnswer& answer : answers) {
        // answer.end counts from the start of the line, so subtracting what has already been read
        // gives this block's length. The ACK is written only after the whole block has come, as
        // the test's own comment says the Spectrum does.
        const std::vector<std::uint8_t> block = peer.Read(answer.end - line.size(), 25s);
        line.insert(line.end(), block.begin(), block.end());
        peer.Write(answer.ack);
    }
    // After the last ACK, whatever remains of the expected bytes is read in one go.
    const std::vector<std::uint8_t> rest = peer.Read(expected.size() - line.size(), 25s);
    line.insert(line.end(), rest.begin(), rest.end());
    cli.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(line, expected);
    for (const char* shown :
         {"at 19200 baud and 57600 through the fast receiver",
          "The RAM goes through the fast receiver at 57600 baud", "Transfer completed"}) {
        EXPECT_NE(result.err.find(shown), std::string::npos) << shown << " in\n" << result.err;
    }
}

TEST(CliSnapshotSend, FastGoesWithAMachineSnapshotOnly) {
    TTempDir dir;
    // An empty .tap and a port path that does not exist are enough: the refusal with exit 2 comes
    // from the option check alone.
    WriteBytes(dir.Path("game.tap"), {});
    const TCliResult result =
        RunCli({"send", "--port", dir.Path("no-such-port"), "--fast", dir.Path("game.tap")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--fast goes with a machine snapshot"), std::string::npos)
        << result.err;
}

TEST(CliSnapshotSend, RefusesASnapshotThatCouldNotRunBeforeTouchingThePort) {
    TTempDir dir;
    const std::string path = dir.Path("plus3.z80");
    // The file is written with the +3 machine type. The refusal, exit 2 naming +2A/+3 paging, must
    // come while the port path does not even exist.
    WriteBytes(path, MachineSnapshotFileBytes(SampleMachineSnapshot(TMachineModel::Spectrum128K),
                                              ".z80", {LIBSPECTRUM_MACHINE_PLUS3}));
    const TCliResult result = RunCli({"send", "--port", dir.Path("no-such-port"), path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("+2A/+3 memory paging"), std::string::npos) << result.err;
}

// The sample's RAM has no run of equal bytes and its stack lies in the paged bank.
TEST(CliSnapshotInfo, DescribesTheMachineAndWhatCannotBeKept) {
    TTempDir dir;
    TMachineSnapshot snapshot = SampleMachineSnapshot(TMachineModel::Spectrum128K);
    // With iff2 cleared, info is expected to report that the snapshot cannot be kept because it
    // was taken inside a non-maskable interrupt.
    snapshot.registers.iff2 = false;
    WriteBytes(dir.Path("game.szx"), MachineSnapshotFileBytes(snapshot, ".szx"));
    const TCliResult result = RunCli({"info", dir.Path("game.szx")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // PC and SP appear in decimal with their hex in brackets: 33059 is 0x8123 and 61440 is 0xF000.
    for (const char* shown :
         {"Machine         : 128K Spectrum or +2\n", "PC              : 33059 (0x8123)\n",
          "SP              : 61440 (0xF000)\n", "Interrupt mode  : 1\n",
          "Interrupts      : enabled\n", "Border          : 2\n", "Port 0x7FFD     : 19\n",
          "Cannot be kept  : The snapshot was taken inside a non-maskable interrupt",
          "Cannot be sent  : The snapshot leaves the loader no place for its last stage"}) {
        EXPECT_NE(result.out.find(shown), std::string::npos) << shown << " in\n" << result.out;
    }
}

TEST(CliSnapshotConvert, DrawsOrExtractsTheScreenItShows) {
    TTempDir dir;
    TMachineSnapshot snapshot = SampleMachineSnapshot(TMachineModel::Spectrum128K);
    snapshot.pagingPort = 0x08;  // the second screen, in bank 7
    WriteBytes(dir.Path("game.z80"), MachineSnapshotFileBytes(snapshot, ".z80"));

    // A .scr output is the raw screen the snapshot displays; the next check shows its first byte
    // came from bank 7.
    EXPECT_EQ(RunCli({"convert", dir.Path("game.z80"), dir.Path("game.scr")}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir.Path("game.scr")), snapshot.DisplayedScreen());
    EXPECT_EQ(snapshot.DisplayedScreen()[0], snapshot.banks[7][0]);

    const TCliResult png =
        RunCli({"convert", "--scale", "2", dir.Path("game.z80"), dir.Path("game.png")});
    EXPECT_EQ(png.exitCode, 0) << png.err;
    const std::vector<std::uint8_t> picture = ReadBytes(dir.Path("game.png"));
    ASSERT_GT(picture.size(), 8u);
    // Only the second byte, the 'P' of the PNG signature, is checked: enough to show a picture was
    // written, not what it shows.
    EXPECT_EQ(picture[1], 'P');

    // A snapshot converts only to a picture or a screen, so a .tap output is refused with exit 2.
    const TCliResult tap = RunCli({"convert", dir.Path("game.z80"), dir.Path("game.tap")});
    EXPECT_EQ(tap.exitCode, 2);
    EXPECT_NE(tap.err.find("OUTPUT's extension is .png or .scr"), std::string::npos) << tap.err;
}

}  // namespace
