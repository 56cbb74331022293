// Checks the tape images, listings and screen pictures against tools written elsewhere:
// zmakebas tokenises BASIC text into a tape image, tzxlist reads TAP and TZX images,
// ImageMagick draws a picture. All come from Debian and are installed by scripts/setup.sh;
// a missing tool fails the test instead of skipping it.
#include <array>
#include <cstdio>
#include <fstream>

#include "external_tools.h"
#include "receive_fixture.h"
#include "screen_bytes.h"
#include "screen_render.h"
#include "send.h"

namespace {

// Splits on every separator and keeps empty pieces between separators, but drops a trailing empty
// piece: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text, const std::string& separator) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos;) {
        lines.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// tzxlist's description of each tape block, one trimmed line each.
std::vector<std::vector<std::string>> TzxlistBlocks(const std::string& output) {
    std::vector<std::vector<std::string>> blocks;
    for (std::string line : Lines(output, "\n")) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("--= Block #", 0) == 0) {
            blocks.emplace_back();
        } else if (!blocks.empty() && !line.empty()) {
            blocks.back().push_back(line);
        }
    }
    return blocks;
}

// Lines must match whole, so the expected lines must reproduce tzxlist's text exactly.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Two lowercase hex digits; the three-character buffer holds them plus the terminator.
std::string Hex(std::uint8_t byte) {
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), "%02x", byte);
    return text.data();
}

// A block's checksum as tzxlist shows it when the block adds up.
std::string PassingChecksum(std::uint8_t byte) {
    return "Checksum: 0x" + Hex(byte) + " (PASS)";
}

// The line of the listing without the spaces outside strings, so the listing's own
// spacing of keywords and line numbers compares equal with the typed text.
std::string WithoutSpacing(const std::string& line) {
    std::string result;
    bool inString = false;
    for (char c : line) {
        if (c == '"') inString = !inString;
        if (c != ' ' || inString) result += c;
    }
    return result;
}

using IndependentToolsTest = ConvertTest;

TEST_F(IndependentToolsTest, TzxlistReadsEveryImageAsWritten) {
    const std::string tzxlist = FindTool("tzxlist");
    ASSERT_FALSE(tzxlist.empty()) << "tzxlist not found; scripts/setup.sh installs it";
    Bytes code(256);
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(255 - i);
    // The program rows expect parameters 10 and 11 from this loader.
    const Bytes loader(CodeAutoloader.begin(), CodeAutoloader.end());
    struct Case {
        const char* name;
        Bytes stream;
        unsigned parameter1;
        unsigned parameter2;
    };
    // Each name goes to Receive, whose extension picks TAP or TZX in any letter case; the two
    // parameters are what tzxlist should show from the header the conversion writes.
    const Case cases[] = {
        {"prog.tap", loader, 10, 11},
        {"prog.tzx", loader, 10, 11},
        {"numbers.tap", BlockStream(1, 0x5EB4, 0xFF81, 0xFFFF, Bytes(18, 0)), 0x8100, 32768},
        {"letters.TZX", BlockStream(2, 0x5EC9, 0xFFC2, 0xFFFF, TextBytes("abcdefg")), 0xC200,
         32768},
        {"code.tap", BlockStream(3, 32768, 0xFFFF, 0xFFFF, code), 32768, 65535},
        {"my screen.tzx", BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData()), 16384, 65535},
        {"empty.tap", BlockStream(3, 30000, 0xFFFF, 0xFFFF, {}), 30000, 65535},
        {"odd.type.tzx", BlockStream(200, 1234, 5678, 9, {1, 2}), 1234, 5678},
        {"largest.tap", BlockStream(3, 0, 0, 0, Bytes(65533, 0x3C)), 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = Receive(c.name, c.stream);
        const Bytes image = ReadBytes(path);
        const TCommandResult listed = RunCommand(tzxlist + " " + Quoted(path));
        ASSERT_EQ(listed.status, 0) << c.name << "\n" << listed.output;
        const auto blocks = TzxlistBlocks(listed.output);
        ASSERT_EQ(blocks.size(), 2u) << c.name << "\n" << listed.output;

        // The stream carries 9 bytes before the data, so the data length is the rest.
        const std::size_t length = c.stream.size() - 9;
        // The header block's flag byte: after the TZX signature and block ID, if any.
        const bool tzx = image[0] == 'Z';
        // In TZX the block's length word follows the 10-byte signature, the ID and the 2-byte
        // pause; in TAP it is the first 2 bytes. headerAt is where the flag byte sits.
        const std::size_t headerAt = tzx ? 10 + 3 + 2 : 2;
        std::string raw = "Raw header: " + Hex(c.stream[0]) + " |";
        // The name bytes come from the written image, since the stream does not carry them in that
        // form.
        for (std::size_t i = 0; i < 10; ++i) raw += " " + Hex(image[headerAt + 2 + i]);
        raw += " | " + Hex(c.stream[1]) + " " + Hex(c.stream[2]);
        raw += " | " + Hex(c.parameter1 & 0xFF) + " " + Hex(c.parameter1 >> 8);
        raw += " | " + Hex(c.parameter2 & 0xFF) + " " + Hex(c.parameter2 >> 8);
        const std::vector<std::string> expectedHeader = {
            "Block type 0x10 (Standard Speed Data)",
            "Block length: 19 bytes",
            "Block header, zxlength: " + std::to_string(length) + ", parameter1: " +
                std::to_string(c.parameter1) + ", parameter2: " + std::to_string(c.parameter2),
            raw,
            PassingChecksum(image[headerAt + 18]),
            "Pause length: 1000 ms",
        };
        for (const std::string& line : expectedHeader) {
            EXPECT_TRUE(Has(blocks[0], line)) << c.name << ": " << line << "\n" << listed.output;
        }
        const std::vector<std::string> expectedData = {
            "Block type 0x10 (Standard Speed Data)",
            "Block length: " + std::to_string(length + 2) + " bytes",
            "Datablock length: " + std::to_string(length),
            PassingChecksum(image.back()),
            "Pause length: 1000 ms",
        };
        for (const std::string& line : expectedData) {
            EXPECT_TRUE(Has(blocks[1], line)) << c.name << ": " << line << "\n" << listed.output;
        }
    }
}

