#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The 6912 screen bytes that the file at path holds, if it holds a screen:
// - a snapshot whose header is the screen block (6912 bytes at 16384), data all there;
// - a 6912-byte ".scr" file;
// - a tape image with a screen block (the first one);
// - a received block whose screen file (path + ".SCR") was written: that file, provided
//   its bytes are still inside the saved file (a later receive under the same name leaves
//   an old screen file behind).
// Nothing for a relative path, a missing or oversized file, or a file without a screen.
// A file that exists but cannot be read throws TransferError.
std::optional<std::vector<std::uint8_t>> FindScreenInFile(const std::string& path);
