// convert takes any Spectrum file as INPUT: a screen, a file of bytes, a tape or one of its
// blocks; tzxlist, zmakebas and the renderer are the judges of what it makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_process.h"
#include "external_tools.h"
#include "receive_fixture.h"
#include "tape_builders.h"

namespace {

// tzxlist's lines that name a block's content ("Program: ...", "Bytes: ..."), in order.
std::vector<std::string> TzxlistContents(const std::string& tape) {
    // Lines are split on newlines and stripped of leading spaces. Only those starting with one of
    // the four prefixes are kept, so a last line with no newline is dropped.
    const TCommandResult listed = RunCommand(FindTool("tzxlist") + " " + Quoted(tape));
    std::vector<std::string> contents;
    std::size_t from = 0;
    for (std::size_t at; (at = listed.output.find('\n', from)) != std::string::npos;
         from = at + 1) {
        std::string line = listed.output.substr(from, at - from);
        // A line of spaces only becomes empty, since find_first_not_of gives npos and erase
        // removes everything.
        line.erase(0, line.find_first_not_of(' '));
        for (const char* start : {"Program:", "Bytes:", "Datablock length:", "Checksum:"}) {
            if (line.rfind(start, 0) == 0) contents.push_back(line);
        }
    }
    return contents;
}

class CliConvertInputsTest : public ConvertTest {
  protected:
    CliConvertInputsTest() {
        WriteBytes(dir.Path("pic.scr"), ScreenData());
        WriteBytes(dir.Path("code.bin"), PatternBytes(300, 5, 1));
        WriteBytes(dir.Path("loose.tap"), TapBlock(255, PatternBytes(20, 3, 2)));
        WriteBytes(dir.Path("turbo.tzx"), TzxImage({TzxTurbo(255, PatternBytes(30, 1, 0))}));
        WriteBytes(dir.Path("prog.txt"), TextBytes("10 PRINT \"HI\"\n20 GO TO 10\n"));
        const TCommandResult made =
            RunCommand(FindTool("zmakebas") + " -a 10 -n loader -o " +
                       Quoted(dir.Path("loader.tap")) + " " + Quoted(dir.Path("prog.txt")));
        EXPECT_EQ(made.status, 0) << made.output;
    }

    // Runs convert with the files named relative to the test's folder.
    TCliResult Convert(std::vector<std::string> args) {
        for (std::string& arg : args) {
            // An argument that does not start with '-' and contains a dot is taken as a file name
            // and placed in the test's folder. So "0x8000" or "#9C40" pass through unchanged.
            if (arg[0] != '-' && arg.find('.') != std::string::npos) arg = dir.Path(arg);
        }
        args.insert(args.begin(), "convert");
        return RunCli(args);
    }
};

TEST_F(CliConvertInputsTest, EachKindOfInputGivesWhatTheToolsExpect) {
    // The test cannot judge the outputs without tzxlist, so it stops at once if the tool is
    // missing.
    ASSERT_FALSE(FindTool("tzxlist").empty()) << "tzxlist not found; scripts/setup.sh installs it";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> listed;  // tzxlist's lines for a tape OUTPUT
    } tapes[] = {
        {{"pic.scr", "pic.tap"}, {"Bytes: \"pic.tap   \" SCREEN$  16384, 6912"}},
        {{"--name", "screen", "pic.scr", "pic.tzx"},
         {"Bytes: \"screen    \" SCREEN$  16384, 6912"}},
        {{"--start", "0x8000", "--name", "code", "code.bin", "code.tap"},
         {"Bytes: \"code      \" CODE  32768, 300"}},
        {{"--start", "$8000", "code.bin", "code.tzx"}, {"Bytes: \"code.tzx  \" CODE  32768, 300"}},
        {{"loader.tap", "loader.tzx"}, {"Program: \"loader    \" LINE 10", "Datablock length: 24"}},
        {{"loader.tzx", "again.tap"}, {"Program: \"loader    \" LINE 10", "Datablock length: 24"}},
    };
    // Each tape output must list every expected line as a prefix of some tzxlist line, and every
    // checksum tzxlist reports must pass. Without --name, the output file's name, padded to ten
    // characters, names the block.
    for (const auto& c : tapes) {
        const TCliResult result = Convert(c.args);
        ASSERT_EQ(result.exitCode, 0) << c.args.back() << "\n" << result.err;
        const std::vector<std::string> listed = TzxlistContents(dir.Path(c.args.back()));
        for (const std::string& line : c.listed) {
            const bool found = std::any_of(listed.begin(), listed.end(),
                                           [&](const auto& l) { return l.rfind(line, 0) == 0; });
            EXPECT_TRUE(found) << c.args.back() << " lacks " << line;
        }
        for (const std::string& line : listed) {
            if (line.rfind("Checksum:", 0) == 0) {
                EXPECT_NE(line.find("(PASS)"), std::string::npos) << c.args.back();
            }
        }
    }
    // The tape converted there and back is the tape zmakebas made.
    EXPECT_EQ(ReadBytes(dir.Path("again.tap")), ReadBytes(dir.Path("loader.tap")));

