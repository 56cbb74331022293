/*
 * Classifies files by path and size. The extension is upper-cased byte by byte, so ".scr" and
 * ".SCR" match alike, but only at the exact screen length.
 */
#include "file_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "block_header.h"

std::string UpperExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

bool IsBareScreenFile(const std::string& path, std::uintmax_t size) {
    return size == kScreenLength && UpperExtension(path) == ".SCR";
}
