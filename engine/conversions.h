#pragma once

#include <functional>

#include "activity_log.h"
#include "transfer_state.h"

// The conversions a completed receive may run. Each works on state.fileName, opens and
// closes its own files, and throws TransferError on failure. An empty one is skipped.
struct TConversions {
    using Step = std::function<void(TTransferState&, TActivityLog&)>;
    Step basicText;   // header type 0
    Step screen;      // the screen block
    Step headerless;  // saved as ".hls"
    Step tape;        // saved as ".tap" or ".tzx"
};

// Runs the conversions the header and the file name call for, in their fixed order.
void RunConversions(TTransferState& state, TActivityLog& log, const TConversions& conversions);
