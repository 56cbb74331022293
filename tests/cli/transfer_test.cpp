// dazov-cli against the virtual Spectrum (or a bare pseudo-terminal) as a user runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "byte_streams.h"
#include "cli_process.h"
#include "external_tools.h"
#include "pty_peer.h"
#include "send.h"
#include "tape_builders.h"
#include "temp_dir.h"
#include "virtual_spectrum_process.h"

namespace {

using namespace std::chrono_literals;

class CliTransferTest : public ::testing::Test {
  protected:
    // The virtual Spectrum playing SAVE *"b" with the stream of a snapshot file.
    std::unique_ptr<TVirtualSpectrumProcess> Save(const Bytes& stream,
                                                  std::vector<std::string> pacing = {}) {
        WriteBytes(dir.Path("stream.bin"), stream);
        std::vector<std::string> args{
            "save",      "--link", link,      "--file", dir.Path("stream.bin"),
            "--timeout", "60",     "--delay", "0.1"};
        args.insert(args.end(), pacing.begin(), pacing.end());
        auto spectrum = std::make_unique<TVirtualSpectrumProcess>(args);
        EXPECT_TRUE(spectrum->WaitForLink(link, 10s)) << spectrum->Err();
        return spectrum;
    }

    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempDir dir;
    std::string link = dir.Path("ttyVSPEC");
    const Bytes code = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3, 4});
    // 10 LOAD *"b"
    const Bytes program = BlockStream(0, 23813, 10, 10, {0, 10, 6, 0, 239, 42, 34, 98, 34, 13});
};

// Three blocks sent back to back: none of the second block's bytes may be lost to the first.
TEST_F(CliTransferTest, TakesBlocksInARow) {
    for (const std::string image : {"all.tap", "multi.tzx"}) {
        SCOPED_TRACE(image);
        auto spectrum = Save(Concat({code, program, code}));
        const TCliResult result =
            RunCli({"receive", "--port", link, "--count", "3", dir.Path(image)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Every file the log names is there; block 2's listing is named after the image.
        EXPECT_NE(result.err.find(" - " + dir.Path(image) + " (block 2)\n"), std::string::npos)
            << result.err;
        const std::string stem = image.substr(0, image.find('.'));
        for (const std::string& name : FolderNames()) {
            if (name.rfind(stem, 0) != 0) continue;
            EXPECT_TRUE(name == image || name == image + "-2.BAS") << name;
        }
        EXPECT_TRUE(std::filesystem::exists(dir.Path(image + "-2.BAS")));

        const std::string tzxlist = FindTool("tzxlist");
        ASSERT_FALSE(tzxlist.empty()) << "tzxlist (fuse-emulator-utils) is needed";
        TChildProcess list(tzxlist, {dir.Path(image)});
        ASSERT_EQ(list.Wait(10s), 0) << list.Err();
        const std::string& listing = list.Out();
        const std::string title = image == "all.tap" ? "all.tap   " : "multi.tzx ";
        const auto code1 = listing.find("Bytes: \"" + title + "\" CODE  32768, 4");
        const auto prog = listing.find("Program: \"" + title + "\" LINE 10", code1);
        const auto code2 = listing.find("Bytes: \"" + title + "\" CODE  32768, 4", prog);
        EXPECT_NE(code2, std::string::npos) << listing;
        EXPECT_EQ(listing.find("FAIL"), std::string::npos) << listing;
    }
}

TEST_F(CliTransferTest, NumbersTheFilesOfBlocksInARow) {
    auto spectrum = Save(Concat({code, program, code}));
    const TCliResult result =
        RunCli({"receive", "--quiet", "--port", link, "--count=3", dir.Path("one")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadBytes(dir.Path("one")), code);
    EXPECT_EQ(ReadBytes(dir.Path("one-2")), program);
    EXPECT_EQ(ReadBytes(dir.Path("one-3")), code);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("one-2.BAS")));
}

// Ctrl-C or SIGTERM in the middle of a block: every byte taken is kept and named, the port
// is closed, and nothing else is left in the folder.
TEST_F(CliTransferTest, AnInterruptedReceiveKeepsEveryByteTaken) {
    const Bytes big = BlockStream(3, 32768, 0xFFFF, 0xFFFF, PatternBytes(3000, 3, 1));
    for (const int signal : {SIGINT, SIGTERM}) {
        auto spectrum = Save(big, {"--baud", "4800", "--chunk", "8"});
        TCliProcess cli({"receive", "--port", link, "--force", dir.Path("cut.tap")});
        ASSERT_TRUE(cli.WaitForErr("Starting Transfer (Get)", 10s)) << cli.Err();
        std::this_thread::sleep_for(300ms);
        cli.Signal(signal);
        ASSERT_EQ(cli.Wait(10s), 130) << cli.Err();

        const Bytes kept = ReadBytes(dir.Path("cut.tap"));
        ASSERT_GT(kept.size(), 9u);
        ASSERT_LT(kept.size(), big.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), big.begin()));
        EXPECT_NE(cli.Err().find("Interrupted: \"" + dir.Path("cut.tap") + "\" keeps the " +
                                 std::to_string(kept.size()) +
                                 " bytes received, as a raw block, not a tape image\n"),
                  std::string::npos)
            << cli.Err();
        // The port was closed: the Spectrum saw the PC's end go in the middle of its block.
        EXPECT_EQ(spectrum->Wait(10s), 1) << spectrum->Err();
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"cut.tap", "stream.bin"}));
    }
}

