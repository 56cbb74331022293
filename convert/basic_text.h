#pragma once

#include "activity_log.h"
#include "transfer_state.h"

// Writes a text listing of the BASIC program saved in state.fileName to that name with
// ".BAS" appended. A program block with no data gives an empty listing.
void ConvertToBasicText(TTransferState& state, TActivityLog& log);
