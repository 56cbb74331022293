#include <gtest/gtest.h>

#include "cli_process.h"
#include "receive_fixture.h"
#include "temp_dir.h"

namespace {

TEST(CliInfoTest, TellsWhatAFileHolds) {
    TTempDir dir;
    WriteBytes(dir.Path("code.snp"), BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3}));
    WriteBytes(dir.Path("pic.snp"), BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData()));
    WriteBytes(dir.Path("pic.scr"), ScreenData());
    Bytes cut = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    cut.pop_back();
    WriteBytes(dir.Path("cut.snp"), cut);
    WriteBytes(dir.Path("prog.snp"),
               ProgramStream({ProgramLine(10, Concat({{0xF5}, TextBytes("\"HI\""), {13}}))}, 10));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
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
        EXPECT_EQ(result.exitCode, 0) << c.args.back() << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << c.args.back() << "\n" << result.out;
    }
}

}  // namespace
