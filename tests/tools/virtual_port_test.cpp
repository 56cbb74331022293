/*
 * Checks TVirtualPort: it makes a raw-mode pseudo-terminal under /dev/pts, points a symlink at it
 * and removes the link when destroyed. It replaces a dangling link but refuses any other file,
 * leaves a link that a later port took over, and reports the PC opening and closing its end.
 */
#include "virtual_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "pc_end.h"
#include "temp_dir.h"
#include "tool_errors.h"

namespace {

using std::chrono::milliseconds;

// lstat, so a link whose target has gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

TEST(VirtualPort, LinkLeadsToARawPortAndGoesWithIt) {
    TTempDir dir;
    const std::string link = dir.Path("ttyVSPEC");
    {
        TVirtualPort port(link);
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), port.DevicePath());
        // rfind at position 0 tests for the prefix.
        EXPECT_EQ(port.DevicePath().rfind("/dev/pts/", 0), 0u);

        TPcEnd pc(link);
        termios settings{};
        ASSERT_EQ(tcgetattr(pc.Fd(), &settings), 0);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(settings.c_oflag & OPOST, 0u);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    }
    EXPECT_FALSE(Exists(link));
}

TEST(VirtualPort, ReplacesAStaleLinkButNoOtherFile) {
    TTempDir dir;
    const std::string link = dir.Path("ttyVSPEC");
    // A dangling link, which the port must replace.
    ASSERT_EQ(symlink("/dev/pts/999999", link.c_str()), 0);
    {
        TVirtualPort port(link);
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), port.DevicePath());
    }
    // The path is now a plain file: the constructor throws TPortError and the file keeps its byte.
    WriteBytes(link, {7});
    EXPECT_THROW(TVirtualPort{link}, TPortError);
    EXPECT_EQ(ReadBytes(link), (std::vector<std::uint8_t>{7}));
}

TEST(VirtualPort, LeavesALinkThatAnotherRunTookOver) {
    TTempDir dir;
    const std::string link = dir.Path("ttyVSPEC");
    auto first = std::make_unique<TVirtualPort>(link);
    TVirtualPort second(link);
    // first's destructor must leave the link, which now leads to second's device.
    first.reset();
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), second.DevicePath());
}

TEST(VirtualPort, SeesThePcOpenAndCloseItsEnd) {
    TTempDir dir;
    TVirtualPort port(dir.Path("ttyV"));
    EXPECT_FALSE(port.PeerOpen());
    EXPECT_EQ(port.WaitForPeerClose(TDeadline::After(milliseconds(50))), TEnd::TimedOut)
        << "never opened, so never closed";
    {
        TPcEnd pc(port.LinkPath());
        EXPECT_TRUE(port.PeerOpen());
        EXPECT_EQ(port.WaitForPeer(TDeadline::After(milliseconds(2000)), milliseconds(20)),
                  TEnd::Done);
        EXPECT_EQ(port.WaitForPeerClose(TDeadline::After(milliseconds(50))), TEnd::TimedOut);
    }
    EXPECT_FALSE(port.PeerOpen());
    // After the PC closes, WaitForPeerClose reports it, and WaitForPeer times out since no PC is
    // open.
    EXPECT_EQ(port.WaitForPeerClose(TDeadline::After(milliseconds(2000))), TEnd::PeerClosed);
    EXPECT_EQ(port.WaitForPeer(TDeadline::After(milliseconds(50)), milliseconds(0)),
              TEnd::TimedOut);
}

}  // namespace