TEST_F(IndependentToolsTest, ZmakebasProgramsListAsTypedAndGiveTheSameTape) {
    const std::string zmakebas = FindTool("zmakebas");
    ASSERT_FALSE(zmakebas.empty()) << "zmakebas not found; scripts/setup.sh installs it";
    const std::vector<std::string> programs = {
        // Every keyword once at least. This zmakebas splits VAL$ into VAL and "$", which
        // lists the same once spacing is set aside.
        "10 PRINT RND;INKEY$;PI;FN a(1);POINT (1,2);SCREEN$ (1,2);ATTR (1,2);AT 1,2;TAB 3\n"
        "20 LET a=VAL$ \"1\"+CODE \"a\"+VAL \"2\"+LEN \"abc\"+SIN 1+COS 1+TAN 1+ASN 1+ACS 1\n"
        "25 LET a=ATN 1+LN 1+EXP 1.5E3+INT 1+SQR 4+SGN -1+ABS 1+PEEK 1+IN 254+USR 0\n"
        "30 PRINT STR$ 1;CHR$ 65: IF NOT a OR b AND c<=d OR e>=f OR g<>h THEN LET c=BIN 101\n"
        "50 FOR i=1 TO 10 STEP 2: NEXT i: DEF FN a(x)=x: SAVE \"a\" LINE 10\n"
        "60 CAT 1: FORMAT \"b\";9600: MOVE \"a\" TO \"b\": ERASE 1;\"x\": OPEN #4;\"b\": "
        "CLOSE #4\n"
        "70 MERGE \"a\": VERIFY \"a\": BEEP 1,2: CIRCLE 1,2,3: INK 1: PAPER 2: FLASH 0: "
        "BRIGHT 1\n"
        "80 INVERSE 0: OVER 1: OUT 254,0: LPRINT \"x\": LLIST : STOP : READ a: DATA 1,2\n"
        "90 RESTORE : NEW : BORDER 1: CONTINUE : DIM a(5): GO TO 10: GO SUB 100: INPUT a\n"
        "100 LOAD \"a\": LIST : PAUSE 0: POKE 1,2: PLOT 1,2: RUN : SAVE \"a\": RANDOMIZE\n"
        "110 CLS : DRAW 1,2: CLEAR : RETURN : COPY : REM the end PRINT \"x\"\n"
        "9999 PRINT \"a;b:c  d\"\n",
        // A small game.
        "10 REM Guess the number\n"
        "20 LET n=INT (RND*100)+1: LET t=0\n"
        "30 INPUT \"Your guess? \";g\n"
        "40 LET t=t+1\n"
        "50 IF g<n THEN PRINT \"Too low\": GO TO 30\n"
        "60 IF g>n THEN PRINT \"Too high\": GO TO 30\n"
        "70 PRINT AT 10,0;\"Right in \";t;\" tries\"\n"
        "80 BORDER 4: BEEP 0.5,12\n"
        "90 INPUT \"Again (y/n)? \";a$\n"
        "100 IF a$=\"y\" THEN RUN\n"
        "110 STOP\n",
    };
    for (const std::string& program : programs) {
        TTempDir tools;
        const std::string source = tools.Path("prog.bas");
        const std::string reference = tools.Path("ref.tap");
        WriteBytes(source, TextBytes(program));
        const TCommandResult made = RunCommand(zmakebas + " -a 10 -n prog.tap -o " +
                                               Quoted(reference) + " " + Quoted(source));
        ASSERT_EQ(made.status, 0) << made.output;
        const Bytes tape = ReadBytes(reference);
        // A TAP header takes 21 bytes and the data block's length and flag 3 more, so data starts
        // at 24.
        ASSERT_GT(tape.size(), 24u);

        // The program block as the Spectrum would send it, built from zmakebas's header.
        const std::uint16_t autostart = static_cast<std::uint16_t>(tape[16] + 256 * tape[17]);
        const std::uint16_t programLength = static_cast<std::uint16_t>(tape[18] + 256 * tape[19]);
        // The final byte is the data block's checksum, not part of the program.
        const Bytes data(tape.begin() + 24, tape.end() - 1);
        // The program is sent as the Spectrum would, so the received tape must equal zmakebas's
        // byte for byte.
        const std::string path =
            Receive("prog.tap", BlockStream(0, 23813, programLength, autostart, data));

        EXPECT_EQ(ReadBytes(path), tape) << program;
        // Receive writes a listing beside the tape with ".BAS" appended to its path, its lines
        // ending in CRLF.
        const Bytes listing = ReadBytes(path + ".BAS");
        const std::vector<std::string> listed =
            Lines(std::string(listing.begin(), listing.end()), "\r\n");
        const std::vector<std::string> typed = Lines(program, "\n");
        ASSERT_EQ(listed.size(), typed.size()) << program;
        for (std::size_t i = 0; i < typed.size(); ++i) {
            EXPECT_EQ(WithoutSpacing(listed[i]), WithoutSpacing(typed[i])) << listed[i];
        }
    }
}

