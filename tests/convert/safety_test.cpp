/*
 * Tests that converting a received file never writes through symbolic links planted at the names
 * the conversion writes to, and that every output lands next to the saved file. Each test runs in
 * the ConvertTest fixture. Receive stores a stream under a name in the fixture's folder `dir`,
 * converts it, and returns the saved file's path. ConversionMessages and FolderNames then show
 * what the conversion reported and what it left behind.
 */
#include <filesystem>

#include "receive_fixture.h"

namespace {

namespace fs = std::filesystem;

using SafetyTest = ConvertTest;

// The contents of the file outside `dir` that the planted link points at; any write through the
// link would change them.
const Bytes kVictim = TextBytes("somebody else's file");

// For each kind of saved file, a link sits at the temporary name its conversion uses. It points
// first at an existing file and then at nothing. The conversion must refuse that name with "File
// exists" rather than follow the link, and the link itself must survive.
TEST_F(SafetyTest, LinkPlantedAtATemporaryNameNeverRedirectsTheWrites) {
    const Bytes program = ProgramStream({ProgramLine(10, {245, 34, 65, 34, 13})});
    const Bytes screen = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    const Bytes code = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    struct Case {
        const char* name;
        Bytes stream;
        const char* link;
        bool mainOutputMade;  // a failed side file leaves the main output to be made
    };
    // The BASIC listing's temporary name is DAZOV.TMP; other outputs use the saved name plus
    // ".$$$". Only prog.tap still gets its main output made, because only its listing was refused.
    const Case cases[] = {
        {"prog.snp", program, "DAZOV.TMP", false}, {"prog.tap", program, "DAZOV.TMP", true},
        {"pic.snp", screen, "pic.snp.$$$", false}, {"pic.hls", screen, "pic.hls.$$$", false},
        {"code.tap", code, "code.tap.$$$", false}, {"code.hls", code, "code.hls.$$$", false},
    };
    for (const Case& c : cases) {
        for (const bool dangling : {false, true}) {
            TTempDir elsewhere;
            const std::string victim = elsewhere.Path("victim");
            if (!dangling) WriteBytes(victim, kVictim);
            fs::create_symlink(victim, dir.Path(c.link));
            const std::string path = Receive(c.name, c.stream);
            const std::string label = std::string(c.name) + (dangling ? " dangling" : "");

            if (dangling) {
                // A dangling link must not lead to its target being created.
                EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << label;
            } else {
                EXPECT_EQ(ReadBytes(victim), kVictim) << label;
            }
            // The refusal names the link's own path in `dir`.
            const std::string refusal =
                "Cannot create file \"" + dir.Path(c.link) + "\": File exists";
            const std::vector<std::string> messages = ConversionMessages();
            EXPECT_NE(std::find(messages.begin(), messages.end(), refusal), messages.end())
                << label;
            if (c.mainOutputMade) {
                EXPECT_EQ(messages.back(), "Conversion completed") << label;
                // A made main output rewrites the saved file, so it no longer equals the stream;
                // otherwise the stream must be left as received.
                EXPECT_NE(ReadBytes(path), c.stream) << label;
            } else {
                EXPECT_EQ(ReadBytes(path), c.stream) << label;
            }
            EXPECT_TRUE(fs::is_symlink(dir.Path(c.link))) << label;
            // `dir` is shared by every iteration, so the link and all outputs are removed before
            // the next case.
            fs::remove(dir.Path(c.link));
            for (const std::string& name : FolderNames()) fs::remove(dir.Path(name));
        }
    }
}

// A link already at the listing's final name is replaced by a regular file holding the listing. "
// 1 A\r\n" is the line number padded to four columns, then the line's text, then CRLF.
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

// A saved file named like the listing's temporary file must not be overwritten; the conversion
// refuses and that file is the only one left.
TEST_F(SafetyTest, SavedFileNamedLikeTheListingsTemporaryFileIsKept) {
    const Bytes stream = ProgramStream({ProgramLine(1, {65, 13})});
    const std::string path = Receive("DAZOV.TMP", stream);
    EXPECT_EQ(ReadBytes(path), stream);
    EXPECT_EQ(ConversionMessages(),
              (std::vector<std::string>{
                  "Converting BASIC into text file",
                  "Cannot create file \"" + path + "\": it is the file being converted"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"DAZOV.TMP"}));
}

TEST_F(SafetyTest, FailedRenameRemovesTheTemporaryFile) {
    // A folder where the listing and the screen file should go: neither can replace it.
    fs::create_directory(dir.Path("x.tap.BAS"));
    fs::create_directory(dir.Path("y.tap.SCR"));
    Receive("x.tap", ProgramStream({ProgramLine(1, {65, 13})}));
    // Message 0 is the conversion's opening line, so the refusal comes second.
    EXPECT_EQ(ConversionMessages()[1],
              "Cannot replace file \"" + dir.Path("x.tap.BAS") + "\": Is a directory");
    Receive("y.tap", BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData()));
    EXPECT_EQ(ConversionMessages()[1],
              "Cannot replace file \"" + dir.Path("y.tap.SCR") + "\": Is a directory");
    // Both tape images were made all the same, and no temporary file is left.
    EXPECT_EQ(ReadBytes(dir.Path("x.tap"))[0], 19);
    EXPECT_EQ(ReadBytes(dir.Path("y.tap"))[0], 19);
    // No ".$$$" or DAZOV.TMP file remains next to the outputs.
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"x.tap", "x.tap.BAS", "y.tap", "y.tap.SCR"}));
}

