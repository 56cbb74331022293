#pragma once

#include <string>

// Refuses (kExitUsage) to write to path when something is there, unless force; never
// when it is the input file itself.
void CheckOutputPath(const std::string& path, bool force, const std::string& input = "");
