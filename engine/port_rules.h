#pragma once

#include "serial_link.h"
#include "transfer_state.h"

// A change of speed or buffer size, and the window closing, close the port, but never
// under an open transfer. Returns whether the port was closed.
bool ClosePortIfIdle(const TTransferState& state, ISerialLink& link);
