// dazov-cli cartridge against the real Interface 1 ROM in Fuse: a cartridge formatted and
// filled by the ROM itself, and an image of ours that Fuse holds, each read whole through
// the serial line. Skipped, with what is missing, where the ROMs or Fuse are not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "cartridge_builders.h"
#include "cartridge_catalogue.h"
#include "cli_process.h"
#include "external_tools.h"
#include "fuse_attempts.h"
#include "fuse_spectrum.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

// Fuse's own limit on a run, so that a stuck test still ends: 30 minutes of Spectrum time.
constexpr char kTimeLimit[] = "break time 0 if spectrum:frames > 90000\ncommands 1\nexit 3\nend";

std::string Tape(const TTempDir& dir, const std::string& program) {
    const std::string source = dir.Path("prog.bas");
    WriteBytes(source, std::vector<std::uint8_t>(program.begin(), program.end()));
    const TCommandResult made = RunCommand(FindTool("zmakebas") + " -a 10 -o " +
                                           Quoted(dir.Path("prog.tap")) + " " + Quoted(source));
    EXPECT_EQ(made.status, 0) << made.output;
    return dir.Path("prog.tap");
}

// The 48K ROM waits for a key after a report: the loader's line 10 has ended (the start-up
// message waits there too, before any line has run). ERR_NR is printed.
constexpr char kBasicEnded[] =
    "\nbreak 0x15d4 if [0x5c45] == 10\ncommands 2\nprint [0x5c3a]\nexit 0\nend";

struct TFuseRead {
    TCliResult cli{-1, "", ""};  // -1 also when dazov-cli never started
    int fuseExit = -1;           // 0 once BASIC ended with a report
    std::string fuseOutput;
    std::string seen;  // for a failure message: what Fuse and the line did
};

// Prints 0x5a when BASIC starts the line that loads from the line: the Spectrum is ready for
// the PC, as when a user starts the read. Once, through a variable.
std::string ReadyMark(int line, int breakpoint) {
    return "\nbreak time 0 if [0x5c45] == " + std::to_string(line) + " && $ready == 0\ncommands " +
           std::to_string(breakpoint) + "\nset $ready 1\nprint 0x5a\ncontinue\nend";
}

// dazov-cli cartridge against Fuse, started once BASIC runs loaderLine. A script of the
// debugger's that breaks where the ROM writes to a cartridge must not be given while the ROM
// still writes (endOfBasic false). Each run starts from a copy of the cartridge.
TFuseRead ReadThroughFuse(const std::string& tape, const std::string& cartridge,
                          const std::string& out, int loaderLine, bool endOfBasic) {
    return RunOnFuse([&](TFuseAttempt& attempt) {
        const std::string inserted = attempt.Dir().Path("inserted.mdr");
        std::filesystem::copy_file(cartridge, inserted);
        std::filesystem::remove(out);
        TFuseSpectrum& spectrum =
            attempt.StartFuse(tape, inserted,
                              std::string(kTimeLimit) + (endOfBasic ? kBasicEnded : "") +
                                  ReadyMark(loaderLine, endOfBasic ? 3 : 2));
        TFuseRead result;
        if (!spectrum.WaitForPrint("0x5a")) {
            result.seen =
                "BASIC never reached line " + std::to_string(loaderLine) + "; " + spectrum.Seen();
            return result;
        }
        TCliProcess cli({"cartridge", "--port", spectrum.PortPath(), "--baud", "19200", out});
        result.cli.exitCode = cli.WaitWhile([&] { return spectrum.Progressing(); });
        result.cli.out = cli.Out();
        result.cli.err = cli.Err();
        if (endOfBasic) {
            result.fuseExit = spectrum.Wait();
            result.fuseOutput = spectrum.Output();
        }
        result.seen = (result.cli.exitCode == -1 ? "dazov-cli was killed as Fuse stopped making "
                                                   "progress; "
                                                 : "") +
                      spectrum.Seen();
        return result;
    });
}

class CliCartridgeFuseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = TFuseSpectrum::MissingParts();
        if (!missing.empty()) GTEST_SKIP() << "Fuse with the real ROMs is needed: " << missing;
    }
    TTempDir dir;
};

