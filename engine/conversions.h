#pragma once

#include <functional>

#include "activity_log.h"
#include "transfer_state.h"

// The conversions a completed receive may run. Each works on state.fileName, opens and
// closes its own files, and on failure removes its temporary file and throws
// TransferError, leaving the saved file as it was. An empty one is skipped.
struct TConversions {
    using Step = std::function<void(TTransferState&, TActivityLog&)>;
    Step basicText;   // header type 0
    Step screen;      // the screen block
    Step headerless;  // saved as ".hls"
    Step tape;        // saved as ".tap" or ".tzx"
};

// Runs the conversions the header and the file name call for, in their fixed order.
// A failed listing or screen file is logged; a failed headerless file or tape image
// propagates.
void RunConversions(TTransferState& state, TActivityLog& log, const TConversions& conversions);
