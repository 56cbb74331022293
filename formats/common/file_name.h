#pragma once

#include <string>

// The extension of the path's last component, dot included ("" when none), in upper case
// (".TAP") for comparing, or in lower case (".tap") for showing to the user.
std::string UpperExtension(const std::string& path);
std::string LowerExtension(const std::string& path);
