/*
 * Runs the real link and engine against the virtual Spectrum started as a separate process that
 * serves the link at linkPath. Each test waits for that link before it starts a transfer. In
 * "save" mode the process gives out a block built from source options, which the engine receives
 * and converts. In "load" mode it takes what the engine sends and, where --out is given, writes it
 * to a file. The context carries StandardConversions(), so a received program saved as .tap also
 * gets a listing file. One test also runs the external zmakebas tool to make the tape's loader and
 * the rewritten loader it expects.
 */
#include <gtest/gtest.h>

#include "block_send.h"
#include "byte_streams.h"
#include "cancel_token.h"
#include "external_tools.h"
#include "fakes.h"
#include "qt_serial_link.h"
#include "receive.h"
#include "send.h"
#include "standard_conversions.h"
#include "tape_builders.h"
#include "tape_send.h"
#include "temp_dir.h"
#include "virtual_spectrum_process.h"

namespace {

using namespace std::chrono_literals;

// The real link and engine against the virtual Spectrum running as its own process, as a
// user would try the program without a Spectrum.
class VirtualSpectrumTest : public ::testing::Test {
  protected:
    // Gets one block that the virtual Spectrum saves with the given source options.
    void GetFile(const std::vector<std::string>& source, const std::string& saveAs) {
        std::vector<std::string> args{"save",    "--link", linkPath,    "--chunk", "37",
                                      "--delay", "0.1",    "--timeout", "20"};
        // Fixed options come first, then the caller's source options such as --code or --program.
        args.insert(args.end(), source.begin(), source.end());
        TVirtualSpectrumProcess spectrum(args);
        // The receive can only start once the link exists. On failure the process's error output
        // is shown.
        ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
        StartReceive(context, settings, dir.Path(saveAs));
        // On failure the message reports how many bytes came, the whole log and what the process
        // printed.
        EXPECT_EQ(ReceiveBlock(context, 4096, uninterrupted, TAfterBlock::Drop, 20s).end,
                  TReceiveEnd::Completed)
            << state.byteCount
            << " bytes came; the log: " << testing::PrintToString(view.Messages())
            << "\nthe virtual Spectrum said: " << spectrum.Err();
        // A completed receive leaves the port open, so it is closed here before waiting for the
        // process to exit with status 0.
        link.Close();
        EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    }

