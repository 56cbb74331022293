#pragma once

#include <fstream>
#include <string>

#include "block_stream.h"

// Throw TFileError with the path and the system's words for what went wrong.
TBytes ReadFileBytes(const std::string& path);
// Opened before a transfer, so a name that cannot be written fails before anything is sent.
std::ofstream CreateOutputFile(const std::string& path);
void WriteFileBytes(std::ofstream& file, const std::string& path, const TBytes& bytes);
