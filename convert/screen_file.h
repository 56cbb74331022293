#pragma once

#include "activity_log.h"
#include "transfer_state.h"

// Writes the 6912 data bytes of the screen block saved in state.fileName to that name
// with ".SCR" appended.
void ConvertToScr(TTransferState& state, TActivityLog& log);
