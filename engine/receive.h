#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "block_header.h"
#include "cancel_token.h"
#include "errors.h"
#include "transfer_context.h"

// Starts a receive into path: opens the file (an existing one is emptied only when the
// first byte arrives), opens the port, sets receiving. Throws TransferError when the file
// or the port fails; receiving then stays clear and the folder is as it was.
// The log names shownAs instead, when given: a step file that will not stay is not named.
void StartReceive(TTransferContext& context, const TLineSettings& settings, const std::string& path,
                  const std::string& shownAs = {});

// How a receive step left the block.
enum class TBlockEnd {
    Open,       // more bytes are needed
    Completed,  // its last byte came; the file is closed and the conversions have run
    Failed,     // the receive ended early or a conversion it needs failed
};

// What one receive step did: the bytes it read from the port and whether the block ended.
struct TReceiveStep {
    std::size_t taken = 0;
    TBlockEnd end = TBlockEnd::Open;
    std::string failure;  // what the log says, when Failed
};

// What becomes of bytes that follow a block's last byte in the same event: dropped as the
// window does, or left on the port for the next block.
enum class TAfterBlock { Drop, Keep };

// The bytes still missing from the current block: the header's first, since only the
// header says how many data bytes follow.
std::size_t BytesStillNeeded(const TTransferState& state);

// The port's receive event: count bytes are waiting. Never throws: a failure is logged,
// the file closed and the receive ended, keeping every byte already written.
TReceiveStep PortRxChar(TTransferContext& context, std::size_t count,
                        TAfterBlock after = TAfterBlock::Drop);

// Ends an open receive from outside the receive event (the port failed): the message is
// logged, the file closed and receiving cleared; bytes already written stay on disk, and a
// receive that took none leaves the folder as it was.
void AbortReceive(TTransferContext& context, const std::string& message);

// Ends a receive that still waits for its first byte, as the user asked: the port closed,
// "Get File stopped" logged, the folder as it was. Returns false, doing nothing, when no
// receive waits (none is open, or bytes have come).
bool StopWaitingReceive(TTransferContext& context);

// How a receive run by ReceiveBlock ended.
enum class TReceiveEnd {
    Completed,  // the block came whole; the file is closed and the conversions have run
    Failed,     // the receive ended early (the port or the file failed): the log says why
    Stopped,    // asked to stop: the receive is still open for the caller to end in its words,
                // unless nothing had come and it was only asked to stop waiting ("Get File
                // stopped" logged, the port closed, the folder as it was)
    Quiet,      // nothing came for the time given: the receive is still open
};

// What a receive job returns: how it ended, the block's header (as far as it came) and the
// file written.
struct TReceiveOutcome {
    TReceiveEnd end = TReceiveEnd::Failed;
    std::string failure;  // what the log says, when Failed
    std::string path;
    TBlockHeader header;
    std::int32_t byteCount = 0;  // bytes taken, the header's included
};

// How long a receive waits for the port in one go: a stop is heard within this time.
inline constexpr std::chrono::milliseconds kReceiveWaitStep{50};

// Runs the receive StartReceive opened, blocking, until its block ends: every wait that
// finds bytes on the port is one receive event (PortRxChar) of at most eventSize bytes.
// Stopped by cancel; a line silent for quiet (counted from the start and from each byte)
// ends it as Quiet.
TReceiveOutcome ReceiveBlock(TTransferContext& context, std::size_t eventSize, TCancelToken& cancel,
                             TAfterBlock after = TAfterBlock::Drop,
                             std::optional<std::chrono::milliseconds> quiet = {});
