/*
 * Takes the last component's extension through std::filesystem and upper-cases it one byte at a
 * time with std::toupper.
 */
#include "file_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string UpperExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}
