#pragma once

#include "activity_log.h"
#include "conversion_paths.h"
#include "transfer_state.h"

// Writes the data bytes of the snapshot in paths.snapshot alone to paths.target.
void WriteHeaderless(const TConversionPaths& paths, TTransferState& state, TActivityLog& log);

// Replaces the snapshot saved in state.fileName with its data bytes alone.
void ConvertToHeaderless(TTransferState& state, TActivityLog& log);
