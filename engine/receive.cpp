/*
 * Receives one block from the Spectrum into a file. StartReceive opens the file and the port and
 * sets receiving. Each port event then goes to PortRxChar, which reads up to its count of bytes
 * and passes each to TakeByte, which writes it, feeds the header bytes to StoreHeaderByte and
 * steps the progress by the data bytes. ReceiveBlock loops on the port, calling PortRxChar, until
 * the block completes, fails, is stopped or stays quiet. A completed block closes the file and
 * runs the conversions. A failure discards the file, clears receiving and logs the message.
 */
#include "receive.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "file_kinds.h"
#include "setup_port.h"
#include "stream_header.h"

namespace {

// Handles one received byte; returns true when it completes the block.
bool TakeByte(TTransferContext& context, std::uint8_t byte) {
    TTransferState& state = context.state;
    TActivityLog& log = context.log;
    state.transferFile.WriteByte(byte);
    ++state.byteCount;
    // The header bytes are stored but not counted as progress; each data byte after them steps it.
    if (state.byteCount > TBlockHeader::kSize) {
        log.ProgressStep(state.byteCount - TBlockHeader::kSize);
    } else {
        StoreHeaderByte(state, log, byte, "Get");
    }
    // The block ends when the data bytes reach the progress maximum. With a maximum of 6912, it
    // ends at byteCount kSize + 6912.
    return state.byteCount >= TBlockHeader::kSize &&
           state.byteCount - TBlockHeader::kSize >= log.ProgressMaximum();
}

TReceiveStep Ended(std::size_t taken, TBlockEnd end, std::string failure = "") {
    return {taken, end, std::move(failure)};
}

void CompleteReceive(TTransferContext& context) {
    context.log.CompletionReport(context.state);
    context.state.transferFile.Close();
    context.state.receiving = false;
    RunConversions(context.state, context.log, context.conversions);
}

void EndFailedReceive(TTransferContext& context, const std::string& message) {
    context.state.transferFile.Discard();
    context.state.receiving = false;
    context.log.LogMessage(message, true);
}

}  // namespace

void StartReceive(TTransferContext& context, const TLineSettings& settings, const std::string& path,
                  const std::string& shownAs) {
    TTransferState& state = context.state;
    state.fileName = path;
    state.saveFormat = SaveFormatOf(path);
    context.log.LogMessage(shownAs.empty() ? path : shownAs, true);
    state.direction = 1;
    state.transferFile.OpenForReceiving(path);
    SetupPortForOpenFile(context, settings);
    state.receiving = true;
    state.byteCount = 0;
    context.log.ProgressReset();
}

std::size_t BytesStillNeeded(const TTransferState& state) {
    const std::int32_t count = state.byteCount;
    // Before the header is whole, only the rest of the header is asked for. After it, the header's
    // length gives the remainder: with a length of 100 and byteCount kSize + 30, 70 bytes remain.
    if (count < TBlockHeader::kSize) return static_cast<std::size_t>(TBlockHeader::kSize - count);
    return static_cast<std::size_t>(TBlockHeader::kSize + state.header.Length() - count);
}

TReceiveStep PortRxChar(TTransferContext& context, std::size_t count, TAfterBlock after) {
    TTransferState& state = context.state;
    // Direction 2 is a send, so a receive event then reads nothing.
    if (!state.receiving || state.direction == 2 || count == 0) return {};
    // Keep reads no further than the block, so its surplus stays on the port for the next one.
    if (after == TAfterBlock::Keep) count = std::min(count, BytesStillNeeded(state));
    std::size_t got = 0;
    try {
        std::vector<std::uint8_t> bytes(count);
        got = context.link.Read(bytes.data(), bytes.size());
        for (std::size_t i = 0; i < got; ++i) {
            if (TakeByte(context, bytes[i])) {
                // Anything after the block in this event is surplus and dropped.
                CompleteReceive(context);
                // got counts every byte read in this event, the dropped surplus included.
                return Ended(got, TBlockEnd::Completed);
            }
        }
    } catch (const std::exception& error) {
        EndFailedReceive(context, error.what());
        return Ended(got, TBlockEnd::Failed, error.what());
    } catch (...) {
        EndFailedReceive(context, "Receive failed");
        return Ended(got, TBlockEnd::Failed, "Receive failed");
    }
    return Ended(got, TBlockEnd::Open);
}

void AbortReceive(TTransferContext& context, const std::string& message) {
    if (!context.state.receiving) return;
    EndFailedReceive(context, message);
}

bool StopWaitingReceive(TTransferContext& context) {
    // Only a receive with no byte yet can be stopped this way. Once bytes have come, it must be
    // ended by AbortReceive or cancel.
    if (!context.state.receiving || context.state.byteCount > 0) return false;
    EndFailedReceive(context, "Get File stopped");
    context.link.Close();
    return true;
}

namespace {

TReceiveOutcome Outcome(const TTransferContext& context, TReceiveEnd end,
                        std::string failure = {}) {
    const TTransferState& state = context.state;
    return {end, std::move(failure), state.fileName, state.header, state.byteCount};
}

}  // namespace

TReceiveOutcome ReceiveBlock(TTransferContext& context, std::size_t eventSize, TCancelToken& cancel,
                             TAfterBlock after, std::optional<std::chrono::milliseconds> quiet) {
    using TSteadyClock = std::chrono::steady_clock;
    auto lastByte = TSteadyClock::now();
    while (context.state.receiving) {
        // When stopping the wait does nothing because bytes have come, a plain cancel below still
        // ends the loop. In that case the receive is left open.
        if (cancel.WaitingStopped() && StopWaitingReceive(context)) {
            return Outcome(context, TReceiveEnd::Stopped);
        }
        if (cancel.Cancelled()) return Outcome(context, TReceiveEnd::Stopped);
        bool waiting = false;
        try {
            waiting = context.link.AwaitInput(kReceiveWaitStep);
        } catch (const std::exception& error) {
            AbortReceive(context, error.what());
            return Outcome(context, TReceiveEnd::Failed, error.what());
        }
        if (!waiting) {
            // The silence is measured from the start and from the last event that read a byte.
            if (quiet && TSteadyClock::now() - lastByte >= *quiet) {
                return Outcome(context, TReceiveEnd::Quiet);
            }
            continue;
        }
        const TReceiveStep step = PortRxChar(context, eventSize, after);
        if (step.taken > 0) lastByte = TSteadyClock::now();
        if (step.end == TBlockEnd::Completed) return Outcome(context, TReceiveEnd::Completed);
        if (step.end == TBlockEnd::Failed) {
            return Outcome(context, TReceiveEnd::Failed, step.failure);
        }
    }
    // Reached when receiving was cleared without a step reporting it.
    return Outcome(context, TReceiveEnd::Failed, "Receive failed");
}
