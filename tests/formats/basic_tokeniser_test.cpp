/*
 * Tests TokeniseBasicText, which turns listing text into the bytes a program is stored as.
 * Keywords in any case become one code, and each written number is followed by the marker and a
 * five-byte form. It also covers escapes, comments, blank lines and continuations. It checks that
 * bad text is refused with its text line and a reason, and that ProgramBlock builds the right
 * header. Programs come back byte for byte after ListProgram lists them, including ones zmakebas
 * made.
 */
#include "basic_tokeniser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_program_block.h"
#include "basic_text.h"
#include "code_bootstrap.h"
#include "external_tools.h"
#include "keyword_table.h"
#include "source_file.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The stored bytes of a program's only line, its closing 13 left off.
Bytes LineContent(const std::string& text) {
    // Expects exactly one line, skips its four bytes of number and length, and drops the closing
    // 13.
    const TBasicProgram program = TokeniseBasicText(text);
    EXPECT_EQ(program.lines, 1);
    return Bytes(program.bytes.begin() + 4, program.bytes.end() - 1);
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A keyword's single stored code, from KeywordCode.
Bytes Code(std::string_view keyword) {
    return {KeywordCode(keyword)};
}

// A number's marker and hidden form.
Bytes Form(std::initializer_list<std::uint8_t> form) {
    // Puts kNumberMarker in front of the five given bytes.
    Bytes bytes(form);
    bytes.insert(bytes.begin(), kNumberMarker);
    return bytes;
}
Bytes Whole(std::uint16_t value) {
    // The form for a whole number up to 65535: two zeros, the value low byte then high byte, then
    // a zero. 1000 gives 0, 0, 0xE8, 0x03, 0.
    return Form(
        {0, 0, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8), 0});
}

// The listing Dazov writes of the program, lines ending CR LF.
std::string ListingOf(const Bytes& program) {
    // Builds a received program file, ProgramBlock's header bytes then the program, with no
    // autostart, and lists it. The lines are joined with CR LF, as the listing file has them.
    TTempDir folder;
    const std::string path = folder.Path("prog.snp");
    const TOutgoingBlock block = ProgramBlock({program, 0}, std::nullopt);
    Bytes file(block.header.bytes.begin(), block.header.bytes.end());
    file.insert(file.end(), program.begin(), program.end());
    WriteBytes(path, file);
    TSourceFile source(path);
    std::string listing;
    ListProgram(source, [&](const std::string& line) { listing += line + "\r\n"; });
    return listing;
}

TEST(BasicTokeniser, EveryKeywordInAnyCaseIsItsCode) {
    for (std::size_t i = 0; i < KeywordTable.size(); ++i) {
        const std::string keyword(KeywordTable[i]);
        if (keyword == "BIN") continue;  // a number of its own, below
        std::string lower = keyword;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& spelling : {keyword, lower}) {
            SCOPED_TRACE(spelling);
            EXPECT_EQ(LineContent("10 " + spelling + "\n"), Bytes{KeywordCode(keyword)});
        }
    }
}

struct TLineCase {
    const char* text;
    Bytes stored;
};

