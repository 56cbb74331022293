#pragma once

#include "activity_log.h"
#include "transfer_state.h"

// Replaces the snapshot saved in state.fileName with its data bytes alone.
void ConvertToHeaderless(TTransferState& state, TActivityLog& log);
