/*
 * Picks a warning from the driver name, and for ch341 from the kernel release as well. Drivers
 * other than pl2303 and ch341 get an empty string. AdapterWarningForPort looks up the port's
 * driver and passes it on with the running kernel's release, which is empty when unknown.
 */
#include "adapter_warning.h"

#include <cstdio>

#include "port_details.h"

namespace {

constexpr char kCure[] = "; if loads fail, choose a lower speed";

// Whether the release is at least major.minor; an unreadable release is not.
bool KernelAtLeast(const std::string& release, int major, int minor) {
    int releaseMajor = 0;
    int releaseMinor = 0;
    // "6.1.0-18-amd64" reads as 6 and 1; an empty or non-numeric release fails, so ch341 then gets
    // the CTS warning.
    if (std::sscanf(release.c_str(), "%d.%d", &releaseMajor, &releaseMinor) != 2) return false;
    // Minors count only when the majors match: 6.13 against 6.14 is false, 7.0 is true.
    return releaseMajor != major ? releaseMajor > major : releaseMinor >= minor;
}

std::string CannotTell(const std::string& driver) {
    return "Warning: this " + driver + " adapter cannot tell when a byte has left it";
}

}  // namespace

std::string AdapterWarning(const std::string& driver, const std::string& kernelRelease) {
    if (driver == "pl2303") {
        return CannotTell(driver) + ", so the next byte may come too soon" + kCure;
    }
    if (driver == "ch341") {
        if (KernelAtLeast(kernelRelease, 6, 14)) {
            return CannotTell(driver) + ", so the next byte may come too soon" + kCure;
        }
        // The running release is named only when it is known, so an empty one adds no empty
        // brackets.
        const std::string running = kernelRelease.empty() ? "" : " (this is " + kernelRelease + ")";
        return CannotTell(driver) + ", and before Linux 6.14" + running + " it ignores CTS" + kCure;
    }
    return {};
}

std::string AdapterWarningForPort(const std::string& portName, const TSystemFiles& system) {
    return AdapterWarning(PortDriver(portName, system), system.KernelRelease().value_or(""));
}
