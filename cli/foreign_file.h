#pragma once

#include <string>

#include "block_header.h"

// Why a file whose first 9 bytes were read as a block header is none of ours: its header
// names no block type the Spectrum saves (0 to 3). The text names what the file looks like
// where its first bytes tell (a PNG picture, a ZIP archive, a tape image under another
// name...); empty when the header is a Spectrum block's.
std::string NotABlockReason(const std::string& path, const TBlockHeader& header);
