/*
 * Tests the path-based classification in file_kinds. Tape images are .tap, .tzx or .pzx in any
 * letter case, cartridge images are .mdr, and a bare screen is a .scr file of exactly 6912 bytes.
 * The tests also cover the fixed rows of the save and open dialog filters and the receive help
 * text. Only the final extension of the file name counts: an extension in a directory part or
 * earlier in the name is ignored, and a name that is only the extension is not classed as that
 * kind.
 */
#include "file_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(FileKinds, ExtensionChoosesWhatASendDoesInAnyCase) {
    const struct {
        const char* path;
        bool tape;
        bool screenOf6912;
    } cases[] = {
        {"game.tap", true, false},  {"GAME.TZX", true, false},      {"dir/a.Pzx", true, false},
        {"game.snp", false, false}, {"tap", false, false},          {"pic.scr", false, true},
        {".tap", false, false},     {"game.tap.bak", false, false}, {"x.tap/file.scr", false, true},
        {"PIC.SCR", false, true},   {"pic.scr.snp", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTapeImagePath(c.path), c.tape) << c.path;
        EXPECT_FALSE(IsCartridgeImagePath(c.path)) << c.path;
        EXPECT_EQ(IsBareScreenFile(c.path, 6912), c.screenOf6912) << c.path;
        // Any other size rules out a bare screen, whatever the extension.
        EXPECT_FALSE(IsBareScreenFile(c.path, 6913)) << c.path;
    }
}

TEST(FileKinds, ACartridgeImageIsReadWholeNeverSent) {
    for (const char* path : {"c.mdr", "dir/C.MDR", "x.snp/c.Mdr"}) {
        EXPECT_TRUE(IsCartridgeImagePath(path)) << path;
        EXPECT_FALSE(IsTapeImagePath(path)) << path;
        // A .mdr path still picks the cartridge save format even though the help text offers no
        // .mdr.
        EXPECT_EQ(SaveFormatOf(path), TSaveFormat::Cartridge) << path;
    }
    EXPECT_FALSE(IsCartridgeImagePath("c.mdr.tap"));
    EXPECT_EQ(ReceiveFormatsHelp().find(".mdr"), std::string::npos);
}

TEST(FileKinds, DialogFiltersGroupTheRowsInTheirOrder) {
    // The rows must appear in exactly this order, and the lists differ between saving and opening.
    EXPECT_EQ(SaveDialogFilters(),
              (std::vector<std::string>{"Dazov Snapshot Files (*.snp;*.dazov)", "TAP Files (*.tap)",
                                        "TZX Files (*.tzx)", "Headerless Snapshot Files (*.hls)",
                                        "Microdrive cartridge (*.mdr)"}));
    EXPECT_EQ(OpenDialogFilters(),
              (std::vector<std::string>{"Dazov Snapshot Files (*.snp;*.dazov)",
                                        "Screen Files (*.scr)", "Tape Images (*.tap;*.tzx;*.pzx)",
                                        "Snapshots (*.z80;*.sna;*.szx)", "BASIC text (*.bas)"}));
    EXPECT_TRUE(IsBasicTextPath("/x/Prog.BAS"));
    // Only the final extension counts, so a .BAS in the middle does not make BASIC text.
    EXPECT_FALSE(IsBasicTextPath("prog.tap.BAS.tap"));
}

TEST(FileKinds, ReceiveHelpNamesEverySaveFormat) {
    const std::string help = ReceiveFormatsHelp();
    // Each extension group must appear word for word, so changing how the help groups them fails
    // this test.
    for (const char* part : {".snp, .dazov, .scr, .pzx", ".tap, .tzx", ".hls", "any other"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
    }
}

}  // namespace
