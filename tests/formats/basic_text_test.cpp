/*
 * Tests the listing written beside each received BASIC program as path + ".BAS", through the
 * ConvertTest fixture's Receive. Each line lists as its number right-aligned in four places, then
 * its content, ending CR LF. Keyword codes come out padded with spaces, and a number's hidden form
 * is dropped. When the data runs short, only the listing fails: the received file and any tape
 * image are still kept.
 */
#include <filesystem>
#include <string>

#include "keyword_table.h"
#include "pad.h"
#include "receive_fixture.h"

namespace {

using BasicTextTest = ConvertTest;

// Copies each byte into one char, so the listing compares as text.
std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(Pad, RightAlignsAndKeepsTheFirstCharacters) {
    EXPECT_EQ(PadNumber(10, 4), "  10");
    EXPECT_EQ(PadNumber(9999, 4), "9999");
    EXPECT_EQ(PadNumber(12345, 4), "1234");
    EXPECT_EQ(PadNumber(0, 4), "   0");
    EXPECT_EQ(PadLeft("abc", 0), "");
    EXPECT_EQ(PadLeft("", 2), "  ");
}

// A keyword gets a space either side, so PRINT after the separating space lists as "  10  PRINT".
// Byte 14 takes the next five bytes with it, so "5" then 14 0 0 5 0 0 lists as "5", and a 14 near
// a line's end takes only what is left. Byte 127 lists as "(C)", and codes 128 to 164 are spliced
// out of the string as "+CHR n+".
TEST_F(BasicTextTest, LinesListAsText) {
    struct Case {
        const char* what;
        std::vector<Bytes> lines;
        std::string listing;
    };
    const Case cases[] = {
        {"PRINT \"HELLO\"",
         {ProgramLine(10, {245, 34, 72, 69, 76, 76, 79, 34, 13})},
         "  10  PRINT \"HELLO\"\r\n"},
        {"the number 5 and its hidden form",
         {ProgramLine(20, {53, 14, 0, 0, 5, 0, 0, 13})},
         "  20 5\r\n"},
        {"line numbers above 9999 keep their first four digits",
         {ProgramLine(12345, {65, 13}), ProgramLine(65535, {66, 13})},
         "1234 A\r\n6553 B\r\n"},
        {"the number marker at the very end of a line",
         {ProgramLine(1, {65, 14, 1, 2}), ProgramLine(2, {14}), ProgramLine(3, {66, 13, 14})},
         "   1 A\r\n   2 \r\n   3 B\r\n"},
        {"lines of length 0", {ProgramLine(0, {}), ProgramLine(5, {})}, "   0 \r\n   5 \r\n"},
        {"codes 128 to 164",
         {ProgramLine(7, {34, 128, 144, 164, 34})},
         "   7 \"\"+CHR 128+\"\"+CHR 144+\"\"+CHR 164+\"\"\r\n"},
        {"first, some middle and the last keyword, and the copyright sign",
         {ProgramLine(8, {165, 174, 206, 255, 127})},
         "   8  RND  VAL$  DEF FN  COPY (C)\r\n"},
        {"control codes vanish, the byte after them stays",
         {ProgramLine(9, {16, 2, 65, 0, 66, 31, 67, 13})},
         "   9 ABC\r\n"},
    };
    // Each case receives under the same name, and the folder still holds just the file and its
    // listing, so every pass replaces the last.
    for (const Case& c : cases) {
        const std::string path = Receive("prog.snp", ProgramStream(c.lines));
        EXPECT_EQ(Text(ReadBytes(path + ".BAS")), c.listing) << c.what;
        EXPECT_EQ(ConversionMessages(), (std::vector<std::string>{"Converting BASIC into text file",
                                                                  "Conversion completed"}))
            << c.what;
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"prog.snp", "prog.snp.BAS"})) << c.what;
    }
}

// Codes 32 to 126 list as themselves. Codes 165 to 255 take KeywordTable's entries in order, so
// this passes only if the table has one entry for each of those 91 codes.
TEST_F(BasicTextTest, EveryByteValueInOneLine) {
    Bytes content;
    for (int b = 0; b < 256; ++b) content.push_back(static_cast<std::uint8_t>(b));
    std::string expected = "   1 ";  // 0-13 vanish; 14 takes 15-19 with it; 20-31 vanish
    for (int b = 32; b < 127; ++b) expected += static_cast<char>(b);
    expected += "(C)";
    for (int b = 128; b <= 164; ++b) expected += "\"+CHR " + std::to_string(b) + "+\"";
    for (std::string_view keyword : KeywordTable) expected += " " + std::string(keyword) + " ";
    const std::string path = Receive("all.snp", ProgramStream({ProgramLine(1, content)}));
    EXPECT_EQ(Text(ReadBytes(path + ".BAS")), expected + "\r\n");
}

