#pragma once

#include <string>

// The extension of the path's last component, dot included, in upper case ("" when none).
std::string UpperExtension(const std::string& path);
