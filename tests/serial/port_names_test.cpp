/*
 * Checks that virtual serial ports are found in a folder and that port names are sorted. Links to
 * real pseudo-terminals from TPtyPeer are made in a temporary folder. Only links named tty*,
 * directly in that folder, whose chain ends at a live pseudo-terminal's port side are listed.
 */
#include "port_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pty_peer.h"
#include "temp_dir.h"

namespace {

using Names = std::vector<std::string>;

TEST(VirtualSerialPortsTest, ListsTtyLinksToPseudoTerminalsOnly) {
    TTempDir dir;
    TPtyPeer first;
    TPtyPeer second;
    const auto link = [&](const std::string& name, const std::filesystem::path& target) {
        std::filesystem::create_symlink(target, dir.Root() / name);
    };
    link("ttyVSPEC", first.PortPath());
    link("ttyV2", second.PortPath());
    link("ttyChain", dir.Root() / "ttyVSPEC");  // a link to a link to a pseudo-terminal
    link("vspec", first.PortPath());            // not named tty*
    link("ttyGone", "/dev/pts/999999");         // its pseudo-terminal has gone
    link("ttyMaster", "/dev/ptmx");             // not a pseudo-terminal's port side
    WriteBytes(dir.Path("ttyPlainFile"), {1});
    link("ttyToFile", dir.Root() / "ttyPlainFile");
    std::filesystem::create_directory(dir.Root() / "ttyFolder");
    link("ttyFolder/ttyNested", first.PortPath());  // not directly in the folder

    // Only the two direct links and the chain are listed. Wrong names, gone or master targets,
    // plain files and nested entries are all left out.
    EXPECT_EQ(SortedPortNames(VirtualSerialPorts(dir.Root())),
              (Names{"ttyChain", "ttyV2", "ttyVSPEC"}));
}

TEST(VirtualSerialPortsTest, MissingFolderGivesNoPorts) {
    TTempDir dir;
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(VirtualSerialPorts(dir.Root() / "missing").empty());
}

TEST(SortedPortNamesTest, SortsAsTextWithoutRegardToCaseAndDropsDuplicates) {
    struct Case {
        Names given;
        Names expected;
    };
    // COM10 comes before COM2, so numbers are compared as text. Names that differ only in case are
    // both kept, the uppercase one first here, and an exact duplicate such as ttyS0 appears once.
    const Case cases[] = {
        {{"COM2", "COM10", "COM1"}, {"COM1", "COM10", "COM2"}},
        {{"ttyUSB0", "ttyACM0", "ttyS0", "ttyVSPEC"}, {"ttyACM0", "ttyS0", "ttyUSB0", "ttyVSPEC"}},
        {{"ttyb", "ttyA", "ttyB", "ttya"}, {"ttyA", "ttya", "ttyB", "ttyb"}},
        {{"ttyS0", "ttyX", "ttyS0"}, {"ttyS0", "ttyX"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SortedPortNames(c.given), c.expected);
}

}  // namespace