TEST_F(BasicTextTest, ExtentDecidesWhereTheLinesEnd) {
    const Bytes line1 = ProgramLine(10, {65, 13});
    const Bytes line2 = ProgramLine(20, {66, 13});
    const Bytes variables{0x61, 0, 0, 1, 0, 0};  // a number variable after the program
    struct Case {
        const char* what;
        std::uint16_t extent;
        std::string listing;
    };
    const Case cases[] = {
        {"the program lines, not the variables", 12, "  10 A\r\n  20 B\r\n"},
        {"an extent ending inside a line stops after it", 7, "  10 A\r\n  20 B\r\n"},
        {"extent 0 still reads the first line", 0, "  10 A\r\n"},
    };
    for (const Case& c : cases) {
        const Bytes stream = BlockStream(0, 23813, c.extent, 10, Concat({line1, line2, variables}));
        const std::string path = Receive("prog.snp", stream);
        EXPECT_EQ(Text(ReadBytes(path + ".BAS")), c.listing) << c.what;
    }
}

// The older, longer text is gone entirely, with no tail left after the new listing.
TEST_F(BasicTextTest, OlderListingIsReplaced) {
    WriteBytes(dir.Path("prog.snp.BAS"), TextBytes("an older listing, longer than the new one"));
    const std::string path = Receive("prog.snp", ProgramStream({ProgramLine(1, {65, 13})}));
    EXPECT_EQ(Text(ReadBytes(path + ".BAS")), "   1 A\r\n");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"prog.snp", "prog.snp.BAS"}));
}

// An empty program gives an empty listing under either name.
TEST_F(BasicTextTest, ProgramWithNoDataListsAsEmpty) {
    const Bytes stream = BlockStream(0, 23813, 0, 0, {});
    for (const char* name : {"empty.snp", "empty.tap"}) {
        const std::string path = Receive(name, stream);
        EXPECT_EQ(ReadBytes(path + ".BAS"), Bytes{}) << name;
    }
    // The tape image is made as for any other block.
    const Bytes image = ReadBytes(dir.Path("empty.tap"));
    // That is the 21-byte header block, then a data block of length 2, flag 255 and a checksum of
    // 255, being the flag alone XORed.
    ASSERT_EQ(image.size(), 21u + 4u);
    EXPECT_EQ(Bytes(image.end() - 4, image.end()), (Bytes{2, 0, 255, 255}));
}

// The three cases overrun the data in three places: the extent, one line's announced length, and a
// line's own number and length. Each must fail only the listing, with "read beyond end of file",
// and leave no ".BAS" behind.
TEST_F(BasicTextTest, ProgramRunningPastItsDataFailsTheListingOnly) {
    const Bytes fullLine = ProgramLine(10, {65, 13});
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        {"parameter 1 beyond the data", BlockStream(0, 23813, 100, 10, fullLine)},
        {"a line length beyond the data",  // line 20 announces 50 bytes, 5 follow
         BlockStream(0, 23813, 60, 10, Concat({fullLine, {0, 20, 50, 0}, Bytes(5, 65)}))},
        {"the data ends inside a line's number and length",
         BlockStream(0, 23813, 8, 10, Concat({fullLine, {0, 20}}))},
    };
    for (const Case& c : cases) {
        for (const char* name : {"bad.snp", "bad.tap"}) {
            const Bytes& stream = c.stream;
            const std::string path = Receive(name, stream);
            const std::vector<std::string> messages = ConversionMessages();
            ASSERT_GE(messages.size(), 2u) << c.what;
            EXPECT_EQ(messages[0], "Converting BASIC into text file") << c.what;
            EXPECT_EQ(messages[1], "Cannot read file \"" + path + "\": read beyond end of file")
                << c.what;
            EXPECT_FALSE(std::filesystem::exists(path + ".BAS")) << c.what;
            EXPECT_EQ(FolderNames(), std::vector<std::string>{name}) << c.what;
            const Bytes saved = ReadBytes(path);
            if (std::string(name) == "bad.snp") {
                EXPECT_EQ(saved, stream) << c.what;
                EXPECT_EQ(messages.size(), 2u) << c.what;
            } else {
                // The tape image is still made: a header block, then the data.
                EXPECT_EQ(messages.size(), 4u) << c.what;
                // The data is framed as a tape block of its own: a two-byte length before it, then
                // a flag and a checksum.
                EXPECT_EQ(saved.size(), 21u + 2u + stream.size() - 9 + 2u) << c.what;
                // The image opens with a 19-byte block, length little-endian, whose flag and type
                // are 0.
                EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), (Bytes{19, 0, 0, 0})) << c.what;
            }
            // The saved file is removed so the next name's FolderNames check sees only its own
            // file.
            std::filesystem::remove(path);
        }
    }
}

}  // namespace
