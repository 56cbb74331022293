#pragma once

#include <cstdint>
#include <string>

// The extension of the path's last component, dot included, in upper case ("" when none).
std::string UpperExtension(const std::string& path);

// A 6912-byte ".scr" file: a screen's bytes without a header, sent behind one made on the fly.
bool IsBareScreenFile(const std::string& path, std::uintmax_t size);
