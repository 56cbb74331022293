#pragma once

#include <string>

#include "activity_log.h"
#include "conversion_paths.h"
#include "transfer_state.h"

// Writes the snapshot in paths.snapshot as a tape image holding a header block and a data
// block, both named after paths.target: TAP, or TZX when tzx. The header is read into
// state.header.
void WriteTapeImage(const TConversionPaths& paths, bool tzx, TTransferState& state,
                    TActivityLog& log);

// Rewrites the snapshot saved in state.fileName in place as a tape image holding a header
// block and a data block: TAP, or TZX when state.isTzx. The header is read again from the
// saved file into state.header. A file whose data bytes are not exactly as many as its
// header announces is refused, and left as it was.
void ConvertToTape(TTransferState& state, TActivityLog& log);

// Adds the snapshot's header block and data block to the end of the tape image at imagePath
// (without a second TZX signature), named after the image. The image is replaced whole,
// through its name with ".$$$" appended, so a failure leaves it as it was.
void AppendToTapeImage(const std::string& snapshotPath, const std::string& imagePath, bool tzx,
                       TTransferState& state, TActivityLog& log);
