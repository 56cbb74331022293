/*
 * Checks that the conversions run after a receive keep to the saved file's folder and its own
 * output names. Whatever already stands at the temporary names is left alone. Links at the output
 * names are replaced, not written through. A failed rename leaves no temporary file, and a
 * temporary name that cannot be made leaves the saved file as received. Each test receives through
 * the ConvertTest fixture, then inspects the folder with FolderNames and reads files back.
 */
#include <algorithm>
#include <filesystem>

#include "receive_fixture.h"

namespace {

namespace fs = std::filesystem;

using SafetyTest = ConvertTest;

// Planted content; reading it back unchanged proves no conversion wrote over or through the
// planted entry.
const Bytes kVictim = TextBytes("somebody else's file");

// The usual temporary names belong to the user like any other: whatever stands there (a
// file of the user's, a link, a folder) is left as it was and the conversions go ahead.
TEST_F(SafetyTest, WhateverStandsAtTheUsualTemporaryNamesIsLeftAlone) {
    // A one-line program, so the receive also writes a ".BAS" listing beside the saved file.
    const Bytes program = ProgramStream({ProgramLine(10, {245, 34, 65, 34, 13})});
    // A code block at 16384 gives a ".SCR" screen file. The same block at 32768 (the next line)
    // gives no side file.
    const Bytes screen = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    const Bytes code = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    struct Case {
        const char* name;
        Bytes stream;
        const char* planted;
        std::vector<std::string> outputs;
    };
    // Program cases plant the listing's temporary name "DAZOV.TMP". Screen and code cases plant
    // the saved name plus ".$$$". The code cases expect only the saved file, because they produce
    // no side output.
    const Case cases[] = {
        {"prog.snp", program, "DAZOV.TMP", {"prog.snp", "prog.snp.BAS"}},
        {"prog.tap", program, "DAZOV.TMP", {"prog.tap", "prog.tap.BAS"}},
        {"pic.snp", screen, "pic.snp.$$$", {"pic.snp", "pic.snp.SCR"}},
        {"pic.hls", screen, "pic.hls.$$$", {"pic.hls", "pic.hls.SCR"}},
        {"code.tap", code, "code.tap.$$$", {"code.tap"}},
        {"code.hls", code, "code.hls.$$$", {"code.hls"}},
    };
    // The four planted entries: a plain file, a link to an existing file, a link to nothing, and
    // an empty folder.
    enum class Kind { kUsersFile, kLink, kDanglingLink, kFolder };
    for (const Case& c : cases) {
        for (const Kind kind :
             {Kind::kUsersFile, Kind::kLink, Kind::kDanglingLink, Kind::kFolder}) {
            // The link target is created in a separate temporary folder each round, so it never
            // shows up in FolderNames.
            TTempDir elsewhere;
            const std::string victim = elsewhere.Path("victim");
            const std::string planted = dir.Path(c.planted);
            switch (kind) {
                case Kind::kUsersFile:
                    WriteBytes(planted, kVictim);
                    break;
                case Kind::kLink:
                    WriteBytes(victim, kVictim);
                    fs::create_symlink(victim, planted);
                    break;
                case Kind::kDanglingLink:
                    // The target is not created. Later checks require it to still be missing, so
                    // nothing was created by following the link.
                    fs::create_symlink(victim, planted);
                    break;
                case Kind::kFolder:
                    fs::create_directory(planted);
                    break;
            }
            // The kind is printed as its enum position, 0 to 3 in declaration order.
            const std::string label =
                std::string(c.name) + " kind " + std::to_string(static_cast<int>(kind));
            Receive(c.name, c.stream);

            // Every message must be a success message; any error text from a conversion fails the
            // case.
            for (const std::string& message : ConversionMessages()) {
                EXPECT_TRUE(message.rfind("Transfer completed", 0) == 0 ||
                            message.rfind("Converting", 0) == 0 ||
                            message == "Conversion completed")
                    << label << ": " << message;
            }
            // The folder must hold exactly the expected outputs plus the planted entry. A leftover
            // temporary file or a missing output changes the list.
            std::vector<std::string> expected = c.outputs;
            expected.push_back(c.planted);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(FolderNames(), expected) << label;
            switch (kind) {
                case Kind::kUsersFile:
                    EXPECT_EQ(ReadBytes(planted), kVictim) << label;
                    break;
                case Kind::kLink:
                    EXPECT_EQ(ReadBytes(victim), kVictim) << label;
                    // A live link gets the dangling-link checks as well: it must still point at
                    // the same target.
                    [[fallthrough]];
                case Kind::kDanglingLink:
                    EXPECT_EQ(fs::read_symlink(planted), victim) << label;
                    // fs::exists follows the link, so this is true only for kLink. For
                    // kDanglingLink it proves the target was never created.
                    EXPECT_EQ(fs::exists(victim), kind == Kind::kLink) << label;
                    break;
                case Kind::kFolder:
                    EXPECT_TRUE(fs::is_empty(planted)) << label;
                    break;
            }
            // Each round plants and receives the same names, so the folder is emptied and
            // recreated before the next one.
            fs::remove_all(dir.Root());
            fs::create_directory(dir.Root());
        }
    }
}

// The listing's name is a link to another file. The result must be a regular file with the
// listing, and the link's target must be unchanged.
TEST_F(SafetyTest, LinkAtTheListingsNameIsReplacedNotFollowed) {
    TTempDir elsewhere;
    const std::string victim = elsewhere.Path("victim");
    WriteBytes(victim, kVictim);
    fs::create_symlink(victim, dir.Path("prog.snp.BAS"));
    const std::string path = Receive("prog.snp", ProgramStream({ProgramLine(1, {65, 13})}));
    EXPECT_EQ(ReadBytes(victim), kVictim);
    EXPECT_FALSE(fs::is_symlink(path + ".BAS"));
    EXPECT_EQ(ReadBytes(path + ".BAS"), TextBytes("   1 A\r\n"));
}

// A saved file may carry the listing's temporary name. The saved bytes must stay as received, and
// the listing still goes to "DAZOV.TMP.BAS".
TEST_F(SafetyTest, SavedFileNamedLikeTheListingsTemporaryFileGetsItsListing) {
    const Bytes stream = ProgramStream({ProgramLine(1, {65, 13})});
    const std::string path = Receive("DAZOV.TMP", stream);
    EXPECT_EQ(ReadBytes(path), stream);
    EXPECT_EQ(ReadBytes(path + ".BAS"), TextBytes("   1 A\r\n"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"DAZOV.TMP", "DAZOV.TMP.BAS"}));
}

