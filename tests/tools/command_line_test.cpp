/*
 * Tests the command line of virtual_spectrum. It covers ParseOptions turning arguments into
 * TToolOptions, the TUsageError message for each refused argument list, and the usage text. It
 * also runs RunTool in-process for paths that end with an exit code before any waiting on the
 * link. Those tests check the exit code and which stream got the message. They also check that
 * file failures end the run before anything is made at the link path. Each test works in its own
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "block_stream.h"
#include "options.h"
#include "run_tool.h"
#include "temp_dir.h"
#include "tool_errors.h"

namespace {

using Args = std::vector<std::string>;
using std::chrono::milliseconds;

TEST(ParseOptions, ReadsASave) {
    // An option's value is either the next argument or follows '='. Seconds are read as decimals
    // and kept as milliseconds, so 0.25 becomes 250 ms and 1.5 becomes 1500 ms.
    const TToolOptions o = ParseOptions({"save", "--link", "/tmp/ttyV", "--code=game.bin",
                                         "--start", "32768", "--chunk", "7", "--baud=19200",
                                         "--delay", "0.25", "--linger", "3", "--timeout", "1.5"});
    EXPECT_EQ(o.mode, TMode::Save);
    EXPECT_EQ(o.link, "/tmp/ttyV");
    EXPECT_EQ(o.source, TSource::Code);
    EXPECT_EQ(o.sourceFile, "game.bin");
    EXPECT_EQ(o.start, 32768);
    EXPECT_EQ(o.save.chunkSize, 7u);
    EXPECT_EQ(o.save.baud, 19200u);
    EXPECT_EQ(o.save.settle, milliseconds(250));
    EXPECT_EQ(o.save.linger, milliseconds(3000));
    EXPECT_EQ(o.timeout, milliseconds(1500));

    const TToolOptions program =
        ParseOptions({"save", "--link", "x", "--program", "p.bin", "--line", "10"});
    EXPECT_EQ(program.source, TSource::Program);
    EXPECT_EQ(program.line, 10);
    // line and start are optional and stay empty when not given.
    EXPECT_FALSE(ParseOptions({"save", "--link", "x", "--program", "p.bin"}).line);
    EXPECT_FALSE(program.start);

    const TToolOptions chars =
        ParseOptions({"save", "--link", "x", "--chars", "a.bin", "--name", "b", "--start", "0"});
    EXPECT_EQ(chars.source, TSource::Characters);
    EXPECT_EQ(chars.name, 'b');
}

TEST(ParseOptions, ReadsALoad) {
    const TToolOptions o =
        ParseOptions({"load", "--link", "x", "--out", "got.snp", "--data-only", "--blocks", "3",
                      "--stop-after", "100", "--pause-before", "2:1.5", "--pause-before=3:0"});
    EXPECT_EQ(o.mode, TMode::Load);
    EXPECT_EQ(o.out, "got.snp");
    EXPECT_TRUE(o.dataOnly);
    EXPECT_EQ(o.load.blocks, 3u);
    EXPECT_EQ(o.load.pauseBefore,
              (std::map<unsigned, std::chrono::milliseconds>{{2, std::chrono::milliseconds(1500)},
                                                             {3, std::chrono::milliseconds(0)}}));
    EXPECT_EQ(o.load.stopAfter, 100u);
    // A load has no timeout unless one is given.
    EXPECT_FALSE(o.timeout);

    const TToolOptions defaults = ParseOptions({"load", "--link", "x"});
    EXPECT_EQ(defaults.load.blocks, 1u);
    EXPECT_FALSE(defaults.load.stopAfter);
    EXPECT_TRUE(defaults.load.pauseBefore.empty());
    // --help gives Help mode, with or without a mode before it.
    EXPECT_EQ(ParseOptions({"load", "--link", "x", "--help"}).mode, TMode::Help);
    EXPECT_EQ(ParseOptions({"--help"}).mode, TMode::Help);
}

TEST(ParseOptions, RefusesWhatIsWrong) {
    struct Case {
        Args args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "say save or load"},
        {{"send"}, "save, load or --help, not 'send'"},
        {{"save", "--code", "f", "--start", "1"}, "--link PATH is needed"},
        {{"save", "--link", "x"}, "save needs what to send"},
        {{"save", "--link", "x", "--code", "f"}, "needs --start"},
        {{"save", "--link", "x", "--code", "f", "--start", "65536"},
         "--start takes a whole number from 0 to 65535, not '65536'"},
        {{"save", "--link", "x", "--code", "f", "--start", "-1"}, "not '-1'"},
        {{"save", "--link", "x", "--code", "f", "--start", "12ab"}, "not '12ab'"},
        {{"save", "--link", "x", "--code", "f", "--screen", "g"}, "give one of"},
        {{"save", "--link", "x", "--screen", "f", "--start", "1"}, "--start goes with"},
        {{"save", "--link", "x", "--code", "f", "--start", "1", "--line", "65535"},
         "--line goes with --program"},
        {{"save", "--link", "x", "--numbers", "f", "--start", "1"}, "needs --name"},
        {{"save", "--link", "x", "--numbers", "f", "--start", "1", "--name", "ab"}, "one letter"},
        {{"save", "--link", "x", "--code", "f", "--start", "1", "--name", "a"}, "--name goes with"},
        {{"save", "--link", "x", "--file", "f", "--chunk", "0"}, "--chunk takes"},
        {{"save", "--link", "x", "--file", "f", "--baud"}, "--baud needs a value"},
        {{"save", "--link", "x", "--file", "f", "--delay", "soon"},
         "--delay takes a number of seconds"},
        {{"save", "--link", "x", "--file", "f", "--out", "g"}, "--out is not an option of save"},
        {{"load", "--link", "x", "--file", "f"}, "--file is not an option of load"},
        {{"load", "--link", "x", "--data-only"}, "--data-only goes with --out"},
        {{"load", "--link", "x", "--pause-before", "2"}, "takes BLOCK:SECONDS, not '2'"},
        {{"load", "--link", "x", "--pause-before", "0:1"}, "from 1 to 1000, not '0'"},
        {{"load", "--link", "x", "--pause-before", "1:soon"}, "a number of seconds, not 'soon'"},
        {{"load", "--link", "x", "--blocks", "2", "--pause-before", "2:1", "--pause-before", "2:3"},
         "gives block 2 twice"},
        {{"load", "--link", "x", "--blocks", "2", "--pause-before", "3:1"},
         "names a block after the last of --blocks"},
        {{"load", "--link", "x", "--data-only=yes", "--out", "g"}, "--data-only takes no value"},
        {{"load", "--link", "x", "--timeout", "0"}, "--timeout must be more than 0"},
        {{"load", "--link", "x", "--timeout", "-2"}, "--timeout takes a number of seconds"},
        {{"load", "--link", "x", "--blocks", "0"}, "--blocks takes"},
        {{"load", "--link", "x", "--verbose"}, "unknown option --verbose"},
    };
    // An argument list that parses fails the test. Each message only needs to appear somewhere in
    // the error text, and any exception other than TUsageError fails the test too.
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        try {
            ParseOptions(c.args);
            ADD_FAILURE() << "accepted: " << joined;
        } catch (const TUsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << joined << "-> " << error.what();
        }
    }
}

TEST(UsageText, NamesEveryOptionAndExitCode) {
    const std::string usage = UsageText();
    // Each option name and the two phrases must appear somewhere in the text.
    for (const char* word :
         {"--link",         "--file",    "--code",      "--screen",  "--program",    "--line",
          "--numbers",      "--chars",   "--name",      "--start",   "--chunk",      "--baud",
          "--delay",        "--out",     "--data-only", "--blocks",  "--stop-after", "--linger",
          "--pause-before", "--timeout", "11 bits",     "Exit codes"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    // Exit codes 0 to 5 must each start a line, with two spaces before and after the code.
    for (int code = 0; code <= 5; ++code) {
        EXPECT_NE(usage.find("\n  " + std::to_string(code) + "  "), std::string::npos) << code;
    }
}

// The whole program in-process, for the paths that end before any waiting.
class RunToolTest : public ::testing::Test {
  protected:
    // Each test gets a fresh folder and empty streams from the fixture.
    TTempDir dir;
    std::ostringstream out;
    std::ostringstream err;

    int Run(const Args& args) {
        // The last argument is a callback that ignores every string it gets.
        return RunTool(args, out, err, [](const std::string&) {});
    }
};

TEST_F(RunToolTest, UsageOnNoArgumentsAndOnHelp) {
    // With no arguments, usage goes to err with kExitUsage. With --help, it goes to out with
    // kExitDone.
    EXPECT_EQ(Run({}), kExitUsage);
    EXPECT_EQ(err.str(), UsageText());
    EXPECT_TRUE(out.str().empty());

    // err is emptied so the next check sees only the --help run's output.
    err.str("");
    EXPECT_EQ(Run({"--help"}), kExitDone);
    EXPECT_EQ(out.str(), UsageText());
    EXPECT_TRUE(err.str().empty());
}

TEST_F(RunToolTest, BadCommandLineSaysWhatAndWhereToLook) {
    // A --link with nothing after it is refused. The message starts with the program name and ends
    // by pointing to --help.
    EXPECT_EQ(Run({"load", "--link"}), kExitUsage);
    EXPECT_EQ(err.str(),
              "virtual_spectrum: --link needs a value\nRun 'virtual_spectrum --help' for usage.\n");
}

TEST_F(RunToolTest, FilesThatCannotServeEndBeforeThePortIsMade) {
    // 6000 bytes, short of the 6912 a screen must hold.
    WriteBytes(dir.Path("short.scr"), TBytes(6000, 1));
    WriteBytes(dir.Path("bad.bas"), {0, 10, 50, 0, 1, 2});
    const std::string link = dir.Path("ttyV");
    struct Case {
        Args args;
        std::string message;
    };
    const Case cases[] = {
        {{"save", "--link", link, "--code", dir.Path("none.bin"), "--start", "0"},
         "cannot read " + dir.Path("none.bin") + ": No such file or directory"},
        {{"save", "--link", link, "--file", dir.Root().string()}, "it is a folder"},
        {{"save", "--link", link, "--screen", dir.Path("short.scr")},
         "short.scr holds 6000 bytes; a screen is exactly 6912"},
        {{"save", "--link", link, "--program", dir.Path("bad.bas")},
         "bad.bas line 10 at byte 0 runs past the end"},
        {{"load", "--link", link, "--out", dir.Path("no/such/folder.snp")},
         "cannot create " + dir.Path("no/such/folder.snp")},
    };
    for (const Case& c : cases) {
        err.str("");
        EXPECT_EQ(Run(c.args), kExitFile) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // lstat also sees a dangling link, so failing here means something was made at the link
        // path before the file failure ended the run.
        struct stat info {};
        EXPECT_NE(lstat(link.c_str(), &info), 0) << "no port for " << c.message;
    }
}

TEST_F(RunToolTest, APortThatCannotBeMadeIsItsOwnFailure) {
    WriteBytes(dir.Path("game.snp"), TBytes(20, 3));
    WriteBytes(dir.Path("taken"), {1, 2, 3});
    // A link inside a folder that does not exist cannot be made. That gives kExitPort, not
    // kExitFile.
    EXPECT_EQ(Run({"save", "--link", dir.Path("no/folder/ttyV"), "--file", dir.Path("game.snp")}),
              kExitPort);
    EXPECT_NE(err.str().find("cannot make the link"), std::string::npos) << err.str();

    err.str("");
    // A regular file already at the link path is refused and left with its bytes unchanged.
    EXPECT_EQ(Run({"load", "--link", dir.Path("taken")}), kExitPort);
    EXPECT_NE(err.str().find("is not a symbolic link"), std::string::npos) << err.str();
    EXPECT_EQ(ReadBytes(dir.Path("taken")), (TBytes{1, 2, 3}));
}

}  // namespace
