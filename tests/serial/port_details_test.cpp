/*
 * Checks the lines describing a serial port as read from a fixture /sys and /dev: its /dev path,
 * its by-id link, its USB ids, its driver, and for a link to a pseudo-terminal, the link's target.
 * The constructor builds two usb-serial adapters, a cdc_acm adapter, a board port and a virtual
 * port, so each test starts from the same layout.
 */
#include "port_details.h"

#include <gtest/gtest.h>

#include "system_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class PortDetailsTest : public ::testing::Test {
  protected:
    PortDetailsTest() {
        // Only ttyUSB0 and ttyACM0 get by-id links, so ttyUSB1's lines have no by-id line.
        system.AddUsbAdapter("ttyUSB0", "ftdi_sio", "0403", "6001", true);
        system.AddLink("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0",
                       "/dev/ttyUSB0");
        system.AddUsbAdapter("ttyUSB1", "ch341", "1a86", "7523", true);
        // false: the tty hangs off the USB interface itself, as cdc_acm makes it, and the ids are
        // still found above it.
        system.AddUsbAdapter("ttyACM0", "cdc_acm", "2341", "0043", false);
        system.AddLink("/dev/serial/by-id/usb-Arduino_Uno_7563-if00", "/dev/ttyACM0");
        // A board port has no USB device above it, so its lines have no vendor:product line.
        system.AddBoardPort("ttyS0");
        // A virtual port: a link straight to a pseudo-terminal, absolute as socat makes it.
        std::filesystem::create_symlink("/dev/pts/3", system.At("/dev/ttyVSPEC"));
    }

    TSystemFixture system;
};

// ttyGONE exists nowhere in the fixture, so only its /dev path is shown.
TEST_F(PortDetailsTest, EachPortShowsWhatSysfsAndDevTellOfIt) {
    const struct {
        std::string name;
        Lines lines;
    } cases[] = {
        {"ttyUSB0",
         {"/dev/ttyUSB0", "by-id: /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0",
          "USB vendor:product: 0403:6001", "driver: ftdi_sio"}},
        {"ttyUSB1", {"/dev/ttyUSB1", "USB vendor:product: 1a86:7523", "driver: ch341"}},
        {"ttyACM0",
         {"/dev/ttyACM0", "by-id: /dev/serial/by-id/usb-Arduino_Uno_7563-if00",
          "USB vendor:product: 2341:0043", "driver: cdc_acm"}},
        {"ttyS0", {"/dev/ttyS0", "driver: serial8250"}},
        {"ttyVSPEC", {"/dev/ttyVSPEC", "link to /dev/pts/3"}},
        {"ttyGONE", {"/dev/ttyGONE"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPortDetails(ReadPortDetails(c.name, system.Files())), c.lines) << c.name;
    }
}

TEST_F(PortDetailsTest, TheAdaptersOwnWordsFollowThePath) {
    TPortDetails details = ReadPortDetails("ttyUSB1", system.Files());
    // The fixture writes no description or maker, so they are set by hand. The expected lines put
    // them after the path and before the ids.
    details.description = "USB Serial";
    details.manufacturer = "QinHeng Electronics";
    EXPECT_EQ(FormatPortDetails(details),
              (Lines{"/dev/ttyUSB1", "description: USB Serial", "maker: QinHeng Electronics",
                     "USB vendor:product: 1a86:7523", "driver: ch341"}));
}

TEST_F(PortDetailsTest, TheDriverIsFoundThroughALinkToThePort) {
    EXPECT_EQ(PortDriver("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0",
                         system.Files()),
              "ftdi_sio");
    EXPECT_EQ(PortDriver("/dev/ttyACM0", system.Files()), "cdc_acm");
    // ttyVSPEC has no entry in /sys, so no driver is found and the result is empty.
    EXPECT_EQ(PortDriver("ttyVSPEC", system.Files()), "");
}

}  // namespace
