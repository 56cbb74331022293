// The executable itself, run as a child process the way other tests and users run it.
#include "virtual_spectrum_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "block_stream.h"
#include "byte_streams.h"
#include "options.h"
#include "pc_end.h"
#include "temp_dir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// lstat, so a dangling link left behind would still be found.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class VirtualSpectrumProcessTest : public ::testing::Test {
  protected:
    TTempDir dir;
    // Initialized from dir, which is declared first; each child is given this path with --link.
    const std::string link = dir.Path("ttyVSPEC");
};

TEST_F(VirtualSpectrumProcessTest, SaveSendsACodeBlockToThePc) {
    const TBytes data = PatternBytes(256, 7, 1);
    WriteBytes(dir.Path("game.bin"), data);
    TVirtualSpectrumProcess spectrum({"save", "--link", link, "--code", dir.Path("game.bin"),
                                      "--start", "32768", "--chunk", "5", "--delay", "0.05",
                                      "--timeout", "10"});
    // The link appears only once the child's port is ready, so the PC must wait for it before
    // opening.
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    TPcEnd pc(link);
    // 265 bytes are the 256 data bytes after a nine-byte header.
    EXPECT_EQ(pc.Read(265, seconds(5)), CodeStream(data, 32768));
    pc.Close();
    EXPECT_EQ(spectrum.Wait(seconds(10)), 0) << spectrum.Err();
    EXPECT_TRUE(Contains(spectrum.Out(), "header 03 00 01 00 80 FF FF FF FF")) << spectrum.Out();
    EXPECT_TRUE(Contains(spectrum.Out(), "Sent 265 of 265 bytes")) << spectrum.Out();
    // After a normal end the child has removed its link.
    EXPECT_FALSE(Exists(link));
}

TEST_F(VirtualSpectrumProcessTest, LoadWritesWhatThePcSent) {
    const TBytes stream = ScreenStream(PatternBytes(6912, 7, 1));
    TVirtualSpectrumProcess spectrum(
        {"load", "--link", link, "--out", dir.Path("got.snp"), "--timeout", "10"});
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    TPcEnd pc(link);
    EXPECT_EQ(pc.Write(stream, {1, 100, 33}), stream.size());
    pc.Close();
    EXPECT_EQ(spectrum.Wait(seconds(10)), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.snp")), stream);
    // 6921 bytes taken are the 6912 screen bytes plus the nine-byte header.
    EXPECT_TRUE(Contains(spectrum.Out(),
                         "Block 1: type 3 (code), length 6912, start 16384, param1 65535, "
                         "param2 65535\n  header 03 00 1B 00 40 FF FF FF FF\n  data 6912 of 6912 "
                         "bytes\nTook 6921 bytes\n"))
        << spectrum.Out();
}

TEST_F(VirtualSpectrumProcessTest, LoadStoppingAfterNBytesKeepsThem) {
    const TBytes stream = CodeStream(PatternBytes(60000, 7, 1), 0);
    // With --data-only the output holds no header, so stopping after 509 bytes leaves 509 - 9 =
    // 500 data bytes in the file.
    TVirtualSpectrumProcess spectrum({"load", "--link", link, "--out", dir.Path("got.hls"),
                                      "--data-only", "--stop-after", "509", "--timeout", "10"});
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    TPcEnd pc(link);
    // The child stops reading, so the PC's write backs up and ends short after 500 ms.
    EXPECT_LT(pc.Write(stream, {64}, milliseconds(500)), stream.size());
    pc.Close();
    EXPECT_EQ(spectrum.Wait(seconds(10)), 0) << spectrum.Err();
    EXPECT_EQ(ReadBytes(dir.Path("got.hls")), PatternBytes(500, 7, 1));
    EXPECT_TRUE(Contains(spectrum.Out(), "Stopped taking bytes after 509, as asked"));
}

TEST_F(VirtualSpectrumProcessTest, LoadCutShortByThePc) {
    TVirtualSpectrumProcess spectrum({"load", "--link", link, "--timeout", "10"});
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    TPcEnd pc(link);
    // Five of the nine header bytes, then the PC closes, so the child exits with 1.
    pc.Write({3, 100, 0, 0, 0});
    pc.Close();
    EXPECT_EQ(spectrum.Wait(seconds(10)), 1);
    EXPECT_TRUE(Contains(spectrum.Out(),
                         "Block 1: header cut short\n  header 03 64 00 00 00 (5 of 9 bytes)"))
        << spectrum.Out();
    EXPECT_TRUE(Contains(spectrum.Out(), "before the block was whole"));
}

TEST_F(VirtualSpectrumProcessTest, TimeOutEndsItAndRemovesTheLink) {
    TVirtualSpectrumProcess spectrum({"load", "--link", link, "--timeout", "1"});
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    // After its 1 s timeout the child exits with 5 and removes the link.
    EXPECT_EQ(spectrum.Wait(seconds(10)), 5);
    EXPECT_TRUE(Contains(spectrum.Out(), "Timed out"));
    EXPECT_FALSE(Exists(link));
}

TEST_F(VirtualSpectrumProcessTest, InterruptedItRemovesTheLink) {
    TVirtualSpectrumProcess spectrum({"load", "--link", link, "--timeout", "20"});
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    spectrum.Terminate();
    // 130 is not 128 plus SIGTERM's 15, so the child catches the signal and exits with that code
    // itself, removing its link on the way.
    EXPECT_EQ(spectrum.Wait(seconds(10)), 130);
    EXPECT_FALSE(Exists(link));
}

TEST_F(VirtualSpectrumProcessTest, RunThroughSudoThePortGoesToTheUserWhoRanIt) {
    if (geteuid() != 0) GTEST_SKIP() << "handing a device to another user needs root";
    // SUDO_UID and SUDO_GID name the user and group the port is handed to; the checks below read
    // them back from the device behind the link.
    TVirtualSpectrumProcess spectrum({"load", "--link", link, "--timeout", "10"},
                                     {"SUDO_UID=65534", "SUDO_GID=65533"});
    ASSERT_TRUE(spectrum.WaitForLink(link, seconds(5)));
    struct stat info {};
    ASSERT_EQ(stat(link.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65533u);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "for that user alone";
    spectrum.Terminate();
    EXPECT_EQ(spectrum.Wait(seconds(10)), 130);
}

TEST_F(VirtualSpectrumProcessTest, UsageAndErrorsWithTheirExitCodes) {
    // With no arguments the exit code is 2 and the usage text goes to stderr; with --help it is 0
    // and the text goes to stdout.
    TVirtualSpectrumProcess bare({});
    EXPECT_EQ(bare.Wait(seconds(10)), 2);
    EXPECT_EQ(bare.Err(), UsageText());

    TVirtualSpectrumProcess help({"--help"});
    EXPECT_EQ(help.Wait(seconds(10)), 0);
    EXPECT_EQ(help.Out(), UsageText());

    TVirtualSpectrumProcess wrong({"save", "--link", link, "--code", "x.bin"});
    EXPECT_EQ(wrong.Wait(seconds(10)), 2);
    EXPECT_TRUE(Contains(wrong.Err(), "this block needs --start ADDRESS")) << wrong.Err();

    TVirtualSpectrumProcess missing({"save", "--link", link, "--file", dir.Path("none.snp")});
    EXPECT_EQ(missing.Wait(seconds(10)), 3);
    EXPECT_TRUE(Contains(missing.Err(), "No such file or directory")) << missing.Err();
    // A save that fails on its file leaves no link behind.
    EXPECT_FALSE(Exists(link));
}

}  // namespace
