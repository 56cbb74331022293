#pragma once

#include <cstdint>
#include <string>

#include "activity_log.h"
#include "transfer_state.h"

// Stores a stream byte as header byte state.byteCount - 1. The byte that completes the
// header logs it (kind "Get" or "Put"), makes its length the progress maximum and starts
// the clock; only then does it return true.
bool StoreHeaderByte(TTransferState& state, TActivityLog& log, std::uint8_t byte,
                     const std::string& kind);
