/*
 * Tests the cartridge command end to end over a pseudo-terminal, with the test playing the
 * Spectrum. The CLI sends a loader and a machine-code reader or writer; TakeBlock takes each block
 * off the line, loader first and then code. The code is loaded into an emulated Z80 that runs
 * against an in-memory cartridge. The bytes the Z80 code produces are passed back to the CLI
 * through the peer, or fed to it a byte at a time through callbacks. Reading tests check the saved
 * image, the report on stderr, and that Ctrl-C keeps what came as a partial image. Writing tests
 * check what reached the simulated drive and the exit codes of refusals.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "cartridge_builders.h"
#include "cli_process.h"
#include "pty_peer.h"
#include "reader_run.h"
#include "spectrum/cartridge_reader.h"
#include "spectrum/cartridge_writer.h"
#include "temp_dir.h"
#include "writer_run.h"

namespace {

using namespace std::chrono_literals;
namespace reader = spectrum::cartridge_reader;
namespace writer = spectrum::cartridge_writer;

// One block as LOAD *"b" takes it off the line: nine header bytes, then the data.
struct TTakenBlock {
    // Byte 0 is the block's type, bytes 1 and 2 its data length (low byte first), and bytes 7 and
    // 8 a program's start line.
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> data;
};

// Returns the block with empty data if fewer than nine header bytes arrive within ten seconds, so
// the caller's checks fail rather than read a length from a short header.
TTakenBlock TakeBlock(TPtyPeer& peer) {
    TTakenBlock block;
    block.header = peer.Read(9, 10s);
    if (block.header.size() != 9) return block;
    // For example, header bytes 0x2C and 0x01 give 0x2C + 256 × 1 = 300 data bytes to wait for.
    block.data = peer.Read(block.header[1] + 256u * block.header[2], 10s);
    return block;
}

// "run" is 700 bytes plus a nine-byte header, which takes 2 records of 512. "data" is 20000 bytes,
// which takes 40. That is 42 used sectors and 120 - 42 = 78 free, as both the read report and the
// write report expect.
TCartridgeImage UsersCartridge() {
    TCartridgeImage cartridge = FormattedCartridge("holiday", 120, true);
    PutFile(cartridge, "run", SavedFileBytes(0, 23813, 700, 1, std::vector<std::uint8_t>(700, 9)),
            true);
    PutFile(cartridge, "data", std::vector<std::uint8_t>(20000, 0x42), false);
    cartridge.writeProtected = true;
    return cartridge;
}

// Plays the Spectrum for dazov-cli cartridge: takes the loader and the reader it sends,
// runs that reader on a Z80 against the cartridge, and gives back what the reader sent.
class CliCartridgeTransferTest : public ::testing::Test {
  protected:
    // Takes the loader and then the code block, checks their headers, and runs the code on a
    // TReaderRun against the fixture's cartridge. It returns everything the reader sent, for the
    // test to write back to the CLI.
    std::vector<std::uint8_t> LoadAndRunReader(TCliProcess& cli, int drive) {
        const TTakenBlock loader = TakeBlock(peer);
        const TTakenBlock code = TakeBlock(peer);
        EXPECT_EQ(loader.header[0], 0);  // a program that starts by itself
        EXPECT_EQ(loader.header[7] + 256 * loader.header[8], 10);
        EXPECT_EQ(code.header[0], 3);
        EXPECT_EQ(code.header[3] + 256 * code.header[4], reader::kStart);
        EXPECT_EQ(code.data.size(), reader::kCode.size());
        // Returning here keeps the next line from indexing past the end of a short code block.
        if (code.data.size() != reader::kCode.size()) return {};
        // The CLI patches the drive number into the reader at offset kDrive - kStart; the Z80 run
        // must then select that same drive.
        EXPECT_EQ(code.data[reader::kDrive - reader::kStart], drive);
        TReaderRun run(cartridge);
        run.machine.Load(reader::kStart, code.data);
        // At the Spectrum's 3.5 MHz, 600 × 3,500,000 = 2.1 billion T-states allows ten minutes of
        // emulated time.
        EXPECT_TRUE(run.Run(600ULL * 3'500'000));
        EXPECT_EQ(run.selectedDrive, drive);
        // Waiting for this message confirms the CLI has reached its read before the test writes
        // the reader's bytes to it.
        EXPECT_TRUE(cli.WaitForErr("Reading the cartridge in microdrive", 10s)) << cli.Err();
        return run.sent;
    }

    TTempDir dir;
    // The peer end of the pseudo-terminal; its PortPath is what the CLI is given as --port.
    TPtyPeer peer;
    TCartridgeImage cartridge = UsersCartridge();
};

// Every sector of the saved image must match the source cartridge byte for byte, and the
// write-protect flag must carry over.
TEST_F(CliCartridgeTransferTest, ReadsTheCartridgeIntoAnImageAndReportsIt) {
    const std::string out = dir.Path("holiday.mdr");
    TCliProcess cli({"cartridge", "--port", peer.PortPath(), "--drive", "2", out});
    peer.Write(LoadAndRunReader(cli, 2));
    ASSERT_EQ(cli.Wait(30s), 0) << cli.Err();
    const TCartridgeImage image = ReadCartridgeImage(out);
    EXPECT_TRUE(image.writeProtected);
    ASSERT_EQ(image.sectors.size(), cartridge.sectors.size());
    for (std::size_t s = 0; s < image.sectors.size(); ++s) {
        EXPECT_EQ(image.sectors[s].bytes, cartridge.sectors[s].bytes) << s;
    }
    for (const char* expected :
         {"Cartridge \"holiday\": 120 sectors, 78 free, write-protected",
          "  data: print file, 20000 bytes", "  run: program, 700 bytes", "Time taken: "}) {
        EXPECT_NE(cli.Err().find(expected), std::string::npos) << expected << "\n" << cli.Err();
    }
    // A whole read must not leave a partial image beside the real one.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("holiday-partial.mdr")));
}

TEST_F(CliCartridgeTransferTest, AReadStoppedEarlyKeepsWhatCameAsPartial) {
    const std::string out = dir.Path("holiday.mdr");
    TCliProcess cli({"cartridge", "--port", peer.PortPath(), out});
    const std::vector<std::uint8_t> sent = LoadAndRunReader(cli, 1);
    // The first pass's sectors, then Ctrl-C.
    const std::size_t frame = 1 + 543 + 2;
    peer.Write({sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(10 * frame)});
    // The pause gives the CLI time to take in the ten sectors before the interrupt arrives.
    std::this_thread::sleep_for(1s);  // the read takes them in a poll or two
    cli.Signal(SIGINT);
    // 130 is 128 plus SIGINT's number 2, the code the CLI gives a read interrupted this way.
    EXPECT_EQ(cli.Wait(30s), 130) << cli.Err();
    // The interrupted read keeps what came under a "-partial" name and never creates the requested
    // file.
    EXPECT_FALSE(std::filesystem::exists(out));
    const TCartridgeImage partial = ReadCartridgeImage(dir.Path("holiday-partial.mdr"));
    EXPECT_EQ(partial.sectors.size(), 10u);
    EXPECT_NE(cli.Err().find("The read stopped before the cartridge was read whole"),
              std::string::npos)
        << cli.Err();
}

}  // namespace

// Plays the Spectrum for dazov-cli cartridge --write: takes the loader and the writer it
// sends, and runs that writer on a Z80 against a drive, its bytes to and from the line.
class CliCartridgeWriteTest : public ::testing::Test {
  protected:
    // The writer's run against onTape, what dazov-cli said, and its exit code.
    int WriteThrough(const TCartridgeImage& onTape, std::uint64_t turn = 28'000'000) {
        // The fixture's image is what the CLI sends. onTape is the cartridge already in the
        // simulated drive, and turn is passed to TWriterRun along with it.
        WriteCartridgeImage(image, dir.Path("in.mdr"));
        TCliProcess cli({"cartridge", "--write", "--port", peer.PortPath(), "--drive", "3",
                         dir.Path("in.mdr")});
        const TTakenBlock loader = TakeBlock(peer);
        const TTakenBlock code = TakeBlock(peer);
        EXPECT_EQ(code.header[3] + 256 * code.header[4], writer::kStart);
        EXPECT_EQ(code.data.size(), writer::kCode.size());
        // Returning -1 here keeps the next line from indexing past the end of a short code block,
        // and fails the test's exit-code check.
        if (code.data.size() != writer::kCode.size()) return -1;
        EXPECT_EQ(code.data[writer::kDrive - writer::kStart], 3);
        // The run is kept in a member so a test can read the drive back after the CLI exits.
        run = std::make_unique<TWriterRun>(onTape, image, turn);
        run->machine.Load(writer::kStart, code.data);
        // The Z80 takes one byte at a time from the line, waiting up to 30 seconds for each. It
        // throws if none comes, so a silent CLI stops the run instead of hanging.
        run->takeByte = [this] {
            const std::vector<std::uint8_t> byte = peer.Read(1, 30s);
            if (byte.empty()) throw std::runtime_error("the PC sent nothing");
            return byte[0];
        };
        run->giveByte = [this](std::uint8_t byte) { peer.Write({byte}); };
        // 900 × 3,500,000 T-states allows fifteen emulated minutes for the whole write.
        EXPECT_TRUE(run->Run(900ULL * 3'500'000));
        // stderr is copied only after the CLI exits, so err holds the complete report for the
        // caller's checks.
        const int exitCode = cli.Wait(60s);
        err = cli.Err();
        return exitCode;
    }

    TTempDir dir;
    TPtyPeer peer;
    TCartridgeImage image = UsersCartridge();
    std::unique_ptr<TWriterRun> run;
    std::string err;
};

TEST_F(CliCartridgeWriteTest, WritesTheImageAndReportsIt) {
    image.writeProtected = false;
    ASSERT_EQ(WriteThrough(TCartridgeImage{}), 0) << err;
    TCartridgeReads reads;
    // Only in-use sectors are compared. For each one, the best of the drive's reads back must
    // equal the image's sector.
    ASSERT_TRUE(run->ReadBack(reads, 600ULL * 3'500'000));
    for (const TSector& sector : image.sectors) {
        if (!sector.InUse()) continue;
        ASSERT_TRUE(reads.Best(sector.Number()).has_value()) << sector.Number();
        EXPECT_EQ(reads.Best(sector.Number())->bytes, sector.bytes) << sector.Number();
    }
    EXPECT_NE(err.find("Writing the cartridge in microdrive 3"), std::string::npos) << err;
    EXPECT_NE(err.find("42 of 42 used sectors written and read back"), std::string::npos) << err;
}

// A write-protected cartridge exits with 1 and writes nothing. A tape too short for the image
// exits with 2 and is left formatted.
TEST_F(CliCartridgeWriteTest, RefusalsSayWhyWithTheirExitCodes) {
    TCartridgeImage protectedTape = FormattedCartridge("old", 100);
    protectedTape.writeProtected = true;
    EXPECT_EQ(WriteThrough(protectedTape), 1) << err;
    EXPECT_NE(err.find("The cartridge is write-protected: nothing was written"), std::string::npos)
        << err;
    // A loop of about 30 sectors cannot take the 41 the image uses.
    EXPECT_EQ(WriteThrough(TCartridgeImage{}, 28'000'000 * 30 / 180), 2) << err;
    EXPECT_NE(err.find("too few for the image: data would not fit. The cartridge is left "
                       "formatted"),
              std::string::npos)
        << err;
}
