/*
 * Fills a block header one stream byte at a time and starts the data's progress once the header is
 * whole.
 */
#include "stream_header.h"

bool StoreHeaderByte(TTransferState& state, TActivityLog& log, std::uint8_t byte,
                     const std::string& kind) {
    state.header.bytes[state.byteCount - 1] = byte;
    if (state.byteCount != TBlockHeader::kSize) return false;
    log.LogHeader(state.header, kind);
    log.SetProgressMaximum(state.header.Length());
    log.ProgressReset();
    log.StartClock(state);
    return true;
}
