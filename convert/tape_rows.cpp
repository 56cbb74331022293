/*
 * Both functions ignore their arguments and throw a TransferError on every call.
 */
#include "tape_rows.h"

#include "errors.h"

std::vector<TTapeRow> TapeRows(const TTapeImage&) {
    throw TransferError("tape rows: not built yet");
}

bool CodeFollows(const std::vector<TTapeRow>&, std::size_t) {
    throw TransferError("tape rows: not built yet");
}
