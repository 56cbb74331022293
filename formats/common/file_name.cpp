/*
 * Finds the last component's extension with std::filesystem and maps each character through
 * toupper or tolower, passed as unsigned char; "a.tar.gz" gives ".gz", and ".tap" alone gives ""
 * because std::filesystem counts it a stem.
 */
#include "file_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string ExtensionIn(const std::string& path, int (*toCase)(int)) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [toCase](unsigned char c) { return static_cast<char>(toCase(c)); });
    return extension;
}

}  // namespace

std::string UpperExtension(const std::string& path) {
    return ExtensionIn(path, [](int c) { return std::toupper(c); });
}

std::string LowerExtension(const std::string& path) {
    return ExtensionIn(path, [](int c) { return std::tolower(c); });
}
