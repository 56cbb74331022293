/*
 * ReadTapeImage never opens the file: each call throws a TransferError naming the path.
 */
#include "tape_reader.h"

#include "errors.h"

TTapeImage ReadTapeImage(const std::string& path) {
    throw TransferError("Cannot read tape image \"" + path + "\": not built yet");
}