// A folder at the main output's temporary name blocks it: receiving ends, the last message is the
// refusal, and the saved file keeps the stream.
TEST_F(SafetyTest, MainOutputThatCannotBeMadeKeepsTheSnapshot) {
    fs::create_directory(dir.Path("x.tap.$$$"));
    const Bytes stream = BlockStream(3, 32768, 0xFFFF, 0xFFFF, {1, 2, 3});
    const std::string path = Receive("x.tap", stream);
    EXPECT_EQ(f.view.Messages().back(),
              "Cannot create file \"" + dir.Path("x.tap.$$$") + "\": File exists");
    EXPECT_FALSE(state.receiving);
    EXPECT_EQ(ReadBytes(path), stream);
}

TEST_F(SafetyTest, EverythingIsWrittenInTheSavedFilesFolder) {
    // Names with spaces, several dots, no extension and non-ASCII letters, one folder down.
    fs::create_directory(dir.Path("sub"));
    const Bytes program = ProgramStream({ProgramLine(1, {65, 13})});
    const Bytes screen = BlockStream(3, 16384, 0xFFFF, 0xFFFF, ScreenData());
    // Each name gets a program and then a screen stream, so a ".BAS" and a ".SCR" appear beside
    // it.
    for (const char* name : {"sub/my prog.tap", "sub/a.b.c", "sub/\xC3\xBC.hls"}) {
        Receive(name, program);
        Receive(name, screen);
    }
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sub"}));
    std::vector<std::string> inSub;
    for (const auto& entry : fs::directory_iterator(dir.Path("sub"))) {
        inSub.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no order, hence the sort.
    std::sort(inSub.begin(), inSub.end());
    EXPECT_EQ(inSub, (std::vector<std::string>{"a.b.c", "a.b.c.BAS", "a.b.c.SCR", "my prog.tap",
                                               "my prog.tap.BAS", "my prog.tap.SCR", "\xC3\xBC.hls",
                                               "\xC3\xBC.hls.BAS", "\xC3\xBC.hls.SCR"}));
    // A relative path, so this checks the process's current folder, not `dir`.
    EXPECT_FALSE(fs::exists("DAZOV.TMP"));
}

}  // namespace
