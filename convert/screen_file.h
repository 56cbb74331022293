#pragma once

#include <string>

#include "activity_log.h"
#include "transfer_state.h"

// The screen file written beside a received screen block saved as savedPath.
std::string ScreenFileName(const std::string& savedPath);

// Writes the 6912 data bytes of the screen block saved in state.fileName to that name
// with ".SCR" appended.
void ConvertToScr(TTransferState& state, TActivityLog& log);
