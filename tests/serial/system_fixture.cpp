/*
 * Builds files and links inside a temporary folder that stand for /dev, /sys and /proc, so that
 * port-reading code can run against them through TSystemFiles. Each system path is mapped under
 * the folder root by At. Adapters and board ports share AddTty, which makes the driver link, the
 * tty folder with its device link, the /sys/class/tty entry and an empty /dev file.
 */
#include "system_fixture.h"

#include <fstream>

namespace fs = std::filesystem;

fs::path TSystemFixture::At(const std::string& systemPath) const {
    return Files().At(systemPath);
}

void TSystemFixture::AddFile(const std::string& systemPath, const std::string& text) {
    // The parent folders are made first because an ofstream does not create them. The temporary
    // stream closes at the end of the statement, which writes the text.
    fs::create_directories(At(systemPath).parent_path());
    std::ofstream(At(systemPath)) << text;
}

void TSystemFixture::AddLink(const std::string& systemPath, const std::string& systemTarget) {
    const fs::path link(systemPath);
    fs::create_directories(At(systemPath).parent_path());
    // The target is made relative to the link's own folder so that it resolves inside the fixture,
    // not on the real system. For example, /sys/class/tty/ttyUSB0 points to
    // ../../devices/pci0000:00/... .
    fs::create_symlink(fs::path(systemTarget).lexically_relative(link.parent_path()),
                       At(systemPath));
}

void TSystemFixture::AddUsbAdapter(const std::string& name, const std::string& driver,
                                   const std::string& vendor, const std::string& product,
                                   bool usbSerial) {
    // The counter is raised before use, so the first adapter is usb1/1-1 and the second is 1-2,
    // each with its own id files.
    const std::string usbDevice =
        "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(++usbDevices_);
    // The interface is named after the USB device, e.g. 1-1/1-1:1.0.
    const std::string interface =
        usbDevice + "/" + fs::path(usbDevice).filename().string() + ":1.0";
    AddFile(usbDevice + "/idVendor", vendor + "\n");
    AddFile(usbDevice + "/idProduct", product + "\n");
    // The tty's "device" is the usb-serial port, or the interface itself.
    const std::string device = usbSerial ? interface + "/" + name : interface;
    AddTty(
        name, device,
        std::string(usbSerial ? "/sys/bus/usb-serial/drivers/" : "/sys/bus/usb/drivers/") + driver);
}

void TSystemFixture::AddBoardPort(const std::string& name) {
    AddTty(name, "/sys/devices/platform/serial8250", "/sys/bus/platform/drivers/serial8250");
}

void TSystemFixture::AddTty(const std::string& name, const std::string& device,
                            const std::string& driverFolder) {
    fs::create_directories(At(driverFolder));
    // create_symlink throws if the path exists, so a device shared by two ttys, as two board ports
    // would share serial8250, gets its driver link only once.
    if (!fs::exists(At(device + "/driver"))) AddLink(device + "/driver", driverFolder);
    const std::string tty = device + "/tty/" + name;
    fs::create_directories(At(tty));
    AddLink(tty + "/device", device);
    AddLink("/sys/class/tty/" + name, tty);
    AddFile("/dev/" + name);
}

void TSystemFixture::SetKernelRelease(const std::string& release) {
    AddFile("/proc/sys/kernel/osrelease", release + "\n");
}

void TSystemFixture::AddProcess(int pid, const std::string& name,
                                const std::vector<std::string>& openFiles) {
    const std::string process = "/proc/" + std::to_string(pid);
    AddFile(process + "/comm", name + "\n");
    fs::create_directories(At(process + "/fd"));
    // fd numbers count from 0 in list order, e.g. process 812 gets fd/0 to /dev/null and fd/1 to
    // /dev/ttyUSB0.
    int fd = 0;
    for (const std::string& file : openFiles) {
        // /proc shows the files as the absolute paths they were opened by.
        fs::create_symlink(file, At(process + "/fd/" + std::to_string(fd++)));
    }
}