TEST(IndependentDrawingTest, ImageMagicksDrawingRendersPixelForPixel) {
    const std::string convert = FindTool("convert");
    ASSERT_FALSE(convert.empty()) << "convert not found; scripts/setup.sh installs ImageMagick";
    // Blue shapes on yellow paper inside a red border of 32 pixels, as raw RGB; the shapes
    // cross every third and character row at slants.
    TTempDir tools;
    const std::string drawing = tools.Path("drawing.rgb");
    const TCommandResult drawn = RunCommand(
        convert + " -size 256x192 xc:'#D7D700' +antialias -fill '#0000D7' -stroke '#0000D7'" +
        " -draw 'circle 128,96 128,20' -draw 'rectangle 3,5 60,70'" +
        " -draw 'line 0,191 255,0' -draw 'polygon 200,120 250,190 170,185'" +
        " -draw 'point 255,191' -draw 'point 0,0' -bordercolor '#D70000' -border 32" +
        " -depth 8 rgb:" + Quoted(drawing));
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    const Bytes expected = ReadBytes(drawing);
    // 320 × 256 pixels at 3 bytes each.
    ASSERT_EQ(expected.size(), 320u * 256u * 3u);

    // The drawing's blue pixels become ink bits.
    Bytes screen = BlankScreen(0x31);  // blue ink, yellow paper
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The 32-pixel border offsets the 256 × 192 screen inside the 320-pixel-wide picture.
            const std::size_t pixel = ((y + 32) * 320 + x + 32) * 3;
            // Blue is the only colour with red 0 and blue 0xD7; yellow and the border both have
            // blue 0.
            if (expected[pixel + 2] == 0xD7 && expected[pixel] == 0) SetInkPixel(screen, x, y);
        }
    }
    TRenderOptions options;
    // Sets the rendered border to the drawing's border colour, so the border pixels compare too.
    options.borderColour = 2;
    const TScreenPicture picture = RenderScreen(screen, options);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 256);
    // EXPECT_TRUE on == keeps gtest from printing both 245760-byte vectors on a mismatch.
    EXPECT_TRUE(picture.rgb == expected);
}

}  // namespace
