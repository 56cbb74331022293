#include "setup_port.h"

void SetupPort(ISerialLink& link, const TLineSettings& settings, TActivityLog& log) {
    link.Open(settings);
    log.LogMessage("Initializing " + settings.portName, true);
}
