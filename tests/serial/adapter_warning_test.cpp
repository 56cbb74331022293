/*
 * Checks the warning built for a serial adapter from its kernel driver name and kernel release:
 * first with the two given directly, then with both read from a fixture folder laid out as /sys
 * and /proc. The table shows that only pl2303 and ch341 get a warning. For ch341 on a release
 * older than 6.14, or with no release known, the warning becomes a longer text about CTS.
 */
#include "adapter_warning.h"

#include <gtest/gtest.h>

#include "system_fixture.h"

namespace {

// The shared tail of the short warning. Each expected text is the driver-specific head plus this
// tail, so the rows differ only in the driver name.
const std::string kSoon =
    ", so the next byte may come too soon; if loads fail, choose a lower speed";

TEST(AdapterWarningTest, OnlyDriversThatCannotTellWhenAByteHasLeftAreWarnedOf) {
    // Each row gives a driver and a release with the exact expected text, where an empty text
    // means no warning. An empty driver gives no warning, and a ch341 with an empty release gets
    // the CTS text without the "(this is ...)" part.
    const struct {
        std::string driver;
        std::string release;
        std::string warning;
    } cases[] = {
        {"ftdi_sio", "6.1.0-18-amd64", ""},
        {"cp210x", "6.1.0-18-amd64", ""},
        {"cdc_acm", "6.1.0-18-amd64", ""},
        {"", "6.1.0-18-amd64", ""},
        {"pl2303", "6.1.0-18-amd64",
         "Warning: this pl2303 adapter cannot tell when a byte has left it" + kSoon},
        {"ch341", "6.14.0",
         "Warning: this ch341 adapter cannot tell when a byte has left it" + kSoon},
        {"ch341", "7.0.1-arch1",
         "Warning: this ch341 adapter cannot tell when a byte has left it" + kSoon},
        // 6.9 is older than 6.14, though it sorts after it as text.
        {"ch341", "6.9.12",
         "Warning: this ch341 adapter cannot tell when a byte has left it, and before Linux 6.14 "
         "(this is 6.9.12) it ignores CTS; if loads fail, choose a lower speed"},
        {"ch341", "",
         "Warning: this ch341 adapter cannot tell when a byte has left it, and before Linux 6.14 "
         "it ignores CTS; if loads fail, choose a lower speed"},
    };
    for (const auto& c : cases) {
        // Streaming the driver and release names the failing row in the test output.
        EXPECT_EQ(AdapterWarning(c.driver, c.release), c.warning) << c.driver << " " << c.release;
    }
}

TEST(AdapterWarningTest, TheDriverAndKernelAreReadFromTheSystem) {
    TSystemFixture system;
    // ttyUSB0 is made as a usb-serial port whose driver link points at ch341, so its driver is
    // read from /sys and not given.
    system.AddUsbAdapter("ttyUSB0", "ch341", "1a86", "7523", true);
    system.AddUsbAdapter("ttyUSB1", "ftdi_sio", "0403", "6001", true);
    // The by-id link checks that a path through /dev/serial/by-id reaches the same adapter as its
    // plain tty name.
    system.AddLink("/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "/dev/ttyUSB0");
    // 6.1 is older than 6.14, so ch341 gets the long text, and the release is quoted in it.
    system.SetKernelRelease("6.1.0-18-amd64");
    const std::string old =
        "Warning: this ch341 adapter cannot tell when a byte has left it, and before Linux 6.14 "
        "(this is 6.1.0-18-amd64) it ignores CTS; if loads fail, choose a lower speed";
    EXPECT_EQ(AdapterWarningForPort("ttyUSB0", system.Files()), old);
    EXPECT_EQ(
        AdapterWarningForPort("/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", system.Files()),
        old);
    // An ftdi_sio adapter gets no warning even when it is read from the system.
    EXPECT_EQ(AdapterWarningForPort("ttyUSB1", system.Files()), "");
}

}  // namespace
