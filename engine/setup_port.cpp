/*
 * Opens the port for a transfer and logs it, and closes the transfer's file again if opening
 * fails.
 */
#include "setup_port.h"

void SetupPort(ISerialLink& link, const TLineSettings& settings, TActivityLog& log) {
    link.Open(settings);
    log.LogMessage("Initializing " + settings.portName, true);
    const std::string warning = link.AdapterWarning();
    if (!warning.empty()) log.LogMessage(warning, true);
}

void SetupPortForOpenFile(TTransferContext& context, const TLineSettings& settings) {
    try {
        SetupPort(context.link, settings, context.log);
    } catch (...) {
        // Discard, not Close, so that no close error hides the port's.
        context.state.transferFile.Discard();
        throw;
    }
}
