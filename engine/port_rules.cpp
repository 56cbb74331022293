/*
 * Closes the link only when no transfer is busy, and reports which.
 */
#include "port_rules.h"

bool ClosePortIfIdle(const TTransferState& state, ISerialLink& link) {
    if (state.Busy()) return false;
    link.Close();
    return true;
}