TEST(CliTimeoutTest, GivesUpOnAQuietLineKeepingWhatCame) {
    struct Case {
        Bytes sent;
        std::string says;
    };
    const Bytes header = BlockStream(3, 32768, 0xFFFF, 0xFFFF, Bytes(100, 7));
    const Case cases[] = {
        {{}, "No block arrived within 0.5 s"},
        {Bytes(header.begin(), header.begin() + 4),
         "The block stopped after 4 of its 9 header bytes"},
        {Bytes(header.begin(), header.begin() + 19), "The block stopped after 10 of 100 bytes"},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        TPtyPeer peer;
        peer.Write(c.sent);
        const TCliResult result =
            RunCli({"receive", "--port", peer.PortPath(), "--timeout", "0.5", dir.Path("x.snp")});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find(" - " + c.says + "\n"), std::string::npos) << result.err;
        if (!c.sent.empty()) {
            EXPECT_EQ(ReadBytes(dir.Path("x.snp")), c.sent);
        }
    }
}

// A run of blocks that ends on a quiet line names no file for a block that never came.
TEST(CliTimeoutTest, ARunEndedByAQuietLineNamesOnlyTheFilesItMade) {
    TTempDir dir;
    TPtyPeer peer;
    const Bytes block = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3, 4});
    peer.Write(block);
    const TCliResult result = RunCli({"receive", "--port", peer.PortPath(), "--count", "0",
                                      "--timeout", "0.5", dir.Path("x.snp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(" - No block arrived within 0.5 s\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("x-2.snp"), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(dir.Path("x.snp")), block);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"x.snp"});
}

TEST_F(CliTransferTest, SendsAsPutFileDoes) {
    WriteBytes(dir.Path("code.snp"), code);
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", link, "--out", dir.Path("got.snp"), "--blocks", "2", "--timeout", "20"});
    ASSERT_TRUE(spectrum.WaitForLink(link, 10s)) << spectrum.Err();
    const TCliResult result = RunCli({"send", "--port", link, "--autoload", dir.Path("code.snp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")),
              Concat({Bytes(CodeAutoloader.begin(), CodeAutoloader.end()), code}));
}

