#pragma once

#include <cstddef>
#include <string>

#include "errors.h"
#include "transfer_context.h"

// Starts a receive into path: opens the file (an existing one is emptied only when the
// first byte arrives), opens the port, sets receiving. Throws TransferError when the file
// or the port fails; receiving then stays clear and the folder is as it was.
void StartReceive(TTransferContext& context, const TLineSettings& settings,
                  const std::string& path);

// The port's receive event: count bytes are waiting. Never throws: a failure is logged,
// the file closed and the receive ended, keeping every byte already written.
void PortRxChar(TTransferContext& context, std::size_t count);

// Ends an open receive from outside the receive event (the port failed): the message is
// logged, the file closed and receiving cleared; bytes already written stay on disk, and a
// receive that took none leaves the folder as it was.
void AbortReceive(TTransferContext& context, const std::string& message);

// Ends a receive that still waits for its first byte, as the user asked: the port closed,
// "Get File stopped" logged, the folder as it was. Returns false, doing nothing, when no
// receive waits (none is open, or bytes have come).
bool StopWaitingReceive(TTransferContext& context);
