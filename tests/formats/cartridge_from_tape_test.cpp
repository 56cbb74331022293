/*
 * Checks CartridgeFromTape, which turns a tape image into a microdrive cartridge, by building
 * tapes from zmakebas-made BASIC loaders and hand-built header and data blocks. Each result is
 * read back through ReadCatalogue. The expected rewritten loader is itself tokenised by zmakebas
 * through ProgramRow, so the comparison is of program bytes rather than listed text. The tests
 * cover four things: the loader rewrite and sector layout, clipping and renaming of clashing
 * names, matching each LOAD to a later file, and the TransferError messages for tapes that cannot
 * go on a cartridge.
 */
#include "cartridge_from_tape.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "byte_streams.h"
#include "cartridge_catalogue.h"
#include "errors.h"
#include "external_tools.h"
#include "tape_builders.h"
#include "tape_rows.h"
#include "temp_dir.h"

namespace {

// A TAP image of a BASIC program as zmakebas makes it, autostarting at line 10.
Bytes ProgramTap(const TTempDir& dir, const std::string& basic, const std::string& name) {
    WriteBytes(dir.Path("prog.bas"), TextBytes(basic));
    const TCommandResult made =
        RunCommand(FindTool("zmakebas") + " -a 10 -n " + name + " -o " +
                   Quoted(dir.Path("prog.tap")) + " " + Quoted(dir.Path("prog.bas")));
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void; on a failed run the read below still goes ahead.
    EXPECT_EQ(made.status, 0) << made.output;
    return ReadBytes(dir.Path("prog.tap"));
}

// The program's header and data as the tape gives them.
TTapeRow ProgramRow(const TTempDir& dir, const std::string& basic) {
    // The tape name "x" does not matter, since callers compare only the data and header parameters
    // of this row.
    WriteBytes(dir.Path("expected.tap"), ProgramTap(dir, basic, "x"));
    // Row 0 is the program's header and data; the zmakebas tape holds nothing else.
    return TapeRows(ReadTapeImage(dir.Path("expected.tap")))[0];
}

// A CODE file as a standard header (type 3, length, start, 32768) followed by a flag-255 data
// block; the length is narrowed to 16 bits as a tape header stores it.
Bytes CodeFile(const std::string& name, std::uint16_t start, const Bytes& data) {
    return Concat({TapBlock(0, TapeHeaderData(3, name, static_cast<std::uint16_t>(data.size()),
                                              start, 32768)),
                   TapBlock(255, data)});
}

// The extension is passed through so the TZX cases are written and read back as .tzx files.
TTapeImage Tape(const TTempDir& dir, const Bytes& image, const std::string& extension = ".tap") {
    const std::string path = dir.Path("tape" + extension);
    WriteBytes(path, image);
    return ReadTapeImage(path);
}

// Linear search returning the first file of that name, or null when none matches, so callers
// ASSERT_NE before dereferencing.
const TCartridgeFile* FileNamed(const TCartridgeCatalogue& catalogue, const std::string& name) {
    for (const TCartridgeFile& file : catalogue.files) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

class CartridgeFromTapeTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp stops gtest from running the test body, so a missing zmakebas fails
    // each test instead of skipping it.
    void SetUp() override {
        if (FindTool("zmakebas").empty()) GTEST_FAIL() << "zmakebas not found";
    }
    // A fresh directory per test; ProgramTap and Tape reuse fixed file names inside it, each call
    // overwriting the last.
    TTempDir dir;
};

TEST_F(CartridgeFromTapeTest, TheLoaderLoadsTheTapesFilesFromTheCartridge) {
    const Bytes screen = PatternBytes(6912, 1, 0);
    const Bytes code = PatternBytes(1500, 7, 3);
    // The loader's LOAD ""SCREEN$ must be matched to "title" and LOAD "game"CODE to "game", both
    // rewritten to load from the cartridge.
    const Bytes tape = Concat(
        {ProgramTap(dir,
                    "10 CLEAR 29999: LOAD \"\"SCREEN$: LOAD \"game\"CODE: RANDOMIZE USR 30000\n",
                    "Loader"),
         CodeFile("title", 16384, screen), CodeFile("game", 30000, code)});
    // "mygame" becomes the cartridge name that the catalogue reports below.
    const TTapeCartridge cartridge = CartridgeFromTape(Tape(dir, tape), "mygame");

    // The expected program is the loader with each tape LOAD replaced by a cartridge load naming
    // the matched file.
    const TTapeRow expected = ProgramRow(
        dir,
        "10 CLEAR 29999: LOAD *\"m\";1;\"title\"SCREEN$: LOAD *\"m\";1;\"game\"CODE: RANDOMIZE "
        "USR 30000\n");
    const TCartridgeCatalogue catalogue = ReadCatalogue(cartridge.image.sectors);
    EXPECT_EQ(catalogue.name, "mygame");
    ASSERT_EQ(catalogue.files.size(), 3u);
    // The tape program "Loader" is stored under the name "run", not under its tape name.
    const TCartridgeFile* run = FileNamed(catalogue, "run");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->complete);
    EXPECT_EQ(run->data, expected.data);
    EXPECT_EQ(run->header.Param2(), 10);  // autostart kept
    // Param1 must equal the length zmakebas gives the rewritten program, so the header follows the
    // rewrite and not the original tape header.
    EXPECT_EQ(run->header.Param1(), expected.header.Param1());
    const TCartridgeFile* title = FileNamed(catalogue, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->complete);
    EXPECT_EQ(title->Kind(), "screen");
    EXPECT_EQ(title->data, screen);
    const TCartridgeFile* game = FileNamed(catalogue, "game");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->complete);
    EXPECT_EQ(game->header.Start(), 30000);
    EXPECT_EQ(game->data, code);
    // Notes come in a fixed order: the program rename, one line per rewritten LOAD in program
    // order, then one line per saved file in tape order.
    EXPECT_EQ(cartridge.notes,
              (std::vector<std::string>{
                  "Program \"Loader\" saved as \"run\"",
                  "Line 10: LOAD \"\"SCREEN$ → LOAD *\"m\";1;\"title\"SCREEN$",
                  "Line 10: LOAD \"game\"CODE → LOAD *\"m\";1;\"game\"CODE",
                  "Screen \"title\" saved as \"title\"", "Bytes \"game\" saved as \"game\""}));

    // 180 sectors numbered down along the tape, every checksum holding; the files in the
    // lowest numbers, each file's records one after another along the tape.
    const std::vector<TSector>& sectors = cartridge.image.sectors;
    ASSERT_EQ(sectors.size(), 180u);
    std::vector<std::string> order;
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        EXPECT_EQ(sectors[s].Number(), 180 - static_cast<int>(s));
        EXPECT_EQ(sectors[s].Check(), TSectorCheck::Good);
        // A free sector is allowed only while no used one has been seen, so all free sectors must
        // come before the files.
        if (!sectors[s].InUse()) {
            EXPECT_TRUE(order.empty()) << "a free sector among the files";
            continue;
        }
        order.push_back(sectors[s].RecordName() + std::to_string(sectors[s].RecordNumber()));
    }
    // 9 + 6912 bytes take 14 records, 9 + 1500 three.
    std::vector<std::string> expectedOrder{"run0"};
    for (int r = 0; r < 14; ++r) expectedOrder.push_back("title" + std::to_string(r));
    for (int r = 0; r < 3; ++r) expectedOrder.push_back("game" + std::to_string(r));
    EXPECT_EQ(order, expectedOrder);
    EXPECT_EQ(sectors.back().Number(), 1);
}

