/*
 * Tests dazov-cli's info and convert commands, and its refusals, on a microdrive cartridge image
 * with one damaged sector. WornCartridge builds a 12-sector, write-protected cartridge holding a
 * whole loader and a game whose second record fails its data checksum. Each test writes that image
 * into a temporary folder and runs the CLI as a child process. It then checks the exit code, the
 * text on stdout or stderr, and any file the command wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cartridge_builders.h"
#include "cli_process.h"
#include "tape_reader.h"
#include "temp_dir.h"

namespace {

// Sectors are handed out from 12 downwards, so the loader takes 12 and the game takes 11 and 10.
// That leaves 12 - 3 = 9 free, the count info must report.
TCartridgeImage WornCartridge() {
    TCartridgeImage cartridge = FormattedCartridge("games", 12, true);
    PutFile(cartridge, "loader", SavedFileBytes(0, 23813, 40, 1, std::vector<std::uint8_t>(40, 1)),
            true);
    PutFile(cartridge, "game",
            SavedFileBytes(3, 32768, 0xFFFF, 0xFFFF, std::vector<std::uint8_t>(1000, 2)), true);
    // Flipping one bit in that sector makes its data checksum fail. So info marks the game
    // "(incomplete)" and convert leaves the game out.
    SectorNumbered(cartridge, 10).bytes[100] ^= 1;  // the game's second record
    cartridge.writeProtected = true;
    return cartridge;
}

// Each expected line is searched for anywhere in stdout, so their order and any other lines are
// not checked. The loader's record shows 49 bytes for a 40-byte file, its data plus a nine-byte
// header.
TEST(CliCartridgeImageTest, InfoGivesTheCatalogueAndEverySector) {
    TTempDir dir;
    WriteCartridgeImage(WornCartridge(), dir.Path("worn.mdr"));
    const TCliResult result = RunCli({"info", dir.Path("worn.mdr")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* expected :
         {"Cartridge       : games\n", "Free sectors    : 9\n", "Files           : 2\n",
          "  game        code               1000 bytes (incomplete)\n",
          "  loader      program              40 bytes\n",
          "Sectors         : 12, write-protected\n", "   12  \"loader\" record 0, 49 bytes\n",
          "   11  \"game\" record 0, 512 bytes\n",
          "   10  \"game\" record 1, data checksum fails\n", "    1  free\n"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }
}

TEST(CliCartridgeImageTest, ConvertGivesTheWholeFilesAsATape) {
    TTempDir dir;
    WriteCartridgeImage(WornCartridge(), dir.Path("worn.mdr"));
    const TCliResult result = RunCli({"convert", dir.Path("worn.mdr"), dir.Path("worn.tzx")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TTapeImage tape = ReadTapeImage(dir.Path("worn.tzx"));
    // Two blocks are the loader's header and its data; the damaged game adds none.
    ASSERT_EQ(tape.blocks.size(), 2u);  // the loader; the game is not whole
    // Bytes 1 to 10 of the header block hold the file name, padded with spaces to ten characters.
    EXPECT_EQ(std::string(tape.blocks[0].data.begin() + 1, tape.blocks[0].data.begin() + 11),
              "loader    ");
}

TEST(CliCartridgeImageTest, RefusesWhatItCannotDo) {
    TTempDir dir;
    WriteCartridgeImage(WornCartridge(), dir.Path("worn.mdr"));
    // A hundred zero bytes are too few to read as a cartridge, so both info and convert must
    // refuse this file.
    WriteBytes(dir.Path("short.mdr"), std::vector<std::uint8_t>(100, 0));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"info", dir.Path("short.mdr")}, "Cannot read microdrive image"},
        {{"convert", dir.Path("short.mdr"), dir.Path("s.tap")}, "Cannot read microdrive image"},
        {{"convert", dir.Path("worn.mdr"), dir.Path("w.scr")}, "converts to .tap or .tzx"},
        {{"info", "--list", dir.Path("worn.mdr")}, "--list takes a program snapshot"},
        {{"receive", "--port", "/dev/null", dir.Path("new.mdr")}, "dazov-cli cartridge --port"},
        {{"send", "--port", "/dev/null", dir.Path("worn.mdr")}, "cannot be sent"},
    };
    // Every refusal here must exit with code 2 and name its reason on stderr.
    for (const Case& c : cases) {
        const TCliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The refused convert of short.mdr must not leave its output behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("s.tap")));
}

}  // namespace