// Each receive's second conversion message reports the failed replace. The folders stay in place.
TEST_F(SafetyTest, FailedRenameRemovesTheTemporaryFile) {
    // A folder where the listing and the screen file should go: neither can replace it.
    fs::create_directory(dir.Path("x.tap.BAS"));
    fs::create_directory(dir.Path("y.tap.SCR"));
    Receive("x.tap", ProgramStream({ProgramLine(1, {65, 13})}));
    EXPECT_EQ(ConversionMessages()[1],
              "Cannot replace file \"" + dir.Path("x.tap.BAS") + "\": Is a directory");
    Receive("y.tap", BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData()));
    EXPECT_EQ(ConversionMessages()[1],
              "Cannot replace file \"" + dir.Path("y.tap.SCR") + "\": Is a directory");
    // Both tape images were made all the same, and no temporary file is left.
    EXPECT_EQ(ReadBytes(dir.Path("x.tap"))[0], 19);
    EXPECT_EQ(ReadBytes(dir.Path("y.tap"))[0], 19);
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"x.tap", "x.tap.BAS", "y.tap", "y.tap.SCR"}));
}

// 247 "x" characters plus ".tap" make a 251-character name. Adding ".$$$." gives 256, one past the
// common 255-byte limit on a file name.
TEST_F(SafetyTest, MainOutputThatCannotBeMadeKeepsTheSnapshot) {
    // A name the file system takes, but too long for a temporary name to be made from it.
    const std::string name = std::string(247, 'x') + ".tap";
    const Bytes stream = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    const std::string path = Receive(name, stream);
    const std::string message = f.view.Messages().back();
    // The message names the temporary path: the saved path, then ".$$$.", then whatever follows
    // it.
    EXPECT_EQ(message.rfind("Cannot create file \"" + path + ".$$$.", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("\": File name too long")) << message;
    // The receive has finished even though the conversion failed.
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(ReadBytes(path), stream);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{name});
}

// Checks that both side outputs of each name land beside it in "sub" and nothing is written at the
// top level.
TEST_F(SafetyTest, EverythingIsWrittenInTheSavedFilesFolder) {
    // Names with spaces, several dots, no extension and non-ASCII letters, one folder down.
    fs::create_directory(dir.Path("sub"));
    const Bytes program = ProgramStream({ProgramLine(1, {65, 13})});
    const Bytes screen = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    for (const char* name : {"sub/my prog.tap", "sub/a.b.c", "sub/\xC3\xBC.hls"}) {
        // The same name gets a program and then a screen, so both a ".BAS" and a ".SCR" file end
        // up beside it.
        Receive(name, program);
        Receive(name, screen);
    }
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sub"}));
    std::vector<std::string> inSub;
    for (const auto& entry : fs::directory_iterator(dir.Path("sub"))) {
        inSub.push_back(entry.path().filename().string());
    }
    std::sort(inSub.begin(), inSub.end());
    EXPECT_EQ(inSub, (std::vector<std::string>{"a.b.c", "a.b.c.BAS", "a.b.c.SCR", "my prog.tap",
                                               "my prog.tap.BAS", "my prog.tap.SCR", "\xC3\xBC.hls",
                                               "\xC3\xBC.hls.BAS", "\xC3\xBC.hls.SCR"}));
    // A relative path, checked against the process's current directory, so no listing temporary
    // was left in the working directory either.
    EXPECT_FALSE(fs::exists("DAZOV.TMP"));
}

}  // namespace
