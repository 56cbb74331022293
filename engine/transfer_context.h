#pragma once

#include "activity_log.h"
#include "conversions.h"
#include "serial_link.h"
#include "transfer_state.h"

// The parts one transfer works with, handed to the receive and the send together.
struct TTransferContext {
    TTransferState& state;
    TActivityLog& log;
    ISerialLink& link;
    TConversions conversions;
};
