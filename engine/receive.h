#pragma once

#include <cstddef>
#include <string>

#include "errors.h"
#include "transfer_context.h"

// Starts a receive into path: creates the file, opens the port, sets receiving.
// Throws TransferError when the file or the port fails; receiving then stays clear.
void StartReceive(TTransferContext& context, const TLineSettings& settings,
                  const std::string& path);

// The port's receive event: count bytes are waiting. Never throws: a failure is logged,
// the file closed and the receive ended, keeping every byte already written.
void PortRxChar(TTransferContext& context, std::size_t count);

// Ends an open receive from outside the receive event (the port failed): the message is
// logged, the file closed and receiving cleared; bytes already written stay on disk.
void AbortReceive(TTransferContext& context, const std::string& message);
