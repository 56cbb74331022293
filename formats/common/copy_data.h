#pragma once

#include <cstdint>

#include "replacement_file.h"
#include "source_file.h"

// Copies the rest of source to target in pieces; returns the checksum a tape data block
// ends with: 255 exclusive-or every byte copied.
std::uint8_t CopyRest(TSourceFile& source, TReplacementFile& target);
