/*
 * Checks the advice given when opening a serial device fails. The advice is chosen from the errno,
 * the device path, whether the port was listed, and a fixture /dev, /sys and /proc. A busy port
 * names every process whose /proc fd links reach the device, and a refused port names the device's
 * group with the usermod command. Whether the port was listed decides between "the adapter is
 * gone" and "there is no port".
 */
#include "open_failure_advice.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "system_fixture.h"

namespace {

// The group the device is given: dialout where the test may hand it over, as on a real
// system; otherwise the test's own group, which a file it makes gets.
std::string GiveDeviceAGroup(const std::filesystem::path& device) {
    // The device is handed to dialout only if that group exists and chown succeeds; a uid of -1
    // leaves the owner unchanged.
    if (const group* dialout = getgrnam("dialout");
        dialout && ::chown(device.c_str(), static_cast<uid_t>(-1), dialout->gr_gid) == 0) {
        return "dialout";
    }
    // If dialout cannot be used, the file keeps the effective group it was made with, and that
    // group's name is expected, or its number if the group has no entry.
    const group* own = getgrgid(getegid());
    return own ? own->gr_name : std::to_string(getegid());
}

TEST(OpenFailureAdviceTest, TheSystemErrorChoosesTheCauseAndTheCure) {
    TSystemFixture system;
    system.AddUsbAdapter("ttyUSB0", "ch341", "1a86", "7523", true);
    system.AddUsbAdapter("ttyUSB1", "ftdi_sio", "0403", "6001", true);
    // 812 and 977 each hold /dev/ttyUSB0 among other files, and 1200 holds no adapter. So a busy
    // ttyUSB0 names exactly those two, 812 then 977, and a busy ttyUSB1 names nobody.
    system.AddProcess(812, "ModemManager", {"/dev/null", "/dev/ttyUSB0"});
    system.AddProcess(977, "brltty", {"/dev/tty1", "/dev/ttyUSB0"});
    system.AddProcess(1200, "bash", {"/dev/pts/0"});
    const std::string group = GiveDeviceAGroup(system.At("/dev/ttyUSB0"));

    // A listed port that is missing or gives ENODEV or ENXIO counts as a vanished adapter. An
    // unlisted one is reported as not existing, or as having nothing answering. EIO and ENOTTY get
    // no advice, which is an empty string.
    const struct {
        int error;
        std::string device;
        bool listed;
        std::string advice;
    } cases[] = {
        {EACCES, "/dev/ttyUSB0", true,
         "You may not use /dev/ttyUSB0: add yourself to the group '" + group +
             "' (sudo usermod -aG " + group + " $USER) and log in again."},
        {EBUSY, "/dev/ttyUSB0", true,
         "Another program is using /dev/ttyUSB0: ModemManager (process 812), brltty (process "
         "977)."},
        {EBUSY, "/dev/ttyUSB1", true, "Another program is using /dev/ttyUSB1."},
        {ENOENT, "/dev/ttyUSB7", true,
         "The adapter is gone: it was unplugged, or a service (brltty, ModemManager) took it."},
        {ENODEV, "/dev/ttyUSB1", true,
         "The adapter is gone: it was unplugged, or a service (brltty, ModemManager) took it."},
        {ENXIO, "/dev/ttyUSB1", true,
         "The adapter is gone: it was unplugged, or a service (brltty, ModemManager) took it."},
        {ENOENT, "/dev/ttyUSB7", false, "There is no port /dev/ttyUSB7."},
        {ENXIO, "/dev/ttyS4", false, "No device answers at /dev/ttyS4."},
        {EIO, "/dev/ttyUSB1", true, ""},
        {ENOTTY, "/dev/ttyUSB1", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenFailureAdvice(c.error, c.device, c.listed, system.Files()), c.advice)
            << c.error << " " << c.device;
    }
}

TEST(OpenFailureAdviceTest, AProgramHoldingTheDeviceThroughALinkIsFound) {
    TSystemFixture system;
    system.AddFile("/dev/pts/3");
    // The holder's fd points at /dev/pts/3, not at /dev/ttyVSPEC, so finding it means following
    // the absolute link from the device first.
    std::filesystem::create_symlink("/dev/pts/3", system.At("/dev/ttyVSPEC"));
    system.AddProcess(4242, "virtual_spectru", {"/dev/pts/3"});
    EXPECT_EQ(OpenFailureAdvice(EBUSY, "/dev/ttyVSPEC", true, system.Files()),
              "Another program is using /dev/ttyVSPEC: virtual_spectru (process 4242).");
}

}  // namespace
