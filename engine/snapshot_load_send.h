#pragma once

#include <string>
#include <vector>

#include "send_control.h"
#include "send_session.h"
#include "serial_link.h"
#include "snapshot_load.h"
#include "transfer_context.h"

// Sends a machine snapshot's load: the bootstrap as LOAD *"b" takes it, then the stream its
// first stage reads, as SendBlocks sends blocks. With the fast receiver in the plan, each
// part that may go fast goes at the fastest of kFastSpeeds the Spectrum keeps up with; the
// rest, and every part once the slowest has failed, at the ROM's pace and the port's speed.
TSendOutcome SendSnapshotLoad(TTransferContext& context, const TLineSettings& settings,
                              const std::string& source, const std::vector<std::string>& notes,
                              const TSnapshotLoad& load, ISendControl& control);