// Each number written in the text is kept as text and followed by its marker and form: 65535 takes
// the whole form, and 65536 does not. A keyword run into a name, as in "PRINTa", stays letters,
// and so does anything after REM or inside quotes. Escapes like "\\{65}" and "\\{0x42}" give the
// codes 65 and 66. In DEF FN, each parameter is followed by a marker and whatever five bytes of
// text then come after it.
TEST(BasicTokeniser, LinesAreStoredAsTheSpectrumStoresThemTyped) {
    const std::vector<TLineCase> cases = {
        // Other spellings, and the 128's keywords.
        {"10 goto 10", Concat({Code("GO TO"), Text("10"), Whole(10)})},
        {"10 GOSUB 5", Concat({Code("GO SUB"), Text("5"), Whole(5)})},
        {"10 open#4:close#4", Concat({Code("OPEN #"), Text("4"), Whole(4), Text(":"),
                                      Code("CLOSE #"), Text("4"), Whole(4)})},
        {"10 SPECTRUM:play \"a\"", Concat({{163}, Text(":"), {164}, Text("\"a\"")})},
        // The spaces either side of a keyword go; others stay; names are not searched.
        {"10 LET total = 1", Concat({Code("LET"), Text("total = 1"), Whole(1)})},
        {"10 PRINTa", Text("PRINTa")},
        {"10 IF a THEN PRINT b",
         Concat({Code("IF"), Text("a"), Code("THEN"), Code("PRINT"), Text("b")})},
        {"  10  PRINT  \"x\"", Concat({Code("PRINT"), Text(" \"x\"")})},
        {"10 a<=b", Concat({Text("a"), Code("<="), Text("b")})},
        // REM and strings keep keyword-like text as letters.
        {"10 REM print goto 10", Concat({Code("REM"), Text("print goto 10")})},
        {"10 PRINT \"GO TO 10\";1", Concat({Code("PRINT"), Text("\"GO TO 10\";1"), Whole(1)})},
        // Escapes, in strings and out.
        {"10 PRINT \"\\a\\u\\  \\::\\.'\\'.\\*`\\{65}\\{0x42}\\\\\"",
         Concat(
             {Code("PRINT"), Text("\""), {144, 164, 128, 143, 137, 134, 127, 96}, Text("AB\\\"")})},
        {"10 REM \xC2\xA3\xC2\xA9(C)", Concat({Code("REM"), {96, 127, 127}})},
        // The listing's own way of writing the codes 128 to 164.
        {"10 PRINT \"a\"+CHR 144+\"b\"", Concat({Code("PRINT"), Text("\"a"), {144}, Text("b\"")})},
        // Numbers: names holding digits are not numbers; BIN; forms as the ROM makes them.
        {"10 LET a1=BIN 101",
         Concat({Code("LET"), Text("a1="), Code("BIN"), Text("101"), Whole(5)})},
        {"10 PRINT 0.5",
         Concat({Code("PRINT"), Text("0.5"), Form({0x7F, 0x7F, 0xFF, 0xFF, 0xFF})})},
        {"10 PRINT .1", Concat({Code("PRINT"), Text(".1"), Form({0x7D, 0x4C, 0xCC, 0xCC, 0xCC})})},
        {"10 PRINT 65535,65536", Concat({Code("PRINT"), Text("65535"), Whole(65535), Text(",65536"),
                                         Form({0x91, 0, 0, 0, 0})})},
        {"10 PRINT 1e10",
         Concat({Code("PRINT"), Text("1e10"), Form({0xA2, 0x15, 0x02, 0xF9, 0x00})})},
        {"10 PRINT 1E3", Concat({Code("PRINT"), Text("1E3"), Whole(1000)})},
        {"10 PRINT 3.14159",
         Concat({Code("PRINT"), Text("3.14159"), Form({0x82, 0x49, 0x0F, 0xCF, 0x81})})},
        {"10 GO TO 1 :STOP",
         Concat({Code("GO TO"), Text("1 "), Whole(1), Text(":"), Code("STOP")})},
        // DEF FN: after each parameter a marker and the five bytes the ROM's move leaves there.
        {"10 DEF FN f(x,y$)=x*2", Concat({Code("DEF FN"),
                                          Text("f(x"),
                                          {kNumberMarker},
                                          Text("y$)=x"),
                                          Text(",y$"),
                                          {kNumberMarker},
                                          Text("=x*2$"),
                                          Text(")=x*2"),
                                          Whole(2)})},
    };
    for (const TLineCase& line : cases) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(LineContent(line.text), line.stored);
    }
}

TEST(BasicTokeniser, CommentsBlankLinesAndContinuationsShapeTheLines) {
    const TBasicProgram program =
        TokeniseBasicText("# a comment\r\n\r\n10 PRINT \\\r\n\"a\"\r\n   \n20 STOP");
    const Bytes expected = Concat(
        {{0, 10, 5, 0}, Code("PRINT"), Text("\"a\""), {13}, {0, 20, 2, 0}, Code("STOP"), {13}});
    EXPECT_EQ(program.bytes, expected);
    EXPECT_EQ(program.lines, 2);
}

struct TRefusal {
    const char* text;
    int line;
    const char* reason;
};

TEST(BasicTokeniser, MalformedTextIsRefusedWithItsLineAndReason) {
    const std::string longRem = "10 REM " + std::string(21000, 'x');
    const std::vector<TRefusal> refusals = {
        {"10 PRINT\nPRINT 2", 2, "a line without a line number"},
        {"# c\n10000 STOP", 2, "line number 10000 is above 9999"},
        {"10 STOP\n10 STOP", 2, "line 10 comes twice"},
        {"20 STOP\n\n10 STOP", 3, "line 10 comes after line 20"},
        {"10 PRINT \"\\z\"", 1, "an unknown escape \\z"},
        {"10 PRINT \"\\{300}\"", 1, "above 255"},
        {"10 STOP\n20 PRINT \"abc", 2, "a string is not closed"},
        {"10 PRINT \\\n\"abc", 1, "a string is not closed"},
        {"10 PRINT 1e", 1, "a number's exponent has no digits"},
        {"10 PRINT 1e200", 1, "number too big"},
        {"10 PRINT .", 1, "a point with no digits"},
        {"10 PRINT \"\xC3\xA9\"", 1, "a character the Spectrum does not have"},
        {longRem.c_str(), 1, "the Spectrum takes at most"},
    };
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.text);
        try {
            TokeniseBasicText(refusal.text);
            ADD_FAILURE() << "taken";
        } catch (const TBasicTextError& error) {
            EXPECT_EQ(error.TextLine(), refusal.line);
            EXPECT_NE(error.Reason().find(refusal.reason), std::string::npos) << error.Reason();
        }
    }
}

