#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion_paths.h"

// The screen file written beside a received screen block saved as savedPath.
std::string ScreenFileName(const std::string& savedPath);

// The 6912 data bytes of the screen block in the snapshot at snapshotPath.
std::vector<std::uint8_t> ReadScreenBlock(const std::string& snapshotPath);

// Writes the 6912 data bytes of the screen block in paths.snapshot to paths.target.
void WriteScreenFile(const TConversionPaths& paths);

// The 6912 data bytes of the screen block in the snapshot at snapshotPath.
std::vector<std::uint8_t> ReadScreenBlock(const std::string& snapshotPath);

// Writes the 6912 data bytes of the screen block saved at savedPath to that name with
// ".SCR" appended.
void ConvertToScr(const std::string& savedPath);
