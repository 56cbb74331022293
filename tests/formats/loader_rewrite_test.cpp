/*
 * Tests RewriteLoader, which turns tape LOAD statements in a BASIC program block into LOAD *"b"
 * loads, keeps every other statement byte for byte, and logs each change and each load it leaves
 * alone. Each program is made by running the external zmakebas tool on BASIC text and reading its
 * TAP back through the tape reader, so input and expected output are real tokenised lines with
 * their headers. Each case compares the rewritten data, header bytes and log with a second
 * zmakebas run on the expected text. Later tests cover variables stored after the lines, programs
 * with no tape LOAD, and lines too damaged to follow.
 */
#include "loader_rewrite.h"

#include <gtest/gtest.h>

#include "byte_streams.h"
#include "external_tools.h"
#include "tape_reader.h"
#include "tape_rows.h"
#include "temp_dir.h"

namespace {

// The program zmakebas makes of the BASIC text, as the tape reader hands it over.
TTapeRow ZmakebasProgram(const std::string& basic) {
    // An empty path means the tool was not found; the failure is recorded but the run goes on.
    const std::string zmakebas = FindTool("zmakebas");
    EXPECT_FALSE(zmakebas.empty()) << "zmakebas not found; scripts/setup.sh installs it";
    TTempDir dir;
    WriteBytes(dir.Path("prog.bas"), TextBytes(basic));
    const TCommandResult made =
        RunCommand(zmakebas + " -a 10 -n prog -o " + Quoted(dir.Path("prog.tap")) + " " +
                   Quoted(dir.Path("prog.bas")));
    EXPECT_EQ(made.status, 0) << made.output;
    // The program must be the tape's only row.
    const std::vector<TTapeRow> rows = TapeRows(ReadTapeImage(dir.Path("prog.tap")));
    EXPECT_EQ(rows.size(), 1u) << basic;
    // With no row an empty one is returned, so the caller compares against empty data instead of
    // indexing past the end.
    return rows.empty() ? TTapeRow{} : rows[0];
}

TEST(LoaderRewrite, TapeLoadsBecomeSerialLoadsAndTheRestStaysAsTyped) {
    struct Case {
        const char* what;
        std::string program;
        std::string expected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a standard loader, two LOADs on one line",
         "10 CLEAR 24999: LOAD \"\"SCREEN$: LOAD \"\"CODE: RANDOMIZE USR 25000\n",
         "10 CLEAR 24999: LOAD *\"b\"SCREEN$: LOAD *\"b\"CODE: RANDOMIZE USR 25000\n",
         {"Line 10: LOAD \"\"SCREEN$ → LOAD *\"b\"SCREEN$",
          "Line 10: LOAD \"\"CODE → LOAD *\"b\"CODE"}},
        {"names dropped, the rest kept",
         "10 LOAD \"title\" SCREEN$\n20 LOAD \"game\" CODE 32768,256\n30 LOAD \"d\" DATA a()\n"
         "40 LOAD n$+\"2\" CODE\n50 LOAD \"next\"\n",
         "10 LOAD *\"b\"SCREEN$\n20 LOAD *\"b\"CODE 32768,256\n30 LOAD *\"b\"DATA a()\n"
         "40 LOAD *\"b\"CODE\n50 LOAD *\"b\"\n",
         {"Line 10: LOAD \"title\"SCREEN$ → LOAD *\"b\"SCREEN$",
          "Line 20: LOAD \"game\"CODE 32768,256 → LOAD *\"b\"CODE 32768,256",
          "Line 30: LOAD \"d\"DATA a() → LOAD *\"b\"DATA a()",
          "Line 40: LOAD n$+\"2\"CODE → LOAD *\"b\"CODE", "Line 50: LOAD \"next\" → LOAD *\"b\""}},
        // 239 and 34 hide in the numbers' stored forms; a REM and a string mention LOAD.
        {"numbers, strings and REM are not statements",
         "10 POKE 239,34: LOAD \"\"CODE 239\n20 PRINT \"LOAD \"\"\"\"\": REM LOAD \"\"\n"
         "30 REM LOAD \"\"CODE\n40 IF a=13 THEN LOAD \"\"\n",
         "10 POKE 239,34: LOAD *\"b\"CODE 239\n20 PRINT \"LOAD \"\"\"\"\": REM LOAD \"\"\n"
         "30 REM LOAD \"\"CODE\n40 IF a=13 THEN LOAD *\"b\"\n",
         {"Line 10: LOAD \"\"CODE 239 → LOAD *\"b\"CODE 239", "Line 40: LOAD \"\" → LOAD *\"b\""}},
        {"VERIFY, MERGE and other channels left alone and named",
         "10 VERIFY \"\"CODE\n20 MERGE \"\"\n30 LOAD *\"m\";1;\"x\"\n40 LOAD *\"b\"CODE\n"
         "50 PRINT \"no load\"\n",
         "10 VERIFY \"\"CODE\n20 MERGE \"\"\n30 LOAD *\"m\";1;\"x\"\n40 LOAD *\"b\"CODE\n"
         "50 PRINT \"no load\"\n",
         {"Line 10: VERIFY \"\"CODE left alone: only LOAD is rewritten",
          "Line 20: MERGE \"\" left alone: only LOAD is rewritten",
          "Line 30: LOAD *\"m\";1;\"x\" left alone: it names its own channel",
          "Line 40: LOAD *\"b\"CODE left alone: it names its own channel"}},
    };
    for (const Case& c : cases) {
        const TTapeRow program = ZmakebasProgram(c.program);
        const TTapeRow expected = ZmakebasProgram(c.expected);
        // With false as the last argument no note about a missing tape LOAD is added, as the third
        // test shows.
        const TLoaderRewrite rewrite = RewriteLoader(program.header, program.data, false);
        EXPECT_EQ(rewrite.data, expected.data) << c.what;
        EXPECT_EQ(rewrite.header.bytes, expected.header.bytes) << c.what;
        EXPECT_EQ(rewrite.log, c.log) << c.what;
    }
}

