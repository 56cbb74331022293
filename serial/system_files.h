#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the system tells through its files (/dev, /sys, /proc), read under a root folder
// that tests replace with a fixture folder. "/" on a running system.
class TSystemFiles {
  public:
    explicit TSystemFiles(const std::filesystem::path& root = "/");

    // The file at the system's absolute path, under the root.
    std::filesystem::path At(const std::string& systemPath) const;
    // The system's path of a file under the root: the inverse of At.
    std::string SystemPath(const std::filesystem::path& file) const;
    // The first line of a small text file, without surrounding blanks; none if unreadable.
    std::optional<std::string> FirstLine(const std::string& systemPath) const;
    // Where a link leads, as the system would resolve it (links inside the root followed),
    // or none when it is no link or leads nowhere.
    std::optional<std::string> LinkTarget(const std::string& systemPath) const;
    // The path with every link followed, as far as they lead.
    std::string Resolved(const std::string& systemPath) const;
    // The kernel's release, "6.1.0-18-amd64".
    std::optional<std::string> KernelRelease() const;

  private:
    std::filesystem::path root_;
};

// The device path of a port name as listed ("ttyUSB0" is /dev/ttyUSB0); a path stays as it is.
std::string DevicePath(const std::string& portName);
