#pragma once

#include <string>
#include <vector>

// The real Spectrum ROMs, for tests that run them in Fuse. They are never part of the
// project: they are looked for in the folder the environment variable DAZOV_ROMS names,
// else in ../shared/roms beside the source tree. Returns the folder holding every one of
// files, or empty with missing saying which file is absent where.
std::string RomFolder(const std::vector<std::string>& files, std::string& missing);
