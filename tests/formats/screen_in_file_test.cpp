// Finding the screen a file holds: snapshots with the screen header, bare ".scr" files, tape
// images with a screen block, and received blocks whose screen file was written, but not an
// old screen file left behind.
#include "screen_in_file.h"

#include <filesystem>

#include "receive_fixture.h"
#include "tape_builders.h"

namespace {

using ScreenInFileTest = ConvertTest;

TEST_F(ScreenInFileTest, FindsTheScreenOfEveryFileThatHoldsOne) {
    const Bytes screen = ScreenData();
    const Bytes stream = BlockStream(3, 16384, 0xFFFF, 0xFFFF, screen);
    WriteBytes(dir.Path("sent.snp"), Concat({stream, Bytes(10, 0xAA)}));
    WriteBytes(dir.Path("short.snp"), Bytes(stream.begin(), stream.end() - 1));
    WriteBytes(dir.Path("pic.scr"), screen);
    WriteBytes(dir.Path("PIC2.SCR"), screen);
    WriteBytes(dir.Path("small.scr"), Bytes(screen.begin(), screen.end() - 1));
    WriteBytes(dir.Path("raw.bin"), screen);
    WriteBytes(
        dir.Path("sent.tap"),
        Concat({TapBlock(0, TapeHeaderData(0, "loader", 2, 10, 2)), TapBlock(255, {1, 2}),
                TapBlock(0, TapeHeaderData(3, "pic", 6912, 16384, 32768)), TapBlock(255, screen)}));
    WriteBytes(dir.Path("broken.tap"), {1});
    std::filesystem::create_directory(dir.Path("folder.snp"));
    for (const char* name : {"got.snp", "got.tap", "got.tzx", "got.hls"}) Receive(name, stream);
    Receive("code.snp", BlockStream(3, 32768, 0xFFFF, 0xFFFF, screen));
    // A screen received under a name, then code under the same name: the old screen
    // file stays beside it but no longer belongs to it.
    Receive("again.tap", stream);
    Receive("again.tap", BlockStream(3, 32768, 0xFFFF, 0xFFFF, PatternBytes(6912, 3, 1)));

    struct Case {
        std::string path;
        bool holdsScreen;
    };
    const Case cases[] = {
        {dir.Path("got.snp"), true},
        {dir.Path("got.tap"), true},
        {dir.Path("got.tzx"), true},
        {dir.Path("got.hls"), true},
        {dir.Path("sent.snp"), true},
        {dir.Path("pic.scr"), true},
        {dir.Path("PIC2.SCR"), true},
        {dir.Path("sent.tap"), true},
        {dir.Path("broken.tap"), false},
        {dir.Path("short.snp"), false},
        {dir.Path("small.scr"), false},
        {dir.Path("raw.bin"), false},
        {dir.Path("code.snp"), false},
        {dir.Path("again.tap"), false},
        {dir.Path("folder.snp"), false},
        {dir.Path("missing.snp"), false},
        {"got.snp", false},  // only a full path names a file
        {"Transfer completed (2.25Kb/sec)", false},
    };
    // A relative name is refused even where it would name the received file.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Root());
    for (const Case& c : cases) {
        const std::optional<Bytes> found = FindScreenInFile(c.path);
        ASSERT_EQ(found.has_value(), c.holdsScreen) << c.path;
        if (found) {
            EXPECT_EQ(*found, screen) << c.path;
        }
    }
    std::filesystem::current_path(before);
}

}  // namespace
