// A BASIC text made into a program by dazov-cli: converted to files, refused when malformed,
// and sent to the real ROM in Fuse, where it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "basic_program_block.h"
#include "cli_process.h"
#include "external_tools.h"
#include "fuse_spectrum.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// CRLF line ends, a comment line, .25 without its leading zero, DEF FN and BIN, and backslash
// escapes in the string, all of which the converter must accept.
const std::string kProgram =
    "# a test\r\n"
    "100 LET a=0.5+.25: DEF FN f(x,y)=x*y+1\r\n"
    "110 POKE 40000,FN f(6,7): POKE 40001,a*100: POKE 40002,BIN 101\r\n"
    "120 PRINT \"\\a`\\*\\::\";: STOP\r\n";

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

TEST(BasicTextCli, ConvertsToATapeOrASnapshotFile) {
    TTempDir dir;
    WriteText(dir.Path("averylongname.bas"), kProgram);
    // The expected bytes come from TokeniseBasicText, so this test checks the files' layout rather
    // than the tokenising.
    const Bytes program = TokeniseBasicText(kProgram).bytes;

    ASSERT_EQ(RunCli({"convert", "--autostart", "100", dir.Path("averylongname.bas"),
                      dir.Path("prog.snp")})
                  .exitCode,
              0);
    const TOutgoingBlock block = ProgramBlock({program, 3}, 100);
    Bytes expected(block.header.bytes.begin(), block.header.bytes.end());
    expected.insert(expected.end(), program.begin(), program.end());
    EXPECT_EQ(ReadBytes(dir.Path("prog.snp")), expected);

    const TCliResult tape =
        RunCli({"convert", dir.Path("averylongname.bas"), dir.Path("prog.tap")});
    ASSERT_EQ(tape.exitCode, 0) << tape.err;
    const Bytes image = ReadBytes(dir.Path("prog.tap"));
    // Each .tap block is a two-byte length, a flag, data and a checksum: a 17-byte header makes
    // 21, and the program's block adds 4.
    ASSERT_EQ(image.size(), 21 + 4 + program.size());  // header block, then data block
    // Offsets count from the header's flag at 2 and type at 3; the name at 4 is cut to ten
    // characters.
    EXPECT_EQ(std::string(image.begin() + 4, image.begin() + 14), "averylongn");
    EXPECT_EQ(image[14] + 256 * image[15], program.size());  // length
    // With no --autostart the start line is 32768 or more, which the ROM takes as no autostart.
    EXPECT_EQ(image[16] + 256 * image[17], 32768 + 32767);   // no line to start at
    EXPECT_EQ(image[18] + 256 * image[19], program.size());  // the program's length
    // The data starts after the 21 header bytes, a length and a flag, at 24, and ends before the
    // checksum.
    EXPECT_EQ(Bytes(image.begin() + 24, image.end() - 1), program);
}

TEST(BasicTextCli, MalformedTextIsRefusedWithItsLineAndNothingIsMadeOrSent) {
    TTempDir dir;
    WriteText(dir.Path("bad.bas"), "10 PRINT 1\n20 PRINT \"oops\n");
    const TCliResult converted = RunCli({"convert", dir.Path("bad.bas"), dir.Path("bad.tap")});
    EXPECT_EQ(converted.exitCode, 2);
    EXPECT_NE(converted.err.find("bad.bas line 2: a string is not closed"), std::string::npos)
        << converted.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.tap")));
    // Refused before the port is opened: a port that is not there would give 3.
    const TCliResult sent =
        RunCli({"send", "--port", dir.Path("no-such-port"), dir.Path("bad.bas")});
    EXPECT_EQ(sent.exitCode, 2);
    EXPECT_NE(sent.err.find("bad.bas line 2:"), std::string::npos) << sent.err;
    EXPECT_EQ(RunCli({"send", "--port", dir.Path("p"), "--autostart", "10000", dir.Path("bad.bas")})
                  .exitCode,
              2);
}

TEST(BasicTextCli, SentWithAutostartItRunsOnTheRealRom) {
    const std::string missing = TFuseSpectrum::MissingParts();
    if (!missing.empty()) GTEST_SKIP() << "Fuse with the real ROMs is needed: " << missing;
    ASSERT_FALSE(FindTool("zmakebas").empty()) << "zmakebas is not installed";
    TTempDir dir;
    // The boot tape sets the Interface 1 line to 19200 and loads from it, matching the --baud
    // given to the CLI below.
    WriteText(dir.Path("boot.bas"), "10 FORMAT \"b\";19200: LOAD *\"b\"\n");
    const TCommandResult made = RunCommand("zmakebas -a 10 -o " + Quoted(dir.Path("boot.tap")) +
                                           " " + Quoted(dir.Path("boot.bas")));
    ASSERT_EQ(made.status, 0) << made.output;
    WriteText(dir.Path("test.bas"), kProgram);

    // After the program's report the ROM waits for a key: there the results are read.
    const std::string script =
        "break 0x15d4 if [0x5c3a] > 0\ncommands 1\nprint [0x5c3a]\nprint [40000]\nprint [40001]\n"
        "print [40002]\nexit 0\nend\nbreak time 0 if spectrum:frames > 9000\ncommands 2\n"
        "exit 3\nend";
    // The script's first breakpoint prints ERR_NR and the three POKEd bytes and exits 0; the
    // second exits 3 once 9000 frames, about three minutes of Spectrum time, have passed.
    TFuseSpectrum fuse(dir.Root().string(), "boot.tap", "", script);
    const TCliResult sent = RunCli({"send", "--port", fuse.PortPath(), "--baud", "19200",
                                    "--autostart", "100", dir.Path("test.bas")});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    // Exit 3 from that frame limit, or any other failure, fails here with Fuse's output.
    ASSERT_EQ(fuse.Wait(180s), 0) << "the program did not come to its end\n" << fuse.Output();
    std::vector<unsigned> printed;
    std::istringstream out(fuse.Output());
    for (std::string line; std::getline(out, line);) {
        // Only Fuse's prints start with 0x, and they are read as hex.
        if (line.rfind("0x", 0) == 0) printed.push_back(std::stoul(line, nullptr, 16));
    }
    // Report 9 (STOP statement), FN f(6,7) = 43, 0.75 * 100 = 75, BIN 101 = 5.
    EXPECT_EQ(printed, (std::vector<unsigned>{8, 43, 75, 5})) << fuse.Output();
}

}  // namespace
