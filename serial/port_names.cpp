/*
 * Finds virtual ports by scanning a folder for tty-named links whose canonical target is a
 * numbered pseudo-terminal, and orders port names for display without regard to case while keeping
 * the order fixed.
 */
#include "port_names.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

// True only for /dev/pts/ followed by one or more digits: /dev/pts/3 passes, while /dev/pts/ and
// /dev/pts/ptmx do not.
bool IsPseudoTerminal(const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::string prefix = "/dev/pts/";
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(text.begin() + static_cast<long>(prefix.size()), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<std::string> VirtualSerialPorts(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // is_symlink asks about the entry itself without following it; a failed check reads as no
        // link.
        if (name.rfind("tty", 0) != 0 || !entry.is_symlink(error)) continue;
        // A link whose pseudo-terminal has gone is left out.
        const std::filesystem::path target = std::filesystem::canonical(entry.path(), error);
        if (!error && IsPseudoTerminal(target)) names.push_back(name);
    }
    return names;
}

std::vector<std::string> SortedPortNames(std::vector<std::string> names) {
    // Names that differ only in case are kept in a fixed order of their own.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string lowerA = Lower(a);
        const std::string lowerB = Lower(b);
        // "ttyACM0" and "ttyacm0" lower to the same text, so the plain comparison decides, and 'A'
        // < 'a' puts "ttyACM0" first.
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
    // Equal names are adjacent after the sort, so unique drops exact duplicates; names differing
    // only in case both stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