    TTempDir dir;
    // Declared after dir, whose Path it uses; settings below uses linkPath in turn.
    std::string linkPath = dir.Path("ttyVSPEC");
    TLineSettings settings{linkPath, 19200, 4096};
    TRecordingView view;
    TFixedClock clock;
    TActivityLog log{view, clock};
    TTransferState state;
    TQtSerialLink link;
    TTransferContext context{state, log, link, StandardConversions()};
    TCancelToken uninterrupted;
};

TEST_F(VirtualSpectrumTest, GetsACodeBlockAsASnapshot) {
    const Bytes code = PatternBytes(300, 7, 0);
    WriteBytes(dir.Path("game.bin"), code);
    GetFile({"--code", dir.Path("game.bin"), "--start", "32768"}, "game.snp");
    // 300 bytes at 32768 give length 0x012C and start 0x8000, written low byte first as 0x2C 0x01
    // and 0x00 0x80, then four 0xFF bytes.
    EXPECT_EQ(ReadBytes(dir.Path("game.snp")),
              Concat({{0x03, 0x2C, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, code}));
    // The fixed clock does not move during the transfer, so elapsed time is zero and the rate
    // reads 0.00.
    EXPECT_EQ(view.Messages().back(), "Transfer completed (0.00Kb/sec)");
}

TEST_F(VirtualSpectrumTest, GetsAProgramAsATapeImageWithItsListing) {
    // 10 PRINT "HI"
    const Bytes program{0x00, 0x0A, 0x06, 0x00, 0xF5, 0x22, 0x48, 0x49, 0x22, 0x0D};
    WriteBytes(dir.Path("prog.bin"), program);
    GetFile({"--program", dir.Path("prog.bin"), "--line", "10"}, "prog.tap");
    // The listing is written beside the tape image under the same name plus ".BAS", each line
    // ending in CR LF.
    EXPECT_EQ(ReadBytes(dir.Path("prog.tap.BAS")),
              (Bytes{' ', ' ', '1', '0', ' ', ' ', 'P', 'R', 'I', 'N', 'T', ' ', '"', 'H', 'I', '"',
                     '\r', '\n'}));
    const Bytes tape = ReadBytes(dir.Path("prog.tap"));
    // The .tap image holds a 21-byte header block, then a 2-byte length, a flag byte, the program
    // and a checksum byte: 21 + 2 + 1 + 10 + 1 = 35 bytes.
    ASSERT_EQ(tape.size(), 21u + 2u + 1u + program.size() + 1u);
    EXPECT_EQ(tape[3], 0);                     // a program
    EXPECT_EQ(tape[16] + 256 * tape[17], 10);  // autostart line
    EXPECT_EQ(tape[18] + 256 * tape[19], 10);  // program length
}

TEST_F(VirtualSpectrumTest, PutsACodeSnapshotBehindTheAutoloader) {
    const Bytes file{0x03, 0x04, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    WriteBytes(dir.Path("code.snp"), file);
    // The process writes what it loads to got.snp, which must equal CodeAutoloader followed by the
    // file unchanged.
    TVirtualSpectrumProcess spectrum({"load", "--link", linkPath, "--out", dir.Path("got.snp"),
                                      "--blocks", "2", "--timeout", "20"});
    ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
    SendFile(context, settings, dir.Path("code.snp"), true, uninterrupted);
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")),
              Concat({Bytes(CodeAutoloader.begin(), CodeAutoloader.end()), file}));
    EXPECT_FALSE(state.sending);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(VirtualSpectrumTest, ASpectrumThatStopsTakingBytesGivesATransferError) {
    // A pseudo-terminal only pushes back after some 19 KB, so the file must be larger.
    Bytes file{0x03, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    file.resize(9 + 65535, 0xE5);
    WriteBytes(dir.Path("big.snp"), file);
    // The process stops taking bytes after --stop-after 100, leaving SendFile to end by its own
    // time-out.
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", linkPath, "--stop-after", "100", "--timeout", "60"});
    ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
    // Autoload is off, so no loader goes before the file.
    SendFile(context, settings, dir.Path("big.snp"), false, uninterrupted);
    const std::vector<std::string> messages = view.Messages();
    EXPECT_EQ(messages[messages.size() - 2], "Transfer Error");
    EXPECT_EQ(messages.back().substr(0, 47), "The Spectrum took no byte for 1.1 s after byte ");
    EXPECT_FALSE(state.sending);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
}

// The program zmakebas makes of the BASIC text, autostarting at line 10: the bytes of
// loader.tap, which it leaves in dir.
Bytes ZmakebasTape(const TTempDir& dir, const std::string& basic) {
    const std::string zmakebas = FindTool("zmakebas");
    // EXPECT rather than ASSERT: the helper returns a value, and a missing tool still shows up as
    // a failure here and in the tape read after it.
    EXPECT_FALSE(zmakebas.empty()) << "zmakebas not found; scripts/setup.sh installs it";
    WriteBytes(dir.Path("loader.bas"), TextBytes(basic));
    const TCommandResult made =
        RunCommand(zmakebas + " -a 10 -n loader -o " + Quoted(dir.Path("loader.tap")) + " " +
                   Quoted(dir.Path("loader.bas")));
    EXPECT_EQ(made.status, 0) << made.output;
    return ReadBytes(dir.Path("loader.tap"));
}

TEST_F(VirtualSpectrumTest, PutsATapeWithItsLoaderRewrittenBlockAfterBlock) {
    const Bytes screen = PatternBytes(6912, 7, 1);
    const Bytes code = PatternBytes(500, 3, 2);
    // The tape is the zmakebas loader, then a header and data block for the screen, then a header
    // and data block for 500 bytes of code at 25000.
    const Bytes tape = Concat(
        {ZmakebasTape(dir,
                      "10 CLEAR 24999: LOAD \"\"SCREEN$: LOAD \"\"CODE: RANDOMIZE USR 25000\n"),
         TapBlock(0, TapeHeaderData(3, "picture", 6912, 16384, 32768)), TapBlock(255, screen),
         TapBlock(0, TapeHeaderData(3, "game", 500, 25000, 32768)), TapBlock(255, code)});
    WriteBytes(dir.Path("game.tap"), tape);
    // What the Spectrum must get first: the loader as if typed with LOAD *"b".
    TTempDir expectedDir;
    // A second temporary directory keeps this loader.tap apart from the one the real tape was
    // built from. Only its single program row is kept, as the bytes the Spectrum should get.
    ZmakebasTape(expectedDir,
                 "10 CLEAR 24999: LOAD *\"b\"SCREEN$: LOAD *\"b\"CODE: "
                 "RANDOMIZE USR 25000\n");
    const std::vector<TTapeRow> rewritten = TapeRows(ReadTapeImage(expectedDir.Path("loader.tap")));
    ASSERT_EQ(rewritten.size(), 1u);
    const Bytes program = rewritten[0].data;
    // The expected header below writes this length as one low byte with a zero high byte, so the
    // loader must stay under 256 bytes.
    const auto length = static_cast<std::uint8_t>(program.size());

    // The loader takes its time before the screen, longer than a byte's time-out.
    TVirtualSpectrumProcess spectrum({"load", "--link", linkPath, "--out", dir.Path("got.snp"),
                                      "--blocks", "3", "--pause-before", "2:1.5", "--timeout",
                                      "20"});
    ASSERT_TRUE(spectrum.WaitForLink(linkPath, 10s)) << spectrum.Err();
    const std::vector<TTapeRow> rows = TapeRows(ReadTapeImage(dir.Path("game.tap")));
    // plan.notes carries the LOAD rewrites logged as messages[1] and messages[2], after the file
    // name in messages[0].
    const TTapeSendPlan plan = PlanTapeSend(rows, {{{1, {}}, {2, {}}, {3, {}}}, true});
    EXPECT_EQ(
        SendBlocks(context, settings, dir.Path("game.tap"), plan.notes, plan.blocks, uninterrupted)
            .end,
        TSendEnd::Completed);
    EXPECT_EQ(spectrum.Wait(10s), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")),
              Concat({{0, length, 0, 0x05, 0x5D, length, 0, 10, 0},
                      program,
                      {3, 0x00, 0x1B, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF},
                      screen,
                      {3, 0xF4, 0x01, 0xA8, 0x61, 0xFF, 0xFF, 0xFF, 0xFF},
                      code}));
    const auto messages = view.Messages();
    EXPECT_EQ(messages[1], "Line 10: LOAD \"\"SCREEN$ → LOAD *\"b\"SCREEN$");
    EXPECT_EQ(messages[2], "Line 10: LOAD \"\"CODE → LOAD *\"b\"CODE");
    EXPECT_EQ(messages.back(), "Transfer completed (0.00Kb/sec)");
    EXPECT_FALSE(state.sending);
    EXPECT_FALSE(link.IsOpen());
}

}  // namespace
