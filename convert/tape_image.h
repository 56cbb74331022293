#pragma once

#include "activity_log.h"
#include "transfer_state.h"

// Rewrites the snapshot saved in state.fileName in place as a tape image holding a header
// block and a data block: TAP, or TZX when state.isTzx. The header is read again from the
// saved file into state.header. A file whose data bytes are not exactly as many as its
// header announces is refused, and left as it was.
void ConvertToTape(TTransferState& state, TActivityLog& log);