// The code file "run" collides with the program already stored as "run", and the two ten-letter
// names collide with each other.
TEST_F(CartridgeFromTapeTest, NamesAreClippedAndMadeUnique) {
    const Bytes tape =
        Concat({ProgramTap(dir, "10 LOAD \"\"CODE: LOAD \"\"CODE: LOAD \"\"CODE\n", "run"),
                CodeFile("run", 30000, {1}), CodeFile("abcdefghij", 30000, {2}),
                CodeFile("abcdefghij", 30000, {3})});
    const TTapeCartridge cartridge = CartridgeFromTape(Tape(dir, tape), "c");
    const TTapeRow expected =
        ProgramRow(dir,
                   "10 LOAD *\"m\";1;\"run2\"CODE: LOAD *\"m\";1;\"abcdefghij\"CODE: "
                   "LOAD *\"m\";1;\"abcdefghi2\"CODE\n");
    const TCartridgeCatalogue catalogue = ReadCatalogue(cartridge.image.sectors);
    std::vector<std::string> names;
    for (const TCartridgeFile& file : catalogue.files) names.push_back(file.name);
    // The catalogue lists files sorted by name, not in tape order.
    EXPECT_EQ(names, (std::vector<std::string>{"abcdefghi2", "abcdefghij", "run", "run2"}));
    EXPECT_EQ(FileNamed(catalogue, "run")->data, expected.data);
    // Data {3} shows that the renamed copy is the later file on the tape.
    EXPECT_EQ(FileNamed(catalogue, "abcdefghi2")->data, Bytes{3});
}