    // One block: a screen or a tape's block as a snapshot, a listing, a picture.
    const Bytes screenStream = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    // The same screen received over the line gives the reference snapshot and PNG that the
    // converted screen must equal.
    const std::string received = Receive("received.snp", screenStream);
    ASSERT_EQ(Convert({"pic.scr", "pic.snp"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir.Path("pic.snp")), screenStream);
    ASSERT_EQ(Convert({"pic.scr", "pic.png"}).exitCode, 0);
    ASSERT_EQ(Convert({received, "received.png"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir.Path("pic.png")), ReadBytes(dir.Path("received.png")))
        << "drawn as the received screen is";

    const TCliResult listing = Convert({"--block", "1", "loader.tap", "loader.bas"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const Bytes listed = ReadBytes(dir.Path("loader.bas"));
    const std::string text(listed.begin(), listed.end());
    EXPECT_NE(text.find("  10  PRINT \"HI\""), std::string::npos) << text;
    EXPECT_NE(text.find("  20  GO TO 10"), std::string::npos) << text;

    // #9C40 is hexadecimal for 40000, the start address the headerless block must be given in the
    // snapshot.
    ASSERT_EQ(Convert({"--block", "1", "--start", "#9C40", "loose.tap", "loose.snp"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir.Path("loose.snp")),
              BlockStream(3, 40000, 0xFFFF, 0xFFFF, PatternBytes(20, 3, 2)));
}

// A loader, a screen and code gathered into one tape, as the README makes its test tape.
TEST_F(CliConvertInputsTest, AppendGathersAWholeTape) {
    // The first --append creates game.tap; the next two add their blocks after it.
    ASSERT_EQ(Convert({"--append", "loader.tap", "game.tap"}).exitCode, 0);
    ASSERT_EQ(Convert({"--append", "--name", "picture", "pic.scr", "game.tap"}).exitCode, 0);
    const TCliResult last =
        Convert({"--append", "--start", "32768", "--name", "code", "code.bin", "game.tap"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    const std::vector<std::string> listed = TzxlistContents(dir.Path("game.tap"));
    std::vector<std::string> named;
    for (const std::string& line : listed) {
        if (line.rfind("Checksum:", 0) == 0) {
            EXPECT_NE(line.find("(PASS)"), std::string::npos) << line;
        } else if (line.rfind("Datablock", 0) != 0) {
            named.push_back(line);
        }
    }
    // Each --append adds its file after those before it, so the names appear in the order the
    // commands ran.
    EXPECT_EQ(named, (std::vector<std::string>{"Program: \"loader    \" LINE 10",
                                               "Bytes: \"picture   \" SCREEN$  16384, 6912",
                                               "Bytes: \"code      \" CODE  32768, 300"}));
    // Into a TZX image too, from a tape: its blocks follow the image's own.
    ASSERT_EQ(Convert({"--append", "loader.tap", "side.tzx"}).exitCode, 0);
    ASSERT_EQ(Convert({"--append", "game.tap", "side.tzx"}).exitCode, 0);
    // side.tzx ends with 8 blocks, 2 from loader.tap and 6 from game.tap, and tzxlist gives 2 kept
    // lines for each.
    EXPECT_EQ(TzxlistContents(dir.Path("side.tzx")).size(), 8u * 2);
}

TEST_F(CliConvertInputsTest, WhatCannotBeConvertedIsRefusedAndNothingIsWritten) {
    WriteBytes(dir.Path("notes.tap"), TextBytes("not a tape"));
    // The PNG signature followed by two zero bytes, enough for convert to name it a picture.
    WriteBytes(dir.Path("photo.png"), {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    const auto before = FolderNames();
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"turbo.tzx", "out.tap"}, "Turbo speed data, which only a TZX image keeps"},
        {{"loader.tap", "out.png"}, "converts whole to .tap or .tzx; give --block N"},
        {{"--block", "2", "loader.tap", "out.snp"}, "has blocks 1 to 1"},
        {{"--block", "1", "loose.tap", "out.snp"}, "give --start ADDRESS"},
        {{"--block", "1", "pic.scr", "out.snp"}, "--block goes with a tape image"},
        {{"--append", "pic.scr", "notes.tap"}, "Cannot read tape image"},
        {{"--start", "0xFFFF", "code.bin", "out.tap"}, "do not fit between 65535"},
        {{"--start", "0x80zz", "code.bin", "out.tap"}, "--start takes a number from 0 to 65535"},
        {{"--name", "elevenchars", "code.bin", "out.tap"}, "--name takes 1 to 10"},
        {{"--append", "pic.scr", "out.png"}, "--append and --name go with a .tap or .tzx"},
        {{"photo.png", "out.tap"}, "it is a PNG picture; a file of bytes converts with --start"},
        {{"--name", "x", "loader.tap", "out.tzx"}, "a tape's blocks keep their own"},
        {{"--append", "loader.tap", "loader.tap"}, "is the input file"},
        {{"turbo.tzx", "out.mdr"},
         "Cannot put " + dir.Path("turbo.tzx") +
             " on a cartridge: Block 1 (Turbo speed data) "
             "cannot go on a cartridge: not at the ROM's speed"},
        {{"--name", "x", "loader.tap", "out.mdr"}, "a tape goes onto a cartridge whole"},
    };
    for (const auto& c : cases) {
        const TCliResult result = Convert(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.says << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // Comparing the folder's names before and after shows that no refused conversion wrote or
    // removed a file.
    EXPECT_EQ(FolderNames(), before);
}

}  // namespace
