// dazov-cli sends a machine snapshot: the summary first, then on the line the bootstrap,
// the loader and the stream the loader reads, exactly as planned.
#include "snapshot_send.h"

#include <gtest/gtest.h>

#include <thread>

#include "cli_process.h"
#include "machine_snapshot_builders.h"
#include "pty_peer.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Flattens the planned blocks into the exact bytes expected on the line: each block's header bytes
// unless it is headerless, then its data, block after block.
std::vector<std::uint8_t> LineBytes(const std::vector<TOutgoingBlock>& blocks) {
    std::vector<std::uint8_t> bytes;
    for (const TOutgoingBlock& block : blocks) {
        if (!block.headerless) {
            bytes.insert(bytes.end(), block.header.bytes.begin(), block.header.bytes.end());
        }
        bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    }
    return bytes;
}

TEST(CliSnapshotSend, ShowsTheSummaryThenSendsBootstrapLoaderAndStream) {
    TTempDir dir;
    const std::string path = dir.Path("game.z80");
    WriteBytes(path,
               MachineSnapshotFileBytes(SampleMachineSnapshot(TMachineModel::Spectrum48K), ".z80"));
    // The plan is made from the snapshot read back from the written .z80, so the file's round trip
    // shapes both sides of the comparison.
    const std::vector<std::uint8_t> expected =
        LineBytes(SnapshotSendBlocks(PlanSnapshotLoad(ReadMachineSnapshot(path))));

    TPtyPeer peer;
    TCliResult result{};
    // The CLI runs on its own thread because its writes wait for the peer to read; result is read
    // only after join.
    std::thread cli([&] {
        result = RunCli({"send", "--port", peer.PortPath(), "--baud", "19200", path});
    });
    const std::vector<std::uint8_t> line = peer.Read(expected.size(), 25s);
    cli.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(line, expected);
    // The log goes where the errors go; the standard output stays for data.
    for (const char* shown :
         {"Machine: 48K Spectrum", "Resumes at 8123 with SP F000, IM 1, interrupts enabled",
          "bytes below the stack pointer", "On the Spectrum type FORMAT \"b\";19200: LOAD *\"b\".",
          "Loader data: ", "Transfer completed"}) {
        EXPECT_NE(result.err.find(shown), std::string::npos) << shown << " in\n" << result.err;
    }
}

TEST(CliSnapshotSend, RefusesASnapshotThatCouldNotRunBeforeTouchingThePort) {
    TTempDir dir;
    const std::string path = dir.Path("plus3.z80");
    WriteBytes(path, MachineSnapshotFileBytes(SampleMachineSnapshot(TMachineModel::Spectrum128K),
                                              ".z80", {LIBSPECTRUM_MACHINE_PLUS3}));
    // The port path does not exist, so exit 2 with the paging message shows the snapshot is
    // refused from the file alone.
    const TCliResult result = RunCli({"send", "--port", dir.Path("no-such-port"), path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("+2A/+3 memory paging"), std::string::npos) << result.err;
}

}  // namespace
