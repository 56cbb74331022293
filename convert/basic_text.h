#pragma once

#include <functional>
#include <string>

#include "activity_log.h"
#include "conversion_paths.h"
#include "source_file.h"
#include "transfer_state.h"

// Hands each line of the BASIC program in the snapshot to the sink, as text without a line
// end. buffer holds one line at a time.
void ListProgram(TSourceFile& snapshot, std::array<std::uint8_t, 65536>& buffer,
                 const std::function<void(const std::string&)>& sink);

// Writes a text listing of the BASIC program in paths.snapshot to paths.target, lines ending
// in CR LF.
void WriteBasicText(const TConversionPaths& paths, TTransferState& state, TActivityLog& log);

// Writes a text listing of the BASIC program saved in state.fileName to that name with
// ".BAS" appended. A program block with no data gives an empty listing.
void ConvertToBasicText(TTransferState& state, TActivityLog& log);
