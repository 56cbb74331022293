#pragma once

#include <functional>
#include <string>

#include "activity_log.h"
#include "file_kinds.h"
#include "transfer_state.h"

// The conversions a completed receive may run. Each takes the saved file's path and the
// format the receive wrote, opens and closes its own files, and on failure removes its
// temporary file and throws TransferError, leaving the saved file as it was. An empty one
// is skipped.
struct TConversions {
    using Step = std::function<void(const std::string& savedPath, TSaveFormat format)>;
    Step basicText;   // header type 0
    Step screen;      // the screen block
    Step headerless;  // saved as ".hls"
    Step tape;        // saved as ".tap" or ".tzx"
    // The tape step's first log line: a step that adds the block to another image says so.
    std::string tapeTitle = "Converting to Tape Format";
};

// Runs the conversions the header and the save format call for, in their fixed order,
// each between its own "Converting ..." line and "Conversion completed". A failed listing
// or screen file is logged; a failed headerless file or tape image propagates.
void RunConversions(const TTransferState& state, TActivityLog& log,
                    const TConversions& conversions);
