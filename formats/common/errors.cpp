/*
 * Builds the message from action, quoted path and strerror's text.
 */
#include "errors.h"

#include <cstring>

void ThrowFileError(const std::string& action, const std::string& path, int error) {
    throw TransferError(action + " \"" + path + "\": " + std::strerror(error));
}