TEST_F(CliCartridgeFuseTest, ReadsACartridgeTheRomFormattedAndFilled) {
    // 180 blank sectors: the ROM's FORMAT numbers them 180 down to 1.
    WriteBytes(dir.Path("blank.mdr"), std::vector<std::uint8_t>(180 * 543 + 1, 0));
    const std::string tape = Tape(dir,
                                  "10 FORMAT \"m\";1;\"fusetest\"\n"
                                  "20 FOR i=0 TO 999: POKE 32768+i,i-256*INT (i/256): NEXT i\n"
                                  "30 SAVE *\"m\";1;\"code\" CODE 32768,1000\n"
                                  "40 SAVE *\"m\";1;\"screen\" SCREEN$\n"
                                  "50 DIM a(10): FOR i=1 TO 10: LET a(i)=i*i: NEXT i\n"
                                  "55 SAVE *\"m\";1;\"nums\" DATA a()\n"
                                  "60 OPEN #4;\"m\";1;\"text\": PRINT #4;\"hello\": CLOSE #4\n"
                                  "70 SAVE *\"m\";1;\"gone\" CODE 32768,600\n"
                                  "75 ERASE \"m\";1;\"gone\"\n"
                                  "80 SAVE *\"m\";1;\"prog\" LINE 10\n"
                                  "90 FORMAT \"b\";19200: LOAD *\"b\"\n");
    // 0x15D4 is also inside the Interface 1 ROM's cartridge writing, which FORMAT in line 10
    // runs: no check of BASIC's end here.
    const TFuseRead read =
        ReadThroughFuse(tape, dir.Path("blank.mdr"), dir.Path("got.mdr"), 90, false);
    const TCliResult& result = read.cli;
    ASSERT_EQ(result.exitCode, 0) << result.err << read.seen;

    const TCartridgeImage image = ReadCartridgeImage(dir.Path("got.mdr"));
    ASSERT_EQ(image.sectors.size(), 180u);
    for (std::size_t s = 0; s < 180; ++s) {
        const TSector& sector = image.sectors[s];
        EXPECT_EQ(sector.Number(), 180 - static_cast<int>(s));
        EXPECT_TRUE(sector.Settled()) << sector.Number();
        EXPECT_EQ(sector.CartridgeName(), "fusetest");
    }
    const TCartridgeCatalogue catalogue = ReadCatalogue(image.sectors);
    ASSERT_EQ(catalogue.files.size(), 5u);  // "gone" is erased
    const char* const kinds[] = {"code", "number array", "program", "screen", "print file"};
    const char* const names[] = {"code", "nums", "prog", "screen", "text"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(catalogue.files[i].name, names[i]);
        EXPECT_EQ(catalogue.files[i].Kind(), kinds[i]);
        EXPECT_TRUE(catalogue.files[i].complete) << names[i];
    }
    std::vector<std::uint8_t> code(1000);
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(catalogue.files[0].data, code);
    EXPECT_EQ(catalogue.files[0].header.Start(), 32768);
    EXPECT_EQ(catalogue.files[1].data.size(), 3u + 10 * 5);
    EXPECT_EQ(catalogue.files[2].header.Param2(), 10);  // SAVE ... LINE 10
    EXPECT_EQ(catalogue.files[3].data.size(), 6912u);
    EXPECT_EQ(std::string(catalogue.files[4].data.begin(), catalogue.files[4].data.end()),
              "hello\r");
    EXPECT_NE(result.err.find("Cartridge \"fusetest\": 180 sectors"), std::string::npos)
        << result.err;
}

TEST_F(CliCartridgeFuseTest, GivesBackTheImageFuseHoldsSectorForSector) {
    TCartridgeImage cartridge = FormattedCartridge("held", 150, true);
    std::vector<std::uint8_t> bytes(9000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
    PutFile(cartridge, "data", SavedFileBytes(3, 30000, 0xFFFF, 0xFFFF, bytes), true);
    PutFile(cartridge, "log", std::vector<std::uint8_t>(3000, 'x'), false);
    // A sector in use whose data fails stays as it is, and is reported.
    SectorNumbered(cartridge, 140).bytes[77] ^= 0x20;
    cartridge.writeProtected = true;
    WriteCartridgeImage(cartridge, dir.Path("held.mdr"));
    const std::string tape = Tape(dir, "10 FORMAT \"b\";19200: LOAD *\"b\"\n");
    const TFuseRead read =
        ReadThroughFuse(tape, dir.Path("held.mdr"), dir.Path("got.mdr"), 10, true);
    const TCliResult& result = read.cli;
    ASSERT_EQ(result.exitCode, 0) << result.err << read.seen;
    // The reader gave the Spectrum back to BASIC, which ended with "0 OK".
    EXPECT_EQ(read.fuseExit, 0) << read.seen;
    EXPECT_NE(read.fuseOutput.find("0xff"), std::string::npos) << read.fuseOutput;
    EXPECT_EQ(ReadBytes(dir.Path("got.mdr")), ReadBytes(dir.Path("held.mdr")));
    EXPECT_NE(result.err.find("Checksums never held in sectors 140; kept as read"),
              std::string::npos)
        << result.err;
}

TEST_F(CliCartridgeFuseTest, ATapeMadeACartridgeRunsFromIt) {
    // A game on tape: its loader, a screen, and code that marks 32000 and stays in a loop.
    const std::string loader =
        Tape(dir, "10 CLEAR 29999: LOAD \"\"SCREEN$: LOAD \"\"CODE: RANDOMIZE USR 30000\n");
    const Bytes code{0x3E, 0x2A, 0x32, 0x00, 0x7D, 0x18, 0xFE};  // LD A,42: LD (32000),A: JR $
    const Bytes screen = PatternBytes(6912, 1, 0);
    WriteBytes(dir.Path("game.tap"),
               Concat({ReadBytes(loader), TapBlock(0, TapeHeaderData(3, "title", 6912, 16384, 0)),
                       TapBlock(255, screen), TapBlock(0, TapeHeaderData(3, "game", 7, 30000, 0)),
                       TapBlock(255, code)}));
    const TCliResult made = RunCli({"convert", dir.Path("game.tap"), dir.Path("game.mdr")});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    // The Spectrum loads "run" from microdrive 1, which runs by itself and loads the rest.
    const std::string start = Tape(dir, "10 LOAD *\"m\";1;\"run\"\n");
    TFuseSpectrum spectrum(dir.Root().string(), start, dir.Path("game.mdr"),
                           std::string(kTimeLimit) +
                               "\nbreak 30005\ncommands 2\nprint [32000]\nprint [16484]\nexit "
                               "0\nend");
    ASSERT_EQ(spectrum.Wait(), 0) << spectrum.Seen();
    // The code's mark, then a byte of the screen.
    EXPECT_NE(spectrum.Output().find("0x2a\n0x64"), std::string::npos) << spectrum.Output();
}

}  // namespace