// A tape goes block by block; info numbers its blocks as send --blocks takes them.
TEST_F(CliTransferTest, SendsTheChosenBlocksOfATape) {
    const Bytes codeData = {9, 8, 7, 6, 5};
    WriteBytes(
        dir.Path("game.tap"),
        Concat(
            {TapBlock(0, TapeHeaderData(3, "first", 4, 32768, 32768)), TapBlock(255, {1, 2, 3, 4}),
             TapBlock(0, TapeHeaderData(3, "second", 5, 40000, 32768)), TapBlock(255, codeData)}));
    const TCliResult info = RunCli({"info", dir.Path("game.tap")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("2  Bytes  \"second\"      5 bytes  at 40000"), std::string::npos)
        << info.out;

    TVirtualSpectrumProcess spectrum(
        {"load", "--link", link, "--out", dir.Path("got.snp"), "--timeout", "20"});
    ASSERT_TRUE(spectrum.WaitForLink(link, 10s)) << spectrum.Err();
    const TCliResult result =
        RunCli({"send", "--port", link, "--blocks", "2", dir.Path("game.tap")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")), BlockStream(3, 40000, 0xFFFF, 0xFFFF, codeData));

    const TCliResult wrong =
        RunCli({"send", "--port", link, "--blocks", "2-x", dir.Path("game.tap")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("--blocks takes block numbers"), std::string::npos) << wrong.err;
}

// A block without a header goes where --start says, as the window's address field does.
TEST_F(CliTransferTest, StartGivesABlockWithoutAHeaderItsAddress) {
    const Bytes data = PatternBytes(300, 3, 1);
    WriteBytes(dir.Path("bare.tap"), TapBlock(255, data));
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", link, "--out", dir.Path("got.snp"), "--timeout", "20"});
    ASSERT_TRUE(spectrum.WaitForLink(link, 10s)) << spectrum.Err();
    const TCliResult result = RunCli(
        {"send", "--port", link, "--blocks", "1", "--start", "1:40000", dir.Path("bare.tap")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")), BlockStream(3, 40000, 0xFFFF, 0xFFFF, data));
}

// A loader that takes its time between blocks, with blocks far larger than what the
// pseudo-terminal queues: the send waits for each block to start, however long.
TEST_F(CliTransferTest, WaitsThroughTheLoadersPausesBetweenLargeBlocks) {
    const TCodeTape tape = CodeTape(3, 40000);
    WriteBytes(dir.Path("game.tap"), tape.image);
    TVirtualSpectrumProcess spectrum({"load", "--link", link, "--out", dir.Path("got.snp"),
                                      "--blocks", "3", "--pause-before", "2:5", "--pause-before",
                                      "3:5", "--timeout", "60"});
    ASSERT_TRUE(spectrum.WaitForLink(link, 10s)) << spectrum.Err();
    const TCliResult result = RunCli({"send", "--port", link, "--quiet", dir.Path("game.tap")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")), tape.stream);
}

TEST_F(CliTransferTest, ASpectrumThatStopsTakingBytesFailsTheSend) {
    // A pseudo-terminal only pushes back after some 19 KB, so the file must be larger.
    Bytes file = BlockStream(3, 0, 0xFFFF, 0xFFFF, Bytes(65535, 0xE5));
    WriteBytes(dir.Path("big.snp"), file);
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", link, "--stop-after", "100", "--timeout", "60"});
    ASSERT_TRUE(spectrum.WaitForLink(link, 10s)) << spectrum.Err();
    const TCliResult result = RunCli({"send", "--port", link, "--quiet", dir.Path("big.snp")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.substr(0, 84),
              "dazov-cli: Transfer Error\n"
              "dazov-cli: The Spectrum took no byte for 1.1 s after byte ")
        << result.err;
}

// Ctrl-C in the middle of a send ends it cleanly: the log says so and the port is closed.
TEST_F(CliTransferTest, AnInterruptedSendEndsCleanly) {
    const Bytes file = BlockStream(3, 0, 0xFFFF, 0xFFFF, Bytes(65535, 0xE5));
    WriteBytes(dir.Path("big.snp"), file);
    // The Spectrum stops part way, so that the send is still waiting when Ctrl-C comes
    // however fast this machine fills the pseudo-terminal.
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", link, "--stop-after", "30000", "--timeout", "60"});
    ASSERT_TRUE(spectrum.WaitForLink(link, 10s)) << spectrum.Err();
    TCliProcess cli({"send", "--port", link, dir.Path("big.snp")});
    ASSERT_TRUE(cli.WaitForErr("Starting Transfer (Put)", 10s)) << cli.Err();
    std::this_thread::sleep_for(200ms);
    cli.Signal(SIGINT);
    ASSERT_EQ(cli.Wait(10s), 130) << cli.Err();
    EXPECT_NE(cli.Err().find(" - Transfer cancelled\n"), std::string::npos) << cli.Err();
    // The Spectrum saw the PC's end close.
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("big.snp")), file);
}

// On a terminal the bar redraws in place and ends with the completion line; into a pipe
// (every other test) there is no bar.
TEST_F(CliTransferTest, DrawsAProgressBarOnATerminal) {
    auto spectrum = Save(BlockStream(3, 32768, 0xFFFF, 0xFFFF, PatternBytes(1500, 1, 0)),
                         {"--baud", "9600", "--chunk", "16"});
    TPtyPeer terminal;
    std::atomic<bool> done = false;
    std::string shown;
    std::thread reader([&] {
        while (!done) {
            const Bytes got = terminal.Read(4096, 50ms);
            shown.append(got.begin(), got.end());
        }
    });
    TCliProcess cli({"receive", "--port", link, dir.Path("bar.snp")}, terminal.PortSide());
    const int exitCode = cli.Wait(30s);
    std::this_thread::sleep_for(200ms);
    done = true;
    reader.join();
    ASSERT_EQ(exitCode, 0);
    EXPECT_NE(shown.find("\r\033[K["), std::string::npos) << shown;
    EXPECT_NE(shown.find(" bytes "), std::string::npos) << shown;
    EXPECT_NE(shown.find("/1500 bytes 100%"), std::string::npos) << shown;
    const auto completed = shown.find("Transfer completed (");
    ASSERT_NE(completed, std::string::npos) << shown;
    EXPECT_EQ(shown.find("\r\033[K[", completed), std::string::npos) << "no bar after the end";
}

}  // namespace
