/*
 * Runs dazov-cli's info command as a child process on files written into a temporary folder, and
 * checks what it prints. Each test builds its input with the tape builders and calls RunCli with
 * "info" first. It then checks the exit code: 0 for blocks, screens and tapes the tool
 * understands, 2 for files of other programs. Standard output is matched by substring, so a case
 * can pin a single line, while a refusal's whole standard error is compared.
 */
#include <gtest/gtest.h>

#include "cli_process.h"
#include "receive_fixture.h"
#include "tape_builders.h"
#include "temp_dir.h"

namespace {

TEST(CliInfoTest, TellsWhatAFileHolds) {
    TTempDir dir;
    // A code block of type 3 at 32768 holding three data bytes; its expected report lists every
    // header field, the kind and the data length.
    WriteBytes(dir.Path("code.snp"), BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3}));
    // The same header with screen data at 16384; only the Kind line is checked for this case.
    WriteBytes(dir.Path("pic.snp"), BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData()));
    // A bare screen with no block header; the expected text shows that ScreenData() is 6912 bytes.
    WriteBytes(dir.Path("pic.scr"), ScreenData());
    Bytes cut = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    // Dropping the last byte leaves 2 of the 3 data bytes the header announces, which info reports
    // as incomplete.
    cut.pop_back();
    WriteBytes(dir.Path("cut.snp"), cut);
    WriteBytes(dir.Path("prog.snp"),
               ProgramStream({ProgramLine(10, Concat({{0xF5}, TextBytes("\"HI\""), {13}}))}, 10));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Each out is a substring of standard output, not the whole of it.
    const Case cases[] = {
        {{"code.snp"},
         "Block Type      : 3\nStart Address   : 32768\nNumber of Bytes : 3\n"
         "Parameter 1     : 65535\nParameter 2     : 65535\nKind            : code\n"
         "Data in file    : 3 bytes\n"},
        {{"pic.snp"}, "Kind            : screen (SCREEN$)\n"},
        {{"pic.scr"}, "Screen file of 6912 bytes"},
        {{"cut.snp"}, "Data in file    : 2 bytes (incomplete)\n"},
        {{"--list", "prog.snp"},
         "Kind            : program, runs from line 10\nData in file    : 10 bytes\n\n"
         "  10  PRINT \"HI\"\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"info"};
        for (const std::string& arg : c.args)
            args.push_back(arg.find('.') != std::string::npos ? dir.Path(arg) : arg);
        const TCliResult result = RunCli(args);
        // The last argument labels failures, and it is the file name in every case.
        EXPECT_EQ(result.exitCode, 0) << c.args.back() << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << c.args.back() << "\n" << result.out;
    }
}

// A file of some other program is not read as a block: info says what it is not, and what
// it looks like where its first bytes tell, and ends with exit code 2.
TEST(CliInfoTest, AForeignFileIsNamedAndRefused) {
    TTempDir dir;
    const Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // A TZX image saved as .bin; the expected message tells the user to rename it, so the image is
    // recognised by its content rather than its extension.
    const Bytes tzx = TzxImage({TzxStandard(255, {1, 2, 3})});
    // The text begins with the character '1', byte 49, which lies outside block types 0 to 3.
    const Bytes text = TextBytes("10 PRINT \"HI\"\n20 GO TO 10\n");
    const struct {
        const char* name;
        Bytes bytes;
        std::string says;  // after the file's path
    } cases[] = {
        {"pic.png", png, ": it is a PNG picture"},
        {"side-a.bin", tzx, ": it is a TZX tape image (name it .tzx)"},
        {"prog.txt", text, ": its first byte, 49, is no block type (0 to 3)"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.Path(c.name), c.bytes);
        const TCliResult result = RunCli({"info", dir.Path(c.name)});
        EXPECT_EQ(result.exitCode, 2) << c.name;
        // A refusal writes nothing to standard output; the whole message goes to standard error,
        // prefixed by the program name and path.
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, "dazov-cli: " + dir.Path(c.name) +
                                  " is not a Spectrum block, a screen or a tape image" + c.says +
                                  "\n");
    }
}

// A tape's columns never run together, however long a block's kind or name.
TEST(CliInfoTest, ATapesColumnsAreKeptApart) {
    TTempDir dir;
    WriteBytes(dir.Path("game.tzx"),
               TzxImage({TzxStandard(0, TapeHeaderData(3, "longername", 3, 32768, 32768)),
                         TzxStandard(255, {1, 2, 3}), TzxTurbo(255, PatternBytes(50, 1, 0))}));
    const TCliResult result = RunCli({"info", dir.Path("game.tzx")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The header and its data are listed together as block 1 and the turbo block as 2. The second
    // row stops before its reason, so only the column layout is pinned.
    const std::string rows[] = {
        "  1  Bytes             \"longername\"      3 bytes  at 32768\n",
        "  2  Turbo speed data                   50 bytes  (not sent by default: ",
    };
    for (const std::string& row : rows) {
        EXPECT_NE(result.out.find(row), std::string::npos) << row << "\n" << result.out;
    }
}

}  // namespace
