#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The virtual serial ports in folder: symbolic links directly in it whose name starts with
// "tty" and which lead to a pseudo-terminal (/dev/pts/N), as `socat` makes them. Names only,
// so that a port in /dev is opened by the name the user sees.
std::vector<std::string> VirtualSerialPorts(const std::filesystem::path& folder);

// The names sorted as text without regard to case, each once.
std::vector<std::string> SortedPortNames(std::vector<std::string> names);
