#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "cartridge_builders.h"
#include "cli_process.h"
#include "pty_peer.h"
#include "reader_run.h"
#include "spectrum/cartridge_reader.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace reader = spectrum::cartridge_reader;

// One block as LOAD *"b" takes it off the line: nine header bytes, then the data.
struct TTakenBlock {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> data;
};

TTakenBlock TakeBlock(TPtyPeer& peer) {
    TTakenBlock block;
    block.header = peer.Read(9, 10s);
    if (block.header.size() != 9) return block;
    block.data = peer.Read(block.header[1] + 256u * block.header[2], 10s);
    return block;
}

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
    std::vector<std::uint8_t> LoadAndRunReader(TCliProcess& cli, int drive) {
        const TTakenBlock loader = TakeBlock(peer);
        const TTakenBlock code = TakeBlock(peer);
        EXPECT_EQ(loader.header[0], 0);  // a program that starts by itself
        EXPECT_EQ(loader.header[7] + 256 * loader.header[8], 10);
        EXPECT_EQ(code.header[0], 3);
        EXPECT_EQ(code.header[3] + 256 * code.header[4], reader::kStart);
        EXPECT_EQ(code.data.size(), reader::kCode.size());
        if (code.data.size() != reader::kCode.size()) return {};
        EXPECT_EQ(code.data[reader::kDrive - reader::kStart], drive);
        TReaderRun run(cartridge);
        run.machine.Load(reader::kStart, code.data);
        EXPECT_TRUE(run.Run(600ULL * 3'500'000));
        EXPECT_EQ(run.selectedDrive, drive);
        EXPECT_TRUE(cli.WaitForErr("Reading the cartridge in microdrive", 10s)) << cli.Err();
        return run.sent;
    }

    TTempDir dir;
    TPtyPeer peer;
    TCartridgeImage cartridge = UsersCartridge();
};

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
    EXPECT_FALSE(std::filesystem::exists(dir.Path("holiday-partial.mdr")));
}

TEST_F(CliCartridgeTransferTest, AReadStoppedEarlyKeepsWhatCameAsPartial) {
    const std::string out = dir.Path("holiday.mdr");
    TCliProcess cli({"cartridge", "--port", peer.PortPath(), out});
    const std::vector<std::uint8_t> sent = LoadAndRunReader(cli, 1);
    // The first pass's sectors, then Ctrl-C.
    const std::size_t frame = 1 + 543 + 2;
    peer.Write({sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(10 * frame)});
    std::this_thread::sleep_for(1s);  // the read takes them in a poll or two
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(30s), 130) << cli.Err();
    EXPECT_FALSE(std::filesystem::exists(out));
    const TCartridgeImage partial = ReadCartridgeImage(dir.Path("holiday-partial.mdr"));
    EXPECT_EQ(partial.sectors.size(), 10u);
    EXPECT_NE(cli.Err().find("The read stopped before the cartridge was read whole"),
              std::string::npos)
        << cli.Err();
}

}  // namespace
