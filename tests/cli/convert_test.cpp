#include <filesystem>

#include "cli_process.h"
#include "locale_clock.h"
#include "receive_fixture.h"

namespace {

using CliConvertTest = ConvertTest;

// convert makes byte for byte what a receive into the output's name makes.
TEST_F(CliConvertTest, MakesWhatTheReceiveMadeForEachKind) {
    struct Case {
        const char* receiveAs;  // the name the block is received as
        const char* made;       // the file that receive made
        const char* output;     // the convert's output, in a folder of its own
        Bytes stream;
    };
    const Bytes code = BlockStream(3, 32768, 0xFFFF, 0xFFFF, PatternBytes(300, 5, 1));
    const Bytes screen = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    // 10 PRINT "HI": 20 GO TO 10
    const Bytes program = ProgramStream(
        {ProgramLine(10, Concat({{0xF5}, TextBytes("\"HI\""), {13}})),
         ProgramLine(20, Concat({{0xEC}, TextBytes("10"), {14, 0, 0, 10, 0, 0, 13}}))},
        10);
    const Case cases[] = {
        {"game.tap", "game.tap", "game.tap", code},
        {"game.tzx", "game.tzx", "game.tzx", code},
        {"prog.TZX", "prog.TZX", "prog.TZX", program},
        {"pic.hls", "pic.hls", "pic.hls", screen},
        {"prog.snp", "prog.snp.BAS", "prog.bas", program},
        {"pic.snp", "pic.snp.SCR", "pic.scr", screen},
    };
    std::filesystem::create_directory(dir.Path("out"));
    for (const Case& c : cases) {
        const std::string input = Receive("input.snp", c.stream);
        Receive(c.receiveAs, c.stream);
        const std::string output = dir.Path("out/") + c.output;
        const TCliResult result = RunCli({"convert", input, output});
        ASSERT_EQ(result.exitCode, 0) << c.output << "\n" << result.err;
        EXPECT_EQ(ReadBytes(output), ReadBytes(dir.Path(c.made))) << c.output;
        EXPECT_NE(result.err.find(" - Conversion completed\n"), std::string::npos) << result.err;
    }
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("out"))) {
        made.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(made.size(), std::size(cases)) << "only the outputs, no side or temporary files";
}

// The log reads as the window's: the date in the desktop's short format, as Qt gives it.
TEST_F(CliConvertTest, TheLogIsDatedAsTheWindowDatesIt) {
    const std::string input = Receive("input.snp", BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1}));
    const TCliResult result = RunCli({"convert", input, dir.Path("out.tap")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string windowDate = TLocaleClock().DateText();
    EXPECT_EQ(result.err.rfind(windowDate + ", ", 0), 0u) << windowDate << "\n" << result.err;
}

// A screen as a picture: a PNG file 256 pixels wide, 192 high, or larger with a border
// (32 pixels each side) and a scale.
TEST_F(CliConvertTest, DrawsAScreenAsAPicture) {
    const std::string input =
        Receive("pic.snp", BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData()));
    const struct {
        std::vector<std::string> options;
        Bytes size;  // width and height, big-endian, as the PNG header holds them
    } cases[] = {
        {{}, {0, 0, 1, 0, 0, 0, 0, 192}},
        {{"--border", "2"}, {0, 0, 1, 64, 0, 0, 1, 0}},
        {{"--scale", "2", "--border", "0"}, {0, 0, 2, 128, 0, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert", "--force"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {input, dir.Path("pic.png")});
        const TCliResult result = RunCli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bytes png = ReadBytes(dir.Path("pic.png"));
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
                  (Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}));
        EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 24), c.size);
    }
    for (const auto& wrong : {std::vector<std::string>{"--border", "8"}, {"--scale", "17"}}) {
        std::vector<std::string> args{"convert", "--force"};
        args.insert(args.end(), wrong.begin(), wrong.end());
        args.insert(args.end(), {input, dir.Path("pic.png")});
        EXPECT_EQ(RunCli(args).exitCode, 2) << wrong[0];
    }
    EXPECT_EQ(RunCli({"convert", "--scale", "2", input, dir.Path("pic.tap")}).exitCode, 2);
}

}  // namespace
