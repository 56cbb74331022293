#pragma once

#include "activity_log.h"
#include "serial_link.h"

// Configures and opens the port for a transfer, then logs "Initializing <port>".
void SetupPort(ISerialLink& link, const TLineSettings& settings, TActivityLog& log);
