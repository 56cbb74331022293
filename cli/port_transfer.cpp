/*
 * Copies the port name and baud into the line settings and opens the link.
 */
#include "port_transfer.h"

TPortTransfer::TPortTransfer(const TCliOptions& options, TConsoleView& view) : log(view, clock) {
    settings.portName = options.port;
    settings.baudRate = options.baud;
    link.Open(settings);
}
