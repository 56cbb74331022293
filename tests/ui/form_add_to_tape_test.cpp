// Get File into a file that exists: the window asks whether to replace it, and for a tape
// image offers to add the block to the tape's own blocks instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "external_tools.h"
#include "form_fixture.h"
#include "standard_conversions.h"
#include "temp_dir.h"

namespace {

class FormAddToTapeTest : public ::testing::Test {
  protected:
    // Builds the fixture with one listed port and the standard conversions, and shows the window
    // active before each test.
    FormAddToTapeTest() : f({"ttyUSB0"}, StandardConversions()) { f.ShowActive(); }

    // Get File into name, answering the question (if it comes) with answer, then the
    // Spectrum sends SAVE *"b" CODE start,length.
    void GetFile(const std::string& name, TReplaceAnswer answer, std::uint16_t start) {
        // Queues the path inside the temporary folder as the save dialog's next answer, so each
        // call takes exactly one entry.
        f.dialogs.saveAnswers.push_back(dir.Path(name));
        // Assigned rather than appended, so an answer left unused when the file was new does not
        // carry over to the next call.
        f.boxes.replaceAnswers = {answer};  // taken only if the file exists
        f.form->CmdGetFileClick();
        // Lets the receive reach the point where it waits for bytes, or end, before anything is
        // fed or checked.
        f.Settle();
        // A cancelled question starts no receive, so there is nothing to feed; the second test
        // relies on this to find the port never opened.
        if (!f.state.receiving) return;
        // Hands in the stream of a 100-byte CODE block in pieces of at most 1000 bytes, each one
        // settled before the next.
        f.Receive(CodeStream(start, 100), 1000);
    }

    TTempDir dir;
    TFormFixture f;
};

// tzxlist's "Bytes:" lines, and whether every checksum passed.
std::vector<std::string> TzxlistBytes(const std::string& tape, bool& checksumsPass) {
    // Runs the listing tool on the tape file; its exit status and its printed lines are both used
    // below.
    const TCommandResult listed = RunCommand(FindTool("tzxlist") + " " + Quoted(tape));
    std::vector<std::string> bytes;
    // A non-zero exit status counts as a failed checksum, even if every printed checksum line
    // passes.
    checksumsPass = listed.status == 0;
    std::size_t from = 0;
    // Walks the output one newline-ended line at a time; text after the last newline is not
    // examined.
    for (std::size_t at; (at = listed.output.find('\n', from)) != std::string::npos;
         from = at + 1) {
        std::string line = listed.output.substr(from, at - from);
        // Strips leading spaces so that indented lines match the prefix tests; a line of spaces
        // only becomes empty.
        line.erase(0, line.find_first_not_of(' '));
        // rfind with position 0 is a starts-with test.
        if (line.rfind("Bytes:", 0) == 0) bytes.push_back(line);
        // Any checksum line without "(PASS)" fails the whole tape.
        if (line.rfind("Checksum:", 0) == 0 && line.find("(PASS)") == std::string::npos) {
            checksumsPass = false;
        }
    }
    return bytes;
}

std::vector<std::string> FolderNames(const TTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so the comparison does not depend on the order the folder is read in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FormAddToTapeTest, AddToItKeepsTheTapesBlocksAndAddsTheNewOneNamedAfterIt) {
    ASSERT_FALSE(FindTool("tzxlist").empty()) << "tzxlist not found; scripts/setup.sh installs it";
    // Both tape kinds run the same sequence in one fixture and one temporary folder.
    for (const std::string name : {"game.tap", "game.tzx"}) {
        // The first Get File creates the file, so no question is asked and the Replace answer goes
        // unused.
        GetFile(name, TReplaceAnswer::Replace, 32768);
        EXPECT_TRUE(f.boxes.replaceCouldAdd.empty()) << "a new file is not asked about";
        GetFile(name, TReplaceAnswer::AddToIt, 40000);
        GetFile(name, TReplaceAnswer::AddToIt, 50000);
        // One entry per question asked, each recording whether adding was offered; here both
        // questions offered it.
        EXPECT_EQ(f.boxes.replaceCouldAdd, (std::vector<bool>{true, true})) << name;
        EXPECT_EQ(
            f.boxes.shown.back().text.toStdString(),
            name + " already exists.\nReplace it, or add the block to the tape's own blocks?");
        bool checksumsPass = false;
        // The block name is the file name padded to ten characters: "game.tap" has 8, plus two
        // spaces.
        const std::string named = "Bytes: \"" + name + "  \" CODE  ";
        // Three blocks in order: the first received one kept, then the two added at 40000 and
        // 50000.
        EXPECT_EQ(TzxlistBytes(dir.Path(name), checksumsPass),
                  (std::vector<std::string>{named + "32768, 100", named + "40000, 100",
                                            named + "50000, 100"}))
            << name;
        EXPECT_TRUE(checksumsPass) << name;
        EXPECT_EQ(f.LogMessages().back(), "Conversion completed") << name;
        // The record grows across iterations, so it is cleared to let the second name's check
        // start empty.
        f.boxes.replaceCouldAdd.clear();
    }
    // Compares the whole sorted folder, so any file left beside the two tapes fails this.
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"game.tap", "game.tzx"}))
        << "the files the blocks came into are gone";
}

TEST_F(FormAddToTapeTest, AnotherFileIsOnlyReplacedAndCancelLeavesItAsItWas) {
    // Existing files with known contents, so the test can tell whether a cancelled question
    // touched them.
    WriteBytes(dir.Path("code.snp"), {1, 2, 3});
    WriteBytes(dir.Path("game.tap"), {4, 5, 6});
    GetFile("code.snp", TReplaceAnswer::Cancel, 32768);
    GetFile("game.tap", TReplaceAnswer::Cancel, 32768);
    // The snapshot file is offered only replacing (false), while the tape is offered adding as
    // well (true).
    EXPECT_EQ(f.boxes.replaceCouldAdd, (std::vector<bool>{false, true}));
    EXPECT_EQ(f.boxes.shown.front().text.toStdString(),
              "code.snp already exists.\nDo you want to replace it?");
    EXPECT_FALSE(f.link.open) << "no port opened";
    EXPECT_EQ(ReadBytes(dir.Path("code.snp")), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(dir.Path("game.tap")), (Bytes{4, 5, 6}));
    GetFile("code.snp", TReplaceAnswer::Replace, 32768);
    // Replacing a file that is not a tape leaves exactly the received stream in it.
    EXPECT_EQ(ReadBytes(dir.Path("code.snp")), CodeStream(32768, 100));
}

}  // namespace