TEST(BasicTokeniser, TheHeaderIsTheOneSaveMakes) {
    const TBasicProgram program = TokeniseBasicText("10 STOP\n");
    const TOutgoingBlock started = ProgramBlock(program, 10);
    EXPECT_EQ(started.header.Type(), 0);
    EXPECT_EQ(started.header.Length(), program.bytes.size());
    EXPECT_EQ(started.header.Start(), kProgramStart);
    // Param1 equals the length because the block holds program lines and no variables.
    EXPECT_EQ(started.header.Param1(), program.bytes.size());  // the lines' length
    EXPECT_EQ(started.header.Param2(), 10);                    // the line to start at
    EXPECT_EQ(ProgramBlock(program, std::nullopt).header.Param2(), kNoAutostart);
    EXPECT_EQ(started.data, program.bytes);
    // A program's name is the file name without its folder and extension, cut to ten characters.
    EXPECT_EQ(ProgramNameFor("/x/averylongname.bas"), "averylongn");
}

// Programs made elsewhere: listing them and making the listing back gives the same bytes.
void ExpectListingComesBack(const Bytes& program) {
    // Lists the program, then tokenises the listing, which must give back exactly the same bytes.
    const std::string listing = ListingOf(program);
    SCOPED_TRACE(listing);
    EXPECT_EQ(TokeniseBasicText(listing).bytes, program);
}

TEST(BasicTokeniser, ListingsComeBackToTheSameProgram) {
    // The project's own: the bootstrap that loads code.
    ExpectListingComesBack(BootstrapBlocks(30000, Bytes(100, 0xC9))[0].data);
    // The tokeniser's own, with every escape kind and numbers of every shape.
    ExpectListingComesBack(TokeniseBasicText("1 REM \\a\\b\\::\\.'`\\*\\{130} PRINT\n"
                                             "10 DEF FN f(x,y)=x*y+0.5+BIN 11\n"
                                             "20 PRINT \"\\u\\t\";FN f(1e10,.1);AT 1,2;1E-5\n"
                                             "9999 IF INKEY$<>\"\" THEN GO TO 9999\n")
                               .bytes);
}

TEST(BasicTokeniser, ZmakebasProgramsComeBackAndMatchOurs) {
    // An empty path means the tool was not found.
    const std::string zmakebas = FindTool("zmakebas");
    ASSERT_FALSE(zmakebas.empty()) << "zmakebas not found; scripts/setup.sh installs it";
    // Whole numbers only: zmakebas's forms for fractions are not the ROM's, and it leaves
    // DEF FN's parameters without room.
    const std::string source =
        "10 REM Guess the number\n"
        "20 LET n=INT (RND*100)+1: LET t=0\n"
        "30 INPUT \"Your guess? \";g\n"
        "40 LET t=t+1\n"
        "50 IF g<n THEN PRINT \"Too low\": GO TO 30\n"
        "60 IF g>n THEN PRINT \"Too high\": GO TO 30\n"
        "70 PRINT AT 10,0;\"Right in \";t;\" tries\";\"\\a\\::`\"\n"
        "80 BORDER 4: BEEP 1,12: POKE 65535,BIN 1011: PLOT 255,175\n"
        "90 INPUT \"Again (y/n)? \";a$: OPEN #4;\"b\": CLOSE #4\n"
        "100 IF a$=\"y\" THEN RUN\n"
        "110 STOP\n";
    TTempDir folder;
    WriteBytes(folder.Path("prog.bas"), Text(source));
    const TCommandResult made =
        RunCommand(zmakebas + " -o " + folder.Path("prog.tap") + " " + folder.Path("prog.bas"));
    ASSERT_EQ(made.status, 0) << made.output;
    const Bytes tape = ReadBytes(folder.Path("prog.tap"));
    // Skips the 21-byte header block, then the data block's two-byte length and flag. It drops the
    // final checksum byte, leaving only the program's bytes.
    const Bytes program(tape.begin() + 24, tape.end() - 1);
    // zmakebas's bytes must match ours exactly, since the source holds whole numbers only.
    EXPECT_EQ(TokeniseBasicText(source).bytes, program);
    ExpectListingComesBack(program);
}

}  // namespace
