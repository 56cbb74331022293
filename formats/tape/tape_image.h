#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion_paths.h"
#include "file_kinds.h"

// Writes the snapshot in paths.snapshot as a tape image holding a header block and a data
// block, both named after paths.target (or blockName, when given): TZX when format says
// so, TAP otherwise.
void WriteTapeImage(const TConversionPaths& paths, TSaveFormat format,
                    const std::string& blockName = {});

// Rewrites the snapshot saved at savedPath in place as a tape image holding a header block
// and a data block, in the given format. A file whose data bytes are not exactly as many as
// its header announces is refused, and left as it was.
void ConvertToTape(const std::string& savedPath, TSaveFormat format);

// Adds the snapshot's header block and data block to the end of the tape image at imagePath
// (without a second TZX signature), named after the image (or blockName, when given). The
// image is replaced whole, through its name with ".$$$" appended, so a failure leaves it
// as it was.
void AppendToTapeImage(const std::string& snapshotPath, const std::string& imagePath,
                       TSaveFormat format, const std::string& blockName = {});

// Adds tape bytes (blocks of the image's own format, no TZX signature) to the end of the
// image at imagePath, replaced whole as above.
void AppendTapeBytes(const std::vector<std::uint8_t>& blocks, const std::string& imagePath);
