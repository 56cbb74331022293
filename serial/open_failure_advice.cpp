/*
 * Turns the error number of a failed open into one line of advice by looking at the system around
 * the device. A refusal names the group that owns the device node. A busy port scans each
 * process's open descriptors under /proc for one that leads to the device. A missing device is
 * worded by whether the port had been listed. Paths under /dev and /proc go through the
 * TSystemFiles root, so the same code runs against a fixture folder.
 */
#include "open_failure_advice.h"

#include <grp.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <set>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// stat follows links, so a by-id name gives the group of the tty it leads to; empty when the node
// cannot be stat'ed, which the caller takes as no group to name.
std::string GroupOf(const std::string& devicePath, const TSystemFiles& system) {
    struct stat status {};
    if (::stat(system.At(devicePath).c_str(), &status) != 0) return {};
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    // getgrgid_r returns 0 with found left null when no group has that id, so both are checked
    // before falling back to the bare number.
    if (getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->gr_name;
    }
    return std::to_string(status.st_gid);
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

// "ModemManager (process 812)" for each process that has the device open, as far as
// /proc lets us see.
std::vector<std::string> ProcessesUsing(const std::string& devicePath, const TSystemFiles& system) {
    // A process's fd link points at the real tty, so the device is matched both as given and with
    // its links followed; a by-id path still finds users of /dev/ttyUSB0.
    const std::set<std::string> device{devicePath, system.Resolved(devicePath)};
    std::vector<std::string> users;
    std::error_code error;
    for (const auto& process : fs::directory_iterator(system.At("/proc"), error)) {
        const std::string pid = process.path().filename().string();
        if (!IsNumber(pid)) continue;
        const std::string fds = "/proc/" + pid + "/fd";
        // An fd folder that cannot be opened, such as another user's, yields no entries, and that
        // process is simply skipped.
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(system.At(fds), unreadable)) {
            const auto target = system.LinkTarget(fds + "/" + fd.path().filename().string());
            if (!target || device.count(*target) == 0) continue;
            const std::string name = system.FirstLine("/proc/" + pid + "/comm").value_or("?");
            users.push_back(name + " (process " + pid + ")");
            // One match is enough; without the break a process holding the device twice would be
            // listed twice.
            break;
        }
    }
    return users;
}

// For {"a", "b"} this gives "a, b"; an empty list gives an empty string.
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

std::string OpenFailureAdvice(int error, const std::string& devicePath, bool wasListed,
                              const TSystemFiles& system) {
    switch (error) {
        case EACCES:
        case EPERM: {
            const std::string group = GroupOf(devicePath, system);
            if (group.empty()) return "You may not use " + devicePath + ".";
            return "You may not use " + devicePath + ": add yourself to the group '" + group +
                   "' (sudo usermod -aG " + group + " $USER) and log in again.";
        }
        case EBUSY: {
            const std::vector<std::string> users = ProcessesUsing(devicePath, system);
            const std::string using_ = "Another program is using " + devicePath;
            return users.empty() ? using_ + "." : using_ + ": " + Listed(users) + ".";
        }
        case ENOENT:
        case ENODEV:
        case ENXIO:
            // A port that was in the list but is missing now went away after the list was read, so
            // the advice speaks of its removal rather than a wrong name.
            if (wasListed) {
                return "The adapter is gone: it was unplugged, or a service (brltty, "
                       "ModemManager) took it.";
            }
            return error == ENOENT ? "There is no port " + devicePath + "."
                                   : "No device answers at " + devicePath + ".";
        default:
            return {};
    }
}
