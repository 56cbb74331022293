/*
 * Checks how dazov-cli handles its command line. A table of faulty invocations is run one by one
 * as child processes. Each must give its listed exit code and name its reason on stderr: 2 for a
 * usage or input fault, 3 for a port that cannot be opened. Afterwards no refused command may have
 * written a file or touched an existing one. A second test checks every command's help, the list
 * of exit codes and the --version output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_streams.h"
#include "cli_process.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

TEST(CliCommandLineTest, RefusalsGiveTheirExitCodeAndSayWhy) {
    TTempDir dir;
    const std::string code = dir.Path("code.snp");
    // A valid code snapshot: three bytes of type 3 loading at 32768.
    WriteBytes(code, BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3}));
    // Three bytes, too few for a block header, so convert calls it not a snapshot file.
    WriteBytes(dir.Path("short.snp"), {3, 4, 0});
    WriteBytes(dir.Path("cut.snp"), BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3, 4}));
    // Cutting the four-byte block to 11 bytes leaves 11 - 9 = 2 data bytes after its header, which
    // the refusal must report.
    std::filesystem::resize_file(dir.Path("cut.snp"), 11);
    // A single byte is not a readable tape. The file also serves as an existing output that needs
    // --force, and is checked unchanged at the end.
    WriteBytes(dir.Path("taken.tap"), {1});
    WriteBytes(dir.Path("notes.txt"), TextBytes("Not a Spectrum block at all"));
    // A program with its header, bytes without one, then code with its header.
    const std::string tape = dir.Path("game.tap");
    // Five .tap blocks, but the CLI numbers them 3: block 1 is the loader (header and data), block
    // 2 is the three bytes with no header, and block 3 is the code.
    WriteBytes(tape, Concat({TapBlock(0, TapeHeaderData(0, "loader", 2, 10, 2)),
                             TapBlock(255, {1, 2}), TapBlock(255, {5, 6, 7}),
                             TapBlock(0, TapeHeaderData(3, "code", 4, 32768, 32768)),
                             TapBlock(255, {1, 2, 3, 4})}));
    // A path that does not exist, so opening it as a port fails and the exit code is 3.
    const std::string missingPort = dir.Path("no-such-port");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {{}, 2, "say which command"},
        {{"fetch"}, 2, "not 'fetch'"},
        {{"receive", "x.snp"}, 2, "--port PORT is needed"},
        {{"receive", "--port", "ttyS9"}, 2, "receive takes one FILE"},
        {{"receive", "--port", "ttyS9", "--baud", "9601", "x"}, 2, "--baud takes one of 110, 300"},
        {{"receive", "--port", "ttyS9", "--count", "-1", "x"}, 2, "--count takes a whole number"},
        {{"receive", "--port", "ttyS9", "--timeout", "0", "x"}, 2, "--timeout takes a number"},
        {{"receive", "--port", "ttyS9", "--autoload", "x"}, 2, "--autoload is not an option of"},
        {{"receive", "--port"}, 2, "--port needs a value"},
        {{"receive", "--force=yes", "--port", "p", "x"}, 2, "--force takes no value"},
        {{"receive", "--port", "ttyS9", dir.Path("taken.tap")}, 2, "give --force to replace it"},
        {{"receive", "--port", missingPort, dir.Path("new.snp")}, 3, "No such file or directory"},
        {{"send", "--port", missingPort, code}, 3, "Unable to open com port"},
        {{"send", "--port", "ttyS9", dir.Path("absent.snp")}, 2, "Cannot open file"},
        {{"send", "--port", "ttyS9", dir.Path("taken.tap")}, 2, "Cannot read tape image"},
        {{"send", "--port", "ttyS9", "--blocks", "1", code}, 2, "go with a tape image"},
        {{"send", "--port", "ttyS9", "--start", "2:32768", code}, 2, "go with a tape image"},
        {{"send", "--port", "ttyS9", dir.Path("notes.txt")},
         2,
         "notes.txt does not start with a block header: type 78, 29807 bytes announced, 18 "
         "follow; LOAD *\"b\" will not load it; --raw sends it anyway"},
        {{"send", "--port", "ttyS9", "--blocks", "", tape}, 2, "not an empty list"},
        {{"send", "--port", "ttyS9", "--blocks", "1-x", tape}, 2, "--blocks takes block numbers"},
        {{"send", "--port", "ttyS9", "--blocks", "7", tape}, 2, "7 is not on the tape"},
        // The fault named is the one made, not what it leads to.
        {{"send", "--port", "ttyS9", "--blocks", "1-9", tape},
         2,
         "--blocks 1-9: block 9 is not on the tape (it has 3)\n"},
        {{"send", "--port", "ttyS9", "--blocks", "1,3-2", tape},
         2,
         "--blocks 3-2 runs backwards; write 2-3\n"},
        {{"send", "--port", "ttyS9", "--blocks", "2-3", "--start", "2:40000", "--start", "3:0x9000",
          tape},
         2,
         "--start 3:ADDRESS: block 3 has a header of its own and loads at 32768; --start is for "
         "blocks without one\n"},
        {{"send", "--port", "ttyS9", "--blocks", "2", tape}, 2, "needs a start address"},
        {{"send", "--port", "ttyS9", "--blocks", "2", "--start", "2", tape}, 2, "N:ADDRESS"},
        {{"send", "--port", "ttyS9", "--blocks", "2", "--start", "2:70000", tape}, 2, "N:ADDRESS"},
        {{"send", "--port", "ttyS9", "--start", "2:32768", tape},
         2,
         "--blocks sends chosen blocks only"},
        {{"convert", code}, 2, "convert takes INPUT and OUTPUT"},
        {{"convert", code, dir.Path("out.png")}, 2, ".PNG takes a screen"},
        {{"convert", code, dir.Path("out.txt")}, 2, "OUTPUT's extension chooses"},
        {{"convert", code, dir.Path("out.bas")}, 2, ".BAS takes a program"},
        {{"convert", code, dir.Path("out.scr")}, 2, ".SCR takes a screen"},
        {{"convert", code, dir.Path("taken.tap")}, 2, "give --force to replace it"},
        {{"convert", "--force", code, code}, 2, "is the input file"},
        {{"convert", dir.Path("short.snp"), dir.Path("o.tap")}, 2, "not a snapshot file"},
        {{"convert", dir.Path("cut.snp"), dir.Path("o.tap")}, 2, "holds 2 data bytes"},
        {{"convert", dir.Path("absent.snp"), dir.Path("o.tap")}, 2, "Cannot open file"},
        {{"info", dir.Path("taken.tap")}, 2, "Cannot read tape image"},
        {{"info", "--list", code}, 2, "--list takes a program"},
    };
    for (const Case& c : cases) {
        // The arguments are joined into one line so a failure shows which command line went wrong.
        const TCliResult result = RunCli(c.args);
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_EQ(result.exitCode, c.exitCode) << line << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << line << "\n" << result.err;
    }
    // Nothing refused left a file behind or touched one.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.snp")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("o.tap")));
    // The refused receive and convert into taken.tap must leave its single byte as it was.
    EXPECT_EQ(ReadBytes(dir.Path("taken.tap")), Bytes{1});
}

TEST(CliCommandLineTest, EveryCommandHasHelpAndTheExitCodesAreListed) {
    for (const std::string command : {"ports", "receive", "send", "convert", "info"}) {
        const TCliResult result = RunCli({command, "--help"});
        EXPECT_EQ(result.exitCode, 0) << command;
        // rfind from position 0 is a prefix test: each help text must begin with its own usage
        // line.
        EXPECT_EQ(result.out.rfind("Usage: dazov-cli " + command, 0), 0u) << result.out;
    }
    const TCliResult overview = RunCli({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    // The general help must list every exit code the CLI uses, including 130 for an interrupted
    // run.
    for (const std::string code : {"  0 ", "  1 ", "  2 ", "  3 ", "  130 "}) {
        EXPECT_NE(overview.out.find(code), std::string::npos) << code;
    }
    const TCliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // --version output must begin with the program's name.
    EXPECT_EQ(version.out.rfind("dazov-cli ", 0), 0u);
}

}  // namespace
