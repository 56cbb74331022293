/*
 * Maps the system's absolute paths to files under a root folder and back, and reads the small
 * facts that /dev, /sys and /proc keep: first lines of text files and link targets. At and
 * SystemPath are inverses, and the reading methods go through At, so the paths they take and
 * return are the system's, not the root's.
 */
#include "system_files.h"

#include <fstream>
#include <system_error>

namespace {

// "  ftdi_sio\n" gives "ftdi_sio"; a line of only blanks gives empty.
std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// Links found under the root resolve to canonical paths, which must start with the root.
TSystemFiles::TSystemFiles(const std::filesystem::path& root)
    : root_(std::filesystem::weakly_canonical(root)) {}

std::filesystem::path TSystemFiles::At(const std::string& systemPath) const {
    // Joining an absolute path would replace root_, so its leading slash is dropped: with root
    // /tmp/fx, "/dev/ttyUSB0" gives /tmp/fx/dev/ttyUSB0.
    return root_ / std::filesystem::path(systemPath).relative_path();
}

std::string TSystemFiles::SystemPath(const std::filesystem::path& file) const {
    // /tmp/fx/dev/ttyUSB0 is relative to root_ as dev/ttyUSB0, and the leading slash makes it
    // /dev/ttyUSB0 again.
    return (std::filesystem::path("/") / file.lexically_relative(root_))
        .lexically_normal()
        .string();
}

std::optional<std::string> TSystemFiles::FirstLine(const std::string& systemPath) const {
    std::ifstream file(At(systemPath));
    std::string line;
    // A missing file and an empty one both give none.
    if (!file || !std::getline(file, line)) return std::nullopt;
    return Trimmed(line);
}

std::optional<std::string> TSystemFiles::LinkTarget(const std::string& systemPath) const {
    std::error_code error;
    const std::filesystem::path link = At(systemPath);
    // is_symlink does not follow the link, and a path that does not exist reads as no link.
    if (!std::filesystem::is_symlink(link, error)) return std::nullopt;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    if (error) return std::nullopt;
    // An absolute target means the system's root, not the fixture's.
    if (target.is_absolute()) return target.lexically_normal().string();
    // A relative target is resolved through every link inside the root, and weakly_canonical lets
    // trailing parts that do not exist stay as written.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(link, error);
    if (error) return std::nullopt;
    return SystemPath(resolved);
}

std::string TSystemFiles::Resolved(const std::string& systemPath) const {
    std::string path = systemPath;
    // As many hops as the kernel follows, so a loop of links ends.
    for (int hop = 0; hop < 40; ++hop) {
        const std::optional<std::string> target = LinkTarget(path);
        // A link that leads to itself ends the walk, just as a non-link does.
        if (!target || *target == path) break;
        path = *target;
    }
    return path;
}

std::optional<std::string> TSystemFiles::KernelRelease() const {
    return FirstLine("/proc/sys/kernel/osrelease");
}

std::string DevicePath(const std::string& portName) {
    // Only a leading slash marks a path: "ttyUSB0" gives /dev/ttyUSB0, "/dev/ttyS0" stays, and
    // "serial/x" is prefixed too.
    return portName.rfind('/', 0) == 0 ? portName : "/dev/" + portName;
}