TEST(LoaderRewrite, TheVariablesMoveWithTheLines) {
    const TTapeRow program = ZmakebasProgram("10 LOAD \"\"CODE\n20 LOAD \"long name\"\n");
    const TTapeRow expected = ZmakebasProgram("10 LOAD *\"b\"CODE\n20 LOAD *\"b\"\n");
    const Bytes variables{0x61, 0, 0, 5, 0, 0, 0x80};  // a=5, then the end marker
    TBlockHeader header = program.header;
    // Word 1 of the header is its data length, now the lines plus the variables; Param1 still
    // holds the length of the lines alone.
    header.SetWord(1, static_cast<std::uint16_t>(program.data.size() + variables.size()));
    const TLoaderRewrite rewrite = RewriteLoader(header, Concat({program.data, variables}), false);
    // The variables follow the shortened lines unchanged, so both lengths shrink by the same
    // number of bytes.
    EXPECT_EQ(rewrite.data, Concat({expected.data, variables}));
    EXPECT_EQ(rewrite.header.Length(), expected.data.size() + variables.size());
    EXPECT_EQ(rewrite.header.Param1(), expected.data.size());
}

TEST(LoaderRewrite, AProgramWithoutTapeLoadIsSaidToLoadTheCodeItself) {
    // The only LOAD is inside a REM, so the program has no tape LOAD to rewrite.
    const TTapeRow program = ZmakebasProgram("10 RANDOMIZE USR 23760: REM LOAD \"\"\n");
    EXPECT_TRUE(RewriteLoader(program.header, program.data, false).log.empty());
    // Only with true does an unchanged program get the note that its later blocks may not come
    // over the serial line.
    const TLoaderRewrite rewrite = RewriteLoader(program.header, program.data, true);
    EXPECT_EQ(rewrite.data, program.data);
    EXPECT_EQ(rewrite.log, (std::vector<std::string>{
                               "The program has no LOAD from tape: it loads the later blocks "
                               "with its own machine-code loader, so they probably cannot come "
                               "over the serial line"}));
}

TEST(LoaderRewrite, LinesThatCannotBeFollowedLeaveTheProgramAsItIs) {
    const Bytes line{0, 10, 5, 0, 239, 34, 34};  // LOAD "", its length 5 where 3 follow
    struct Case {
        const char* what;
        Bytes program;
        std::uint16_t linesLength;
        std::string log;
    };
    const Case cases[] = {
        {"lines past the data", Concat({line, {13}}), 20,
         "The program's lines run past its end: left as it is"},
        {"a line past the lines", line, 7,
         "Line 10: the line runs past the program's end: left as it is"},
        {"a cut line head", {0, 10, 3}, 3, "The program's lines run past its end: left as it is"},
    };
    for (const Case& c : cases) {
        TBlockHeader header;
        // The header's data length is always the real size of the bytes; only linesLength is set
        // to disagree with them.
        MakeHeader(header, 0, 23813, static_cast<std::uint16_t>(c.program.size()), c.linesLength,
                   10, 0);
        const TLoaderRewrite rewrite = RewriteLoader(header, c.program, true);
        // A program it cannot follow comes back with its header and data as given and one log line
        // giving the reason.
        EXPECT_EQ(rewrite.header.bytes, header.bytes) << c.what;
        EXPECT_EQ(rewrite.data, c.program) << c.what;
        EXPECT_EQ(rewrite.log, std::vector<std::string>{c.log}) << c.what;
    }
}

}  // namespace
