#include "port_problem.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

std::string DevicePath(const std::string& port) {
    return port.find('/') == std::string::npos ? "/dev/" + port : port;
}

std::string PermissionFix(const std::string& port) {
    struct stat device {};
    const std::string path = DevicePath(port);
    if (stat(path.c_str(), &device) == 0) {
        if (const group* owner = getgrgid(device.st_gid)) {
            const std::string name = owner->gr_name;
            return "\n" + path + " belongs to the group '" + name +
                   "': add yourself to it with\n    sudo usermod -aG " + name +
                   " $USER\nthen log out and in again.";
        }
    }
    return "\nAsk for access to " + path +
           " (on most systems: sudo usermod -aG dialout $USER, "
           "then log out and in again).";
}

}  // namespace

std::string PortProblemText(const PortError& error, const std::string& port) {
    std::string text = std::string(error.what()) + ": " + std::strerror(error.Code());
    if (error.Code() == EACCES || error.Code() == EPERM) text += PermissionFix(port);
    return text;
}
