#pragma once

#include "activity_log.h"
#include "serial_link.h"
#include "transfer_context.h"

// Configures and opens the port for a transfer, then logs "Initializing <port>" and what
// the port's adapter cannot do, if anything.
void SetupPort(ISerialLink& link, const TLineSettings& settings, TActivityLog& log);

// SetupPort for a transfer whose file is already open: if the port fails, the file is
// closed again before the error leaves, so no transfer is left half started.
void SetupPortForOpenFile(TTransferContext& context, const TLineSettings& settings);
