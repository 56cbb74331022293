/*
 * Gathers what /dev and /sys say of one port; each fact is read through TSystemFiles, so a file
 * that is missing leaves only that fact empty. A port name becomes its device path, links are
 * followed to the kernel's tty name, and that name indexes /sys/class/tty, from which the driver
 * link and the USB ids above the device are read. FormatPortDetails then turns the filled struct
 * into labelled lines.
 */
#include "port_details.h"

#include <system_error>

namespace {

namespace fs = std::filesystem;

// The kernel's name of the tty behind a port: a link such as a by-id name is followed.
std::string KernelName(const std::string& portName, const TSystemFiles& system) {
    // For "ttyUSB0", /dev/ttyUSB0 resolves to itself and gives "ttyUSB0"; a by-id link is followed
    // to the tty first.
    return fs::path(system.Resolved(DevicePath(portName))).filename().string();
}

// The first by-id link whose target equals devicePath exactly wins; a missing folder gives empty.
std::string ByIdPath(const std::string& devicePath, const TSystemFiles& system) {
    const std::string folder = "/dev/serial/by-id";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(system.At(folder), error)) {
        const std::string link = folder + "/" + entry.path().filename().string();
        if (system.LinkTarget(link) == devicePath) return link;
    }
    return {};
}

// The USB device the tty belongs to is the nearest folder above it with a vendor id.
std::string UsbId(const std::string& kernelName, const TSystemFiles& system) {
    std::error_code error;
    // The /sys root is made canonical the same way, so the upward walk can recognise it and stop
    // there.
    const fs::path sys = fs::weakly_canonical(system.At("/sys"), error);
    // canonical follows the device link into the real device folder; a tty without that link
    // leaves error set and gives empty.
    fs::path folder = fs::canonical(system.At("/sys/class/tty/" + kernelName + "/device"), error);
    if (error) return {};
    // From .../1-1/1-1:1.0/ttyUSB0 the walk climbs past the interface folder to 1-1, which holds
    // both ids; it also stops at the filesystem root.
    for (; folder.has_relative_path() && folder != sys; folder = folder.parent_path()) {
        // FirstLine applies the root again, so the folder is turned back into the system's path
        // first.
        const std::string systemFolder = system.SystemPath(folder);
        const auto vendor = system.FirstLine(systemFolder + "/idVendor");
        const auto product = system.FirstLine(systemFolder + "/idProduct");
        if (vendor && product) return *vendor + ":" + *product;
    }
    return {};
}

}  // namespace

// The driver link's last part is the driver's name: a target ending in /ftdi_sio gives "ftdi_sio";
// no link gives empty.
std::string PortDriver(const std::string& portName, const TSystemFiles& system) {
    const std::string kernelName = KernelName(portName, system);
    const auto driver = system.LinkTarget("/sys/class/tty/" + kernelName + "/device/driver");
    return driver ? fs::path(*driver).filename().string() : std::string();
}

TPortDetails ReadPortDetails(const std::string& portName, const TSystemFiles& system) {
    TPortDetails details;
    details.name = portName;
    details.devicePath = DevicePath(portName);
    details.linkTarget = system.LinkTarget(details.devicePath).value_or("");
    details.byIdPath = ByIdPath(details.devicePath, system);
    // description and manufacturer are not read here and stay empty.
    const std::string kernelName = KernelName(portName, system);
    details.usbId = UsbId(kernelName, system);
    details.driver = PortDriver(portName, system);
    return details;
}

std::vector<std::string> FormatPortDetails(const TPortDetails& details) {
    std::vector<std::string> lines{details.devicePath};
    const std::pair<const char*, const std::string*> facts[] = {
        {"link to ", &details.linkTarget},        {"by-id: ", &details.byIdPath},
        {"description: ", &details.description},  {"maker: ", &details.manufacturer},
        {"USB vendor:product: ", &details.usbId}, {"driver: ", &details.driver},
    };
    for (const auto& [label, value] : facts) {
        if (!value->empty()) lines.push_back(label + *value);
    }
    return lines;
}