// Traced: "two" skips "one"; DATA a() skips code and takes the array "nums"; the next LOAD ""CODE
// finds "three" after it; nothing follows for SCREEN$.
TEST_F(CartridgeFromTapeTest, EachLoadFindsTheNextFileOfItsKindAndName) {
    // A named LOAD skips to its file; DATA passes code over; a LOAD that nothing later on
    // the tape fits stays as it is.
    const Bytes tape = Concat(
        {ProgramTap(
             dir, "10 LOAD \"two\"CODE: LOAD \"\"DATA a(): LOAD \"\"CODE: LOAD \"\"SCREEN$\n", "l"),
         CodeFile("one", 30000, {1}), CodeFile("two", 30000, {2}),
         TapBlock(0, TapeHeaderData(1, "nums", 8, 0x8100, 32768)),
         TapBlock(255, {1, 1, 0, 0, 0, 0, 0, 0}), CodeFile("three", 30000, {3})});
    const TTapeCartridge cartridge = CartridgeFromTape(Tape(dir, tape), "c");
    const TTapeRow expected =
        ProgramRow(dir,
                   "10 LOAD *\"m\";1;\"two\"CODE: LOAD *\"m\";1;\"nums\"DATA a(): "
                   "LOAD *\"m\";1;\"three\"CODE: LOAD \"\"SCREEN$\n");
    EXPECT_EQ(FileNamed(ReadCatalogue(cartridge.image.sectors), "run")->data, expected.data);
    EXPECT_NE(std::find(cartridge.notes.begin(), cartridge.notes.end(),
                        "Line 10: LOAD \"\"SCREEN$ left alone: no later file of the tape fits it"),
              cartridge.notes.end());
}

// Each case must throw TransferError; the expected text is searched for as a substring, so the
// message may carry more around it.
TEST_F(CartridgeFromTapeTest, TapesACartridgeCannotCarryAreRefusedWithTheReason) {
    const Bytes loader = ProgramTap(dir, "10 LOAD \"\"CODE\n", "l");
    const Bytes ownLoader = ProgramTap(dir, "10 RANDOMIZE USR 23760\n", "l");
    // Two 48000-byte files need 94 records each at 512 bytes per record ((9 + 48000) / 512 rounded
    // up), so 188 in all, above the 180 a cartridge is taken to hold.
    const Bytes big(48000, 0xAA);
    struct Case {
        const char* what;
        Bytes tape;
        const char* extension;
        std::string message;
    };
    // In "headerless bytes" the flag-255 block follows the loader without a header of its own. In
    // "a turbo block" the header is standard but its data is a turbo block. In "nothing to carry"
    // the only block is a pure tone.
    const Case cases[] = {
        {"headerless bytes", Concat({loader, TapBlock(255, {1, 2, 3})}), ".tap",
         "Block 2 (Headerless) cannot go on a cartridge: no header: a machine-code loader reads "
         "it"},
        {"a turbo block",
         TzxImage(
             {TzxStandard(0, TapeHeaderData(3, "g", 3, 30000, 32768)), TzxTurbo(255, {1, 2, 3})}),
         ".tzx", "its data block is missing"},
        {"a loader of its own", Concat({ownLoader, CodeFile("game", 30000, {1})}), ".tap",
         "The program \"l\" loads the rest of the tape with its own machine-code loader, which "
         "reads the tape, not a cartridge"},
        {"more than a cartridge holds",
         Concat({CodeFile("a", 16384, big), CodeFile("b", 16384, big)}), ".tap",
         "The tape's files need 188 sectors; a cartridge holds about 180"},
        {"nothing to carry", TzxImage({TzxPureTone(2168, 100)}), ".tzx",
         "The tape holds no file a cartridge could carry"},
    };
    for (const Case& c : cases) {
        try {
            CartridgeFromTape(Tape(dir, c.tape, c.extension), "c");
            // Reached only when no exception was thrown, so a tape that converts without complaint
            // fails its case.
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const TransferError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

}  // namespace
